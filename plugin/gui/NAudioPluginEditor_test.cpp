// The editor life cycle and its embedding, driven as hosts drive it: through the VST2 dispatcher and the
// VST3 view, on the off-screen window system.

#include "plugin/gui/NAudioPluginEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst3/NAudioPluginVST3Adapter.h"
#include "styles/NStyleConfiguration.h"

namespace {

using NGuiTestSupport::Session;

// What a test plug-in's editor went through; kept by the test, so that it outlives the plug-in.
struct EditorTestTrace {
    int32_t beforeDeletion = 0;
    bool rootDeleted = false;
};

// An editor root that records the events it is handed.
class EditorTestRoot : public NAudioPlugin::NEditor {
public:
    // trace: where the plug-in's current trace pointer lives.
    EditorTestRoot(NControl* parent, const NString& id, NAudioPlugin* plugin, EditorTestTrace* const* trace)
        : NEditor(parent, id, plugin), trace_(trace) {}
    ~EditorTestRoot() override { (*trace_)->rootDeleted = true; }
    int32_t OnEvent(NSystemEvent* event) override {
        events.push_back(*event);
        // A typed character posts a change to the GUI queue, as an edit field's does.
        if (event->type == NSystemEvent::Character) {
            NOnNotifyParams params;
            if (typed.Post(GetGlobalEventProcessor(), params)) GetGlobalEventProcessor()->OnEventsPosted();
        }
        return 1;
    }
    std::vector<NSystemEvent> events;
    NEvent<NOnNotifyParams> typed;

private:
    EditorTestTrace* const* trace_;
};

// A plug-in with the GUI half's editor services whose contents give the editor a size, as a content
// builder does.
class EditorTestPlugin : public NAudioPlugin {
public:
    explicit EditorTestPlugin(bool withServices = true) {
        productName = NString("Test");
        if (withServices) SetEditorServices(&PluginEditorServices());
    }
    ~EditorTestPlugin() override { DestroyEditor(); }

    NEditor* CreateEditorRoot(NControl* parent, const NString& id) override {
        ++roots;
        identifier = id;
        root = new EditorTestRoot(parent, id, this, &trace);
        return root;
    }
    int32_t CreateEditorContents() override {
        ++contents;
        if (throwingContents) NThrowGeneral(NString("contents failed"));
        // A client panel makes the root lay something out, so its minimal size is computed.
        root->SetClientControl(new NContainer(root, NString("content")));
        root->SetSize(contentWidth, contentHeight);
        return 1;
    }
    void BeforeEditorDeletion() noexcept override { ++trace->beforeDeletion; }
    void ProcessUpdate() override { ++updates; }
    void GetDefaultEditorSize(int32_t& width, int32_t& height) override {
        width = storedWidth;
        height = storedHeight;
    }

    bool throwingContents = false;
    int32_t contentWidth = 300;
    int32_t contentHeight = 200;
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    int32_t roots = 0;
    int32_t contents = 0;
    int32_t updates = 0;
    NString identifier;
    EditorTestRoot* root = nullptr;
    EditorTestTrace ownTrace;
    EditorTestTrace* trace = &ownTrace;
};

// The VST2 host: answers its version and, when asked to, agrees to sizeWindow. It notes the width the
// watched control had when each request came.
struct EditorTestVst2Host {
    bool agreeToSize = false;
    std::vector<std::pair<int32_t, intptr_t>> sizeRequests;
    const NControl* watched = nullptr;
    std::vector<int32_t> watchedWidths;
};
EditorTestVst2Host* editorTestVst2Host = nullptr;

intptr_t EditorTestVst2Callback(Vst2Effect*, int32_t opcode, int32_t index, intptr_t value, void*, float) {
    if (opcode == Vst2HostVersion) return Vst2Version;
    if (opcode == Vst2HostSizeWindow && editorTestVst2Host != nullptr) {
        editorTestVst2Host->sizeRequests.emplace_back(index, value);
        if (editorTestVst2Host->watched != nullptr)
            editorTestVst2Host->watchedWidths.push_back(editorTestVst2Host->watched->width);
        return editorTestVst2Host->agreeToSize ? 1 : 0;
    }
    return 0;
}

// One VST2 adapter around a test plug-in, closed through its record unless the test closed it.
struct EditorTestVst2 {
    explicit EditorTestVst2(std::unique_ptr<EditorTestPlugin> p = std::make_unique<EditorTestPlugin>()) {
        editorTestVst2Host = &host;
        NInstanceCount::Acquire();  // given back by the adapter's destructor
        plugin = p.get();
        effect = (new Vst2::NAudioPluginVSTAdapter(&EditorTestVst2Callback, std::move(p)))->GetEffect();
    }
    ~EditorTestVst2() {
        Close();
        editorTestVst2Host = nullptr;
    }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    void Close() {
        if (effect != nullptr) Dispatch(Vst2Close);
        effect = nullptr;
    }
    // The rectangle of getRect, or null.
    Vst2Rect* Rect() {
        Vst2Rect* rect = reinterpret_cast<Vst2Rect*>(1);
        Dispatch(Vst2EditGetRect, 0, 0, &rect);
        return rect;
    }

    EditorTestVst2Host host;
    EditorTestPlugin* plugin = nullptr;
    Vst2Effect* effect = nullptr;
};

// A fake host window handle: the off-screen system only records it.
void* const editorTestParent = reinterpret_cast<void*>(0x1234);

TEST(NAudioPluginEditor, CreatesOneEditorAndStartsTheUpdateThreadOnce) {
    Session session(new NTestStyle);
    EditorTestPlugin plugin;
    plugin.makerName = NString("Orvendel");
    EXPECT_FALSE(plugin.AutomationUpdatesStarted());
    EXPECT_TRUE(plugin.CreateEditor());
    EXPECT_TRUE(plugin.AutomationUpdatesStarted());
    EXPECT_FALSE(plugin.CreateEditor());
    EXPECT_EQ(plugin.roots, 1);
    EXPECT_EQ(plugin.contents, 1);
    EXPECT_EQ(plugin.identifier, NString("Orvendel Test"));
    ASSERT_EQ(GetPluginEditor(plugin), plugin.root);
    EXPECT_TRUE(plugin.root->IsTopLevel());
    EXPECT_TRUE(plugin.root->GetFlag(NControlFlag::HasNativeWindow));
    EXPECT_TRUE(plugin.root->GetFlag(NControlFlag::PluginEditor));
    EXPECT_FALSE(plugin.IsEditorPrepared());
}

// A build that fails half way keeps no half-built root: the next demand builds the editor afresh.
TEST(NAudioPluginEditor, FailedBuildKeepsNoEditor) {
    Session session(new NTestStyle);
    EditorTestPlugin plugin;
    plugin.throwingContents = true;
    EXPECT_FALSE(plugin.CreateEditor());
    EXPECT_EQ(GetPluginEditor(plugin), nullptr);
    EXPECT_EQ(plugin.trace->beforeDeletion, 1) << "the adapters drop what the failed build gave them";
    plugin.throwingContents = false;
    EXPECT_TRUE(plugin.CreateEditor());
    EXPECT_EQ(plugin.roots, 2);
    EXPECT_EQ(GetPluginEditor(plugin), plugin.root);
}

TEST(NAudioPluginEditor, WithoutServicesOrGuiRootThereIsNoEditor) {
    {
        // No editor services: the adapters offer no editor, as before there was one.
        Session session(new NTestStyle);
        EditorTestVst2 vst2(std::make_unique<EditorTestPlugin>(false));
        EXPECT_EQ(vst2.effect->flags & Vst2FlagHasEditor, 0);
        EXPECT_EQ(vst2.Rect(), nullptr);
        EXPECT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 0);
        EXPECT_EQ(vst2.plugin->roots, 0);
        auto* vst3 = new NAudioPluginVST3Adapter(std::make_unique<EditorTestPlugin>(false));
        NInstanceCount::Acquire();
        EXPECT_EQ(vst3->createView("editor"), nullptr);
        vst3->release();
    }
    // No GUI root, and the plug-in cannot make one.
    EditorTestPlugin plugin;
    EXPECT_FALSE(plugin.CreateEditor());
    EXPECT_EQ(plugin.EditorObject(), nullptr);
    EXPECT_FALSE(plugin.AutomationUpdatesStarted());
}

TEST(NAudioPluginEditor, PluginWithoutEditorIsDestroyedWithoutTouchingOne) {
    Session session(new NTestStyle);
    EditorTestVst2 vst2;
    EditorTestPlugin* plugin = vst2.plugin;
    EXPECT_NE(vst2.effect->flags & Vst2FlagHasEditor, 0);
    EXPECT_FALSE(plugin->AutomationUpdatesStarted());
    EditorTestTrace trace;
    plugin->trace = &trace;
    plugin->DestroyEditor();
    vst2.Close();  // the plug-in goes with its adapter
    EXPECT_EQ(trace.beforeDeletion, 0);
    EXPECT_FALSE(trace.rootDeleted);
}

TEST(NAudioPluginEditor, StoredDefaultSizeIsRaisedToTheMinimalSize) {
    // Expected -1: the editor's minimal width or height.
    struct Case {
        int32_t storedWidth, storedHeight;
        int32_t contentWidth, contentHeight;
        int32_t minimalWidth, minimalHeight;
        int32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 300, 200, 0, 0, 300, 200},        // none stored: the content's size
        {-5, 400, 300, 200, 0, 0, 300, 200},     // a width of 0 or less counts as none
        {900, 700, 300, 200, 580, 0, 900, 700},  // larger than the minimal size: taken
        {100, 700, 300, 200, 580, 0, -1, 700},   // too narrow: the minimal width
        {900, 10, 300, 200, 0, 120, 900, -1},    // too low: the minimal height
        {3, 3, 3, 3, 580, 120, -1, -1},          // both
        {0, 0, 3, 2, 0, 0, 0, -1},  // a tiny root grows to its minimal size; a side of 4 or less is still 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedWidth << " x " << c.storedHeight);
        Session session(new NTestStyle);
        auto owned = std::make_unique<EditorTestPlugin>();
        owned->storedWidth = c.storedWidth;
        owned->storedHeight = c.storedHeight;
        owned->contentWidth = c.contentWidth;
        owned->contentHeight = c.contentHeight;
        owned->editorMinimalWidth = c.minimalWidth;
        owned->editorMinimalHeight = c.minimalHeight;
        EditorTestVst2 vst2(std::move(owned));
        Vst2Rect* rect = vst2.Rect();
        ASSERT_NE(rect, nullptr);
        EditorTestRoot* root = vst2.plugin->root;
        EXPECT_TRUE(vst2.plugin->IsEditorPrepared());
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        const int32_t width = c.width < 0 ? root->minimalWidth : c.width;
        const int32_t height = c.height < 0 ? root->minimalHeight : c.height;
        if (c.width < 0) {
            EXPECT_GE(width, c.minimalWidth);
        }
        if (c.height < 0) {
            EXPECT_GE(height, c.minimalHeight);
        }
        EXPECT_EQ(rect->right, width);
        EXPECT_EQ(rect->bottom, height);
        // The host keeps and closes the editor; the window behaviours of definitions are off.
        EXPECT_FALSE(root->GetFlag(NControlFlag::MoveToScreenCentre));
        EXPECT_FALSE(root->GetFlag(NControlFlag::SaveStateAutomatically));
        EXPECT_FALSE(root->GetFlag(NControlFlag::CloseOnEscape));
        EXPECT_EQ(root->minimalClientWidth, vst2.plugin->editorMinimalWidth);
    }
}

TEST(NAudioPluginEditor, Vst2OpensClosesAndReopensTheSameEditor) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    EditorTestVst2 vst2;
    EditorTestPlugin* plugin = vst2.plugin;
    ASSERT_NE(vst2.Rect(), nullptr);
    ASSERT_NE(vst2.Rect(), nullptr);
    EXPECT_EQ(plugin->roots, 1);
    EditorTestRoot* root = plugin->root;

    EXPECT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    EXPECT_TRUE(plugin->IsEditorOpen());
    EXPECT_EQ(system.GetNativeParent(root), editorTestParent);
    EXPECT_TRUE(root->GetFlag(NControlFlag::Embedded));
    bool visible = false;
    system.IsVisible(root, visible);
    EXPECT_TRUE(visible);

    // The window timer drives the display while the editor is shown.
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(system.GetTimerInterval(root), 50);
    const int32_t before = plugin->updates;
    system.AdvanceClock(50);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(plugin->updates, before + 1);

    vst2.Dispatch(Vst2EditClose);
    EXPECT_FALSE(plugin->IsEditorOpen());
    EXPECT_EQ(system.GetNativeParent(root), nullptr);
    EXPECT_FALSE(root->GetFlag(NControlFlag::Embedded));
    system.IsVisible(root, visible);
    EXPECT_FALSE(visible);
    // A hidden editor's timer does not update the display.
    const int32_t hidden = plugin->updates;
    system.AdvanceClock(200);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(plugin->updates, hidden);

    EXPECT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    EXPECT_EQ(plugin->roots, 1);
    EXPECT_EQ(plugin->root, root);
    EXPECT_EQ(system.GetNativeParent(root), editorTestParent);

    // Idle: the plug-in's update, then the queued GUI events.
    const int32_t idle = plugin->updates;
    vst2.Dispatch(Vst2EditIdle);
    EXPECT_EQ(plugin->updates, idle + 1);

    // The editor goes with the plug-in, after the before-deletion hook.
    vst2.Dispatch(Vst2EditClose);
    EditorTestTrace trace;
    plugin->trace = &trace;
    vst2.Close();
    EXPECT_EQ(trace.beforeDeletion, 1);
    EXPECT_TRUE(trace.rootDeleted);
}

TEST(NAudioPluginEditor, DestroyEditorRunsTheHookAndKeepsThePreparedFlag) {
    Session session(new NTestStyle);
    EditorTestPlugin plugin;
    ASSERT_TRUE(plugin.CreateEditor());
    plugin.OpenEditor();
    EXPECT_EQ(plugin.root->captionFlags, 8);  // only the help button
    plugin.DestroyEditor();
    EXPECT_EQ(plugin.trace->beforeDeletion, 1);
    EXPECT_TRUE(plugin.trace->rootDeleted);
    EXPECT_EQ(plugin.EditorObject(), nullptr);
    EXPECT_TRUE(plugin.IsEditorPrepared());
    plugin.DestroyEditor();
    EXPECT_EQ(plugin.trace->beforeDeletion, 1);
}

TEST(NAudioPluginEditor, Vst2SizeRequestsGoToTheHostOnlyWhileOpen) {
    Session session(new NTestStyle);
    EditorTestVst2 vst2;
    auto* adapter = static_cast<Vst2::NAudioPluginVSTAdapter*>(vst2.effect->object);
    ASSERT_NE(vst2.Rect(), nullptr);
    EXPECT_FALSE(adapter->ChangeEditorSize(400, 300));
    EXPECT_TRUE(vst2.host.sizeRequests.empty());
    ASSERT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    vst2.host.agreeToSize = true;
    EXPECT_TRUE(adapter->ChangeEditorSize(400, 300));
    ASSERT_EQ(vst2.host.sizeRequests.size(), 1u);
    EXPECT_EQ(vst2.host.sizeRequests[0], (std::pair<int32_t, intptr_t>(400, 300)));
    // The editor's own resize asks the host too.
    vst2.plugin->root->SetSize(500, 350);
    ASSERT_EQ(vst2.host.sizeRequests.size(), 2u);
    EXPECT_EQ(vst2.host.sizeRequests[1], (std::pair<int32_t, intptr_t>(500, 350)));
}

// A style whose size factor a test sets, as the user's size setting does.
class ScaledTestStyle : public NTestStyle {
public:
    int32_t ScaleX(int32_t value) override { return value * factor; }
    int32_t ScaleY(int32_t value) override { return value * factor; }
    int32_t factor = 1;
};

// After a size-factor change the open editor is measured again, grows to its new minimal size and asks the
// host for it.
TEST(NAudioPluginEditor, AStyleChangeMeasuresTheOpenEditorAgainAndAsksTheHost) {
    auto* style = new ScaledTestStyle;
    Session session(style);
    auto owned = std::make_unique<EditorTestPlugin>();
    owned->editorMinimalWidth = 200;
    owned->contentWidth = 300;
    EditorTestVst2 vst2(std::move(owned));
    ASSERT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    vst2.host.agreeToSize = true;
    EditorTestRoot* root = vst2.plugin->root;
    ASSERT_EQ(root->width, 300);
    vst2.host.sizeRequests.clear();

    style->factor = 2;
    RefreshStyleWindows(&session.Root(), nullptr);
    EXPECT_GE(root->minimalWidth, 400);
    EXPECT_EQ(root->width, root->minimalWidth);
    ASSERT_FALSE(vst2.host.sizeRequests.empty());
    EXPECT_EQ(vst2.host.sizeRequests.back().first, root->width);
}

// The host's frame of a VST3 view: records resize requests (with the width the watched control had
// when asked) and, like hosts do, resizes the view in turn, unless it is told to refuse or to agree
// without doing so.
class EditorTestFrame final : public Vst3PlugFrame {
public:
    Vst3Result queryInterface(const char*, void** object) override {
        *object = nullptr;
        return Vst3NoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    Vst3Result resizeView(Vst3PlugView* view, Vst3ViewRect* size) override {
        requests.push_back(*size);
        widthsWhenAsked.push_back(watched != nullptr ? watched->width : -1);
        if (!agree) return Vst3ResultFalse;
        if (resizeInTurn) view->onSize(size);
        return Vst3ResultOk;
    }
    std::vector<Vst3ViewRect> requests;
    bool agree = true;
    bool resizeInTurn = true;
    const NControl* watched = nullptr;
    std::vector<int32_t> widthsWhenAsked;
};

// The plug-in resizes its editor only through the host: asked first, and sized only when the host
// agreed.
TEST(NAudioPluginEditor, ResizeEditorAsksTheHostFirst) {
    Session session(new NTestStyle);
    {
        EditorTestVst2 vst2;
        ASSERT_NE(vst2.Rect(), nullptr);
        ASSERT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
        EditorTestRoot* root = vst2.plugin->root;
        vst2.host.watched = root;
        vst2.host.agreeToSize = true;
        EXPECT_TRUE(vst2.plugin->ResizeEditor(420, 310));
        ASSERT_FALSE(vst2.host.sizeRequests.empty());
        EXPECT_EQ(vst2.host.sizeRequests[0], (std::pair<int32_t, intptr_t>(420, 310)));
        EXPECT_EQ(vst2.host.watchedWidths[0], 300) << "the host is asked before the editor changes";
        EXPECT_EQ(root->width, 420);
        EXPECT_EQ(root->height, 310);
    }
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "the frame agrees" : "the frame refuses");
        auto owned = std::make_unique<EditorTestPlugin>();
        EditorTestPlugin* plugin = owned.get();
        NInstanceCount::Acquire();  // given back by the adapter's destructor
        auto* adapter = new NAudioPluginVST3Adapter(std::move(owned));
        EXPECT_EQ(adapter->initialize(nullptr), Vst3ResultOk);  // attaches the plug-in to the adapter
        auto* view = static_cast<Vst3PlugView*>(adapter->createView("editor"));
        adapter->release();  // the view keeps the adapter
        ASSERT_NE(view, nullptr);
        Vst3ViewRect size{};
        ASSERT_EQ(view->getSize(&size), Vst3ResultOk);
        EditorTestFrame frame;
        frame.agree = agree;
        frame.resizeInTurn = false;  // the plug-in's own step sizes the editor
        frame.watched = plugin->root;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(editorTestParent, "HWND"), Vst3ResultOk);
        EXPECT_EQ(plugin->ResizeEditor(640, 480), agree);
        ASSERT_FALSE(frame.widthsWhenAsked.empty());
        EXPECT_EQ(frame.widthsWhenAsked[0], 300);
        EXPECT_EQ(plugin->root->width, agree ? 640 : 300);
        EXPECT_EQ(plugin->root->height, agree ? 480 : 200);
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }
    // Without a host adapter there is no one to ask.
    EditorTestPlugin alone;
    EXPECT_FALSE(alone.ResizeEditor(640, 480));
}

TEST(NAudioPluginEditor, TranslatesHostVirtualKeys) {
    const int32_t expected[] = {0,  8,  9,  0,  13, 0,  27, 32, 34, 35, 36, 37, 38,
                                39, 40, 33, 34, 0,  42, 13, 0,  45, 46, 47, 0};
    for (int32_t key = 0; key < static_cast<int32_t>(std::size(expected)); ++key)
        EXPECT_EQ(TranslateVirtualKey(key), expected[key]) << key;
    EXPECT_EQ(TranslateVirtualKey(-1), 0);
    EXPECT_EQ(TranslateVirtualKey(1000), 0);
}

TEST(NAudioPluginEditor, HostKeysBecomeCharacterAndKeyEvents) {
    struct Event {
        uint32_t type;
        uint32_t key;
        char16_t character;
    };
    struct Case {
        int32_t opcode;
        char16_t character;
        int32_t virtualKey;
        uint8_t state;
        std::vector<Event> events;
    };
    const uint32_t down = NSystemEvent::KeyDown;
    const uint32_t up = NSystemEvent::KeyUp;
    const uint32_t character = NSystemEvent::Character;
    const Case cases[] = {
        {Vst2EditKeyDown, 0, 11, 0, {{down, 37, 0}}},  // left
        {Vst2EditKeyDown, u'a', 0, NSystemEvent::Shift, {{character, 0, u'A'}, {down, 65, 0}}},
        {Vst2EditKeyDown, u'a', 0, 0, {{character, 0, u'a'}, {down, 65, 0}}},
        {Vst2EditKeyDown, u'2', 0, NSystemEvent::Shift, {{character, 0, u'@'}}},  // no key event
        {Vst2EditKeyDown, u'0', 0, NSystemEvent::Shift, {{character, 0, u')'}}},
        {Vst2EditKeyDown, u'7', 0, 0, {{character, 0, u'7'}, {down, u'7', 0}}},
        {Vst2EditKeyDown, 0, 7, 0, {{character, 0, u' '}}},  // space
        {Vst2EditKeyDown, 0, 3, 0, {}},                      // clear: none
        {Vst2EditKeyDown, u'\u00e9', 0, 0, {{character, 0, u'\u00e9'}}},
        {Vst2EditKeyUp, u'a', 0, 0, {{up, 65, 0}}},  // no character on release
        {Vst2EditKeyUp, 0, 6, 0, {{up, 27, 0}}},     // escape
    };
    Session session(new NTestStyle);
    EditorTestVst2 vst2;
    ASSERT_NE(vst2.Rect(), nullptr);
    ASSERT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EditorTestRoot* root = vst2.plugin->root;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opcode << " " << int(c.character) << " " << c.virtualKey);
        session.System().SetInputState(c.state);
        root->events.clear();
        const intptr_t used = vst2.Dispatch(c.opcode, c.character, c.virtualKey);
        EXPECT_EQ(used, c.events.empty() ? 0 : 1);
        ASSERT_EQ(root->events.size(), c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(root->events[i].type, c.events[i].type);
            if (c.events[i].type == character) {
                EXPECT_EQ(root->events[i].character, c.events[i].character);
            } else {
                EXPECT_EQ(root->events[i].key, c.events[i].key);
            }
            EXPECT_EQ(root->events[i].modifiers, c.state);
        }
    }
    session.System().SetInputState(0);
    EXPECT_FALSE(ProcessVSTKeyDown(u'a', 0, nullptr, true));
}

// What a character typed through the host sets off has run when the host's key call returns.
struct TypedCounter : NEventTarget {
    static void Count(TypedCounter* self, NOnNotifyParams*) { ++self->calls; }
    int32_t calls = 0;
};

TEST(NAudioPluginEditor, HostTypedCharacterRunsWhatItQueued) {
    Session session(new NTestStyle);
    EditorTestVst2 vst2;
    ASSERT_NE(vst2.Rect(), nullptr);
    ASSERT_EQ(vst2.Dispatch(Vst2EditOpen, 0, 0, editorTestParent), 1);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    TypedCounter counter;
    NEventBase::ConnectNamedMember(&vst2.plugin->root->typed, &counter, &TypedCounter::Count);
    EXPECT_EQ(vst2.Dispatch(Vst2EditKeyDown, u'q', 0), 1);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(GetGlobalEventProcessor()->QueuedEvents().Count(), 0);
}

TEST(NAudioPluginEditor, Vst3ViewEmbedsSizesAndHidesTheEditor) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto owned = std::make_unique<EditorTestPlugin>();
    EditorTestPlugin* plugin = owned.get();
    plugin->editorMinimalWidth = 580;
    NInstanceCount::Acquire();  // given back by the adapter's destructor
    auto* adapter = new NAudioPluginVST3Adapter(std::move(owned));

    EXPECT_EQ(adapter->createView("editor2"), nullptr);
    EXPECT_EQ(adapter->createView(nullptr), nullptr);
    auto* view = static_cast<Vst3PlugView*>(adapter->createView("editor"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(adapter->EditorView(), view);
    // The view keeps the adapter: the host may let go of the controller first.
    adapter->release();

    void* answer = nullptr;
    EXPECT_EQ(view->queryInterface(Vst3PlugView::Iid.bytes, &answer), Vst3ResultOk);
    EXPECT_EQ(answer, view);
    view->release();
    EXPECT_EQ(view->queryInterface(Vst3EditController::Iid.bytes, &answer), Vst3NoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), Vst3ResultOk);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Vst3ResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), Vst3ResultFalse);
    EXPECT_EQ(view->canResize(), Vst3ResultOk);

    Vst3ViewRect proposal{10, 20, 30, 40};
    EXPECT_EQ(view->checkSizeConstraint(&proposal), Vst3ResultFalse);  // not prepared yet
    Vst3ViewRect size{};
    ASSERT_EQ(view->getSize(&size), Vst3ResultOk);
    EXPECT_EQ(plugin->roots, 1);
    EditorTestRoot* root = plugin->root;
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    // The size the editor is shown at: its 300 x 200 widened to the minimal width it asks for.
    EXPECT_GE(size.right, 580);
    EXPECT_EQ(size.bottom, 200);
    EditorTestFrame frame;
    EXPECT_EQ(view->setFrame(&frame), Vst3ResultFalse);
    EXPECT_EQ(adapter->EditorFrame(), &frame);
    // A parent of another kind than a window handle is refused before it is used as one.
    for (const char* type : {"NSView", "X11EmbedWindowID", static_cast<const char*>(nullptr)})
        EXPECT_EQ(view->attached(editorTestParent, type), Vst3ResultFalse) << (type != nullptr ? type : "null");
    EXPECT_FALSE(plugin->IsEditorOpen());
    EXPECT_EQ(view->attached(editorTestParent, "HWND"), Vst3ResultOk);
    EXPECT_TRUE(plugin->IsEditorOpen());
    EXPECT_EQ(system.GetNativeParent(root), editorTestParent);
    EXPECT_EQ(root->width, size.right);
    EXPECT_EQ(root->height, size.bottom);
    // Shown, the editor knows its minimal size: proposals are widened to it.
    EXPECT_EQ(view->checkSizeConstraint(&proposal), Vst3ResultOk);
    EXPECT_EQ(proposal.right, 10 + root->minimalWidth);
    EXPECT_GE(proposal.right - proposal.left, 580);
    EXPECT_EQ(proposal.bottom, std::max(40, 20 + root->minimalHeight));

    // The host resizes the view.
    Vst3ViewRect hostSize{0, 0, 700, 500};
    EXPECT_EQ(view->onSize(&hostSize), Vst3ResultFalse);
    EXPECT_EQ(root->width, 700);
    EXPECT_EQ(root->height, 500);
    // A rectangle turned inside out is no size.
    Vst3ViewRect inverted{100, 100, 20, 40};
    view->onSize(&inverted);
    EXPECT_EQ(root->width, 700);
    EXPECT_EQ(root->height, 500);
    // The plug-in asks for a size: the frame resizes the view, whose own size change does not ask
    // again.
    frame.requests.clear();
    EXPECT_TRUE(adapter->ChangeEditorSize(640, 480));
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].right, 640);
    EXPECT_EQ(frame.requests[0].bottom, 480);
    EXPECT_EQ(root->width, 640);

    EXPECT_EQ(view->removed(), Vst3ResultFalse);
    EXPECT_FALSE(plugin->IsEditorOpen());
    EXPECT_EQ(system.GetNativeParent(root), nullptr);
    EXPECT_EQ(view->removed(), Vst3ResultFalse);
    EXPECT_EQ(view->attached(editorTestParent, "HWND"), Vst3ResultOk);
    EXPECT_EQ(plugin->roots, 1);
    EXPECT_EQ(view->onKeyDown(0, 11, 0), Vst3ResultOk);
    EXPECT_EQ(view->onKeyUp(0, 3, 0), Vst3ResultFalse);
    view->removed();
    view->setFrame(nullptr);

    // The last release of the view lets the adapter go, and with it the plug-in and its editor.
    EditorTestTrace trace;
    plugin->trace = &trace;
    view->release();
    EXPECT_EQ(trace.beforeDeletion, 1);
    EXPECT_TRUE(trace.rootDeleted);
}

}  // namespace
