// A walk through the plug-in as it ships, the way a user goes through it: the module's entries called as a
// host calls them (the entry source is linked into this program, so that the walk reaches the windows the
// module's own start-up and seams made), the editor opened in a host's off-screen window (VST2 effEditOpen,
// VST3 IPlugView::attached), and from there every window a user reaches by a click, a menu entry or a key,
// every control in it handed what its kind answers (dialogs/NUserWalkTestSupport.h). The walk runs in a
// process of its own, as a new user with the style installed where the setup program puts it, so that no
// other test's leftovers stand in for what the product installs; the system's page opener is a recorder.
// The table of what it reached is written beside the pictures of the windows ("walk.txt" in the screens
// folder, or in the folder QD_SCREEN_DIR names).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/values/NControlValue.h"
#include "core/files/NFile.h"
#include "core/files/NFileExecute.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphIntervals.h"
#include "audio/gui/NEqualizerBandGraph.h"
#include "controls/menus/NMenu.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/posix/NUserWalkTestSupport.h"
#include "editor/morph/NABCDEditor.h"
#include "editor/multiband/NMultiBandBandPanel.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"
#include "shapes/gui/NSignalGeneratorViewer.h"
#include "gui/offscreen/NOffscreenHostWindow.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "gui/windows/NWindows.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst2/Vst2Abi.h"
#include "hosts/vst3/NVst3PluginFactory.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

using NUserWalk::Act;
using NUserWalk::Inert;
using NUserWalk::Kind;

using NStringTestSupport::Utf8;
using NUserWalk::Is;

// The graph of the band editor: bands side by side, each with its level line.
NGraphIntervals* BandGraph(NControl* c) {
    auto* editor = dynamic_cast<NGraphEditor*>(c);
    if (editor != nullptr)
        for (NGraph* graph : editor->graphs)
            if (auto* bands = dynamic_cast<NGraphIntervals*>(graph)) return bands;
    return nullptr;
}

// The graph of an equalizer: a point per band, which a press, a drag and a right click take hold of.
NEqualizerBandGraph* EqualizerGraph(NControl* c) {
    auto* editor = dynamic_cast<NGraphEditor*>(c);
    if (editor != nullptr)
        for (NGraph* graph : editor->graphs)
            if (auto* bands = dynamic_cast<NEqualizerBandGraph*>(graph)) return bands;
    return nullptr;
}

// The product's kinds of control and the interactions each answers, ahead of the class library's.
std::vector<Kind> ProductKinds() {
    std::vector<Kind> kinds{
        {"shape picture", Is<NSignalGeneratorViewer>(), {Act::Click, Act::DoubleClick, Act::RightClick}, false},
        {"shape editor", Is<NSignalGeneratorEditor>(), {}},
        {"morph square", Is<NABCDEditor::Square>(), {Act::Click, Act::Drag}, false},
        // An envelope editor is walked through, its caption's buttons first: one of them switches the envelope
        // on (a shape, a transformation), and until then its graph takes no input.
        {"envelope", Is<NEnvelopeEditorControl>(), {}, true, "", true},
        {"band panel", Is<NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB>(), {}},
        // The band graph's level line is dragged before its menu and its wheel (the menu's default layout
        // leaves one band, without an edge between bands, and the wheel moves the line off the pointer), and
        // double-clicked after the drag, to put back the default level the drag moved it from.
        {"graph",
         [](NControl* c) { return BandGraph(c) != nullptr; },
         {Act::Click, Act::Drag, Act::DoubleClick, Act::RightClick, Act::Wheel},
         false},
    };
    for (Kind& kind : NUserWalk::StandardKinds()) kinds.push_back(std::move(kind));
    return kinds;
}

// What shows nothing by the product's design, and why.
std::vector<Inert> ProductInert() {
    std::vector<Inert> inert{
        {"value", Act::Click, "a press without a move keeps the value"},
        // What these buttons do shows nowhere in the windows: "Auto" corrects the output gain by the level the
        // gain compensation measures of the audio the host plays, and the walk's host plays none; the copy goes
        // to the clipboard, the paste brings back the settings just copied, and the value made the default
        // shows at the next reset (the click before made it the default already). A palette button of the
        // colour editor sets the colour the click on it before set.
        {"button", Act::Click, "corrects the output gain by what it measures of the host's audio, and none plays", "",
         "_Auto"},
        {"button", Act::Enter, "corrects the output gain by what it measures of the host's audio, and none plays", "",
         "_Auto"},
        {"button", Act::Click, "copies the settings to the clipboard", "", "_copy"},
        {"button", Act::Enter, "copies the settings to the clipboard", "", "_copy"},
        {"button", Act::Click, "pastes the settings copied, which are those shown", "", "_paste"},
        {"button", Act::Enter, "pastes the settings copied, which are those shown", "", "_paste"},
        {"button", Act::Click, "makes the current value the default, used at the next reset", "", "_SetDefault"},
        {"button", Act::Enter, "picks the colour the click before picked already", "NColorEditor", "Editor_"},
        {"button", Act::Enter, "chooses the band type the click before chose already", "EqBandSettings", "_bandtype_"},
        // A press and release off every point of an equalizer's graph leaves its bands as they are (the double
        // click after it switches on the band of that place).
        {"graph", Act::Click, "a press and release off every band's point leaves the bands as they are",
         "AdvancedDetectorSettings", "_SideChainEq_EqEditor"},
        // An envelope's graph: a press on empty space starts a selection rectangle and clears a selection
        // there is none of; a drag from there selects the points inside the rectangle, which is gone at the
        // release, and the few pixels the walk drags hold none.
        {"graph", Act::Click, "a press on empty space clears a selection there is none of", "", "_Shape_Graph"},
        {"graph", Act::Drag, "the selection rectangle of a short drag from empty space holds no point", "",
         "_Shape_Graph"},
        {"graph", Act::Click, "a press on empty space clears a selection there is none of", "AdvancedDetectorSettings",
         "Shape \"Custom "},
        // The graph of the envelope's normal panel shows the envelope its settings make: it takes no input and
        // does not zoom.
        {"graph", Act::Click, "shows the envelope its settings make, and takes no input", "", "EditorNormal_envelope"},
        {"graph", Act::DoubleClick, "shows the envelope its settings make, and takes no input", "",
         "EditorNormal_envelope"},
        {"graph", Act::RightClick, "shows the envelope its settings make, and takes no input", "",
         "EditorNormal_envelope"},
        {"graph", Act::Wheel, "shows the envelope its settings make, and does not zoom", "", "EditorNormal_envelope"},
        {"graph", Act::Drag, "shows the envelope its settings make, and takes no input", "", "EditorNormal_envelope"},
        // The step sequencer's graph: a double click sets the step under the pointer to the level the press
        // before it set, and the graph does not zoom.
        {"graph", Act::DoubleClick, "sets the step to the level the press before it set", "Step sequencer"},
        {"graph", Act::Wheel, "the step sequencer's graph does not zoom", "Step sequencer"},
        // A press and release on a shape's picture without a move leaves the wave's phase where it was: only
        // the move of a drag turns it. The help text moves by its scroll bars and the wheel; a drag over the
        // text is nothing the viewer answers.
        {"shape picture", Act::Click, "a press without a move leaves the wave's phase where it was"},
        {"scroller", Act::Drag, "the help text moves by its scroll bars and the wheel, not by a drag"},
        // A double click on a row selects it, as the click before did, and opens or closes it; the rows of
        // parameters have nothing under them to open.
        {"tree", Act::DoubleClick, "a row without rows under it has nothing to open or close", "Select parameter"},
        // One notch or arrow moves a size factor by its increment, a hundredth of its range (0.012), which the
        // value's grid of 0.1 rounds back to the factor it was.
        {"value", Act::Wheel, "a size factor's step is rounded back onto its grid of 0.1", "Style configuration",
         "_resize"},
        {"value", Act::Arrows, "a size factor's step is rounded back onto its grid of 0.1", "Style configuration",
         "_resize"},
        // Menu rows named by number (their text is rich text). The band menu: the copy goes to the clipboard,
        // the paste brings back the bands just copied, which are those shown, and the band graph shows the
        // panoramas in place of the gains at the same level line while both are at their defaults. The menu
        // of a value's steps: the first row is the value already chosen. The shape menu's last row draws
        // random settings from the stored shape presets, of which a new user has none.
        {"menu entry", Act::Click, "copies the band layout to the clipboard", "_top_bands", "\"row 4\""},
        {"menu entry", Act::Click, "pastes the band layout copied, which is the one shown", "_top_bands", "\"row 5\""},
        {"menu entry", Act::Click,
         "the band graph edits the panoramas instead of the gains, both at their defaults "
         "in the middle of their ranges",
         "_top_bands", "\"row 14\""},
        {"menu entry", Act::Click, "the value already chosen", "_Mode (click)", "\"row 0\""},
        {"menu entry", Act::Click, "the value already chosen", "_ValueMode (click)", "\"row 0\""},
        {"menu entry", Act::Click, "the value already chosen", "_RangeMode (click)", "\"row 0\""},
        {"menu entry", Act::Click, "the value already chosen", "_upsampling (click)", "\"row 0\""},
        {"menu entry", Act::Click, "the value already chosen", "_MIDIReset_Channel (click)", "\"row 0\""},
        {"menu entry", Act::Click, "the channel mode already chosen", "_CaptionPanel_Button6 (click)", "\"row 0\""},
        // The modulators menu. The modulators' settings show in their editors, none of which is open; their
        // switches show in their boxes in the editor. The check mark of "Enable modulators" shows the switch at
        // the menu's next opening, and switching the modulators on changes no parameter at once. The walk
        // leaves a single band, which has no band limit to spread: both band limit entries switch the
        // modulators off, the band gains and the band panorama both switch them on.
        {"menu entry", Act::Click,
         "switches the modulators on or off: the menu's check mark shows it when it opens next, and switched on "
         "they change no parameter at once",
         "_LFOs_LFOMenu (", "\"row 0\""},
        {"menu entry", Act::Click,
         "new settings of the modulators show in their editors, none of which is open, and the switches drawn are "
         "those their boxes show",
         "_LFOs_LFOMenu (", "\"row 1\""},
        {"menu entry", Act::Click,
         "new settings of the modulators that are on show in their editors, none of which is open", "_LFOs_LFOMenu (",
         "\"row 2\""},
        {"menu entry", Act::Click,
         "a single band has no band limit to spread over the modulators, which it switches off, and the switches "
         "the randomisation before drew may all be off",
         "_LFOs_LFOMenu (", "\"row 5\""},
        {"menu entry", Act::Click,
         "a single band has no band limit to spread over the modulators, which the entry before switched off "
         "already",
         "_LFOs_LFOMenu (", "\"row 6\""},
        {"menu entry", Act::Click,
         "the band panorama is spread over the modulators, whose settings show in their editors, none of which is "
         "open, and which the band gains' entry before switched on already",
         "_LFOs_LFOMenu (", "\"row 8\""},
        // A multiparameter moved among others set alike leaves every button showing the same.
        {"menu entry", Act::Click, "moves the multiparameter among others set alike, which show the same",
         "_multiparam0_Menu (Enter)", "\"row 4\""},
        {"menu entry", Act::Click, "moves the multiparameter among others set alike, which show the same",
         "_multiparam0_Menu (Enter)", "\"row 5\""},
        {"menu entry", Act::Click, "random settings come from the stored shape presets, and there are none",
         "_Viewer (right click)", "\"row 19\""},
        {"button", Act::Enter, "the current value is the default already, made so by the click before", "",
         "_SetDefault"},
        // The envelope menu's Distribute and Clear buttons set the menu's points to one state, which the click
        // on them before put them in.
        {"button", Act::Enter, "the click before made the points equally spaced", "'EnvelopeMenu'", "_Distribute"},
        {"button", Act::Enter, "the click before cleared the curvature", "'EnvelopeMenu'", "_Curvature_Clear"},
        {"button", Act::Enter, "the click before made the smoothing length zero", "'EnvelopeMenu'", "_Smoothing_Clear"},
        // Its Insert and Clear close it: it opens again where the click was, on the point Insert put there, or
        // with no points after Clear, and so without the button pressed.
        {"button", Act::Enter,
         "inserting is offered only where the menu opens off a point, and the click before put a point there",
         "'EnvelopeMenu'", "Menu_Insert"},
        {"button", Act::Enter,
         "the points' rows are shown only while the menu has points, and the click before "
         "deleted them all",
         "'EnvelopeMenu'", "Menu_Clear"},
        {"value", Act::DoubleClick, "a press without a move keeps the value"},
    };
    // Controls disabled in the state the walk leaves their window in, each for every interaction it is handed.
    const std::vector<Act> value{Act::Wheel, Act::RightClick, Act::Drag, Act::Click, Act::DoubleClick, Act::ShiftClick};
    const auto disabled = [&](const std::vector<Act>& acts, const char* reason, const char* window,
                              const char* control) {
        for (Act act : acts) inert.push_back({"disabled", act, reason, window, control});
    };
    // An equalizer band's window: the type chosen last (band-pass or notch) has neither a gain, which only a
    // peak and the shelves have, nor an order, which only the low- and high-pass filters have.
    disabled(value, "the band's type has no gain: only a peak and the shelves have one", "EqBandSettings",
             "_settings_Gain");
    disabled({Act::Click, Act::Wheel}, "the band's type has no order: only the low- and high-pass filters have one",
             "EqBandSettings", "_settings_Order");
    // A modulator's first target: an interval range has no depth (its ends are its minimum and maximum), and the
    // first parameter has none before it whose range it could use.
    disabled(value, "an interval range has no depth: its ends are its minimum and maximum", "ModulatorEditor",
             "_ParameterSettings_Depth");
    disabled({Act::Click}, "the first target has no first parameter before it whose range it could use",
             "ModulatorEditor", "_ParameterSettings_UseFirstRange");
    return inert;
}

// Before the right click that opens an envelope graph's menu, the user shapes the points the menu will edit
// by the graph's own gestures, so that its Distribute and Clear buttons find something to undo: one of them
// between others dragged aside, the segment after one bent by its curvature handle, the smoothing of one set
// by the wheel over its controller.
void ShapeMenuPoints(NWindowSystemOffscreen& system, NUserWalk::Walker& walker, NControl* window, NControl* control) {
    auto* editor = dynamic_cast<NGraphEditor*>(control);
    NEnvelopeGraph* graph = nullptr;
    if (editor != nullptr)
        for (NGraph* g : editor->graphs)
            if (graph == nullptr) graph = dynamic_cast<NEnvelopeGraph*>(g);
    if (graph == nullptr || graph->GetEnvelope()->DrawingMode) return;
    const NEnvelopePointList& points = graph->GetEnvelope()->points;
    const NVector2DT<int> click = NUserWalk::Walker::HitPoint(window, editor, false);
    const auto menuPoints = [&] {
        NList<NEnvelopePoint*> chosen;
        graph->ChooseMenuPoints(click.x - editor->windowX, click.y - editor->windowY, chosen);
        return chosen;
    };
    // Pixels of the editor.
    const auto pixel = [&](double x, double y) {
        return NVector2DT<int>{EnvelopePixelTruncate(graph->mapping.XToPixel(x)),
                               EnvelopePixelTruncate(graph->mapping.YToPixel(y))};
    };
    // modifiers: Shift moves a point finely, off the grid it snaps to otherwise.
    const auto drag = [&](NVector2DT<int> from, NVector2DT<int> to, uint8_t modifiers) {
        using NGuiTestSupport::Mouse;
        const int32_t x = editor->windowX, y = editor->windowY;
        Mouse(system, window, NSystemEvent::MouseMove, x + from.x, y + from.y);
        system.SetInputState(NSystemEvent::LeftButton);
        Mouse(system, window, NSystemEvent::LeftDown, x + from.x, y + from.y,
              uint8_t(NSystemEvent::LeftButton | modifiers));
        Mouse(system, window, NSystemEvent::MouseMove, x + to.x, y + to.y,
              uint8_t(NSystemEvent::LeftButton | modifiers));
        walker.Drain();
        system.SetInputState(0);
        Mouse(system, window, NSystemEvent::LeftUp, x + to.x, y + to.y, modifiers);
        walker.Drain();
    };
    const auto grabbed = [&](NVector2DT<int> at, NEnvelopeGraphModel::HitKind kind, int32_t index) {
        const NEnvelopeGraphModel::Hit hit = graph->FindGrabbableAt(at.x, at.y);
        return hit.kind == kind && hit.index == index;
    };
    NList<NEnvelopePoint*> menu = menuPoints();
    if (menu.Count() >= 3) {
        const double first = menu[0]->x, step = (menu[menu.Count() - 1]->x - first) / (menu.Count() - 1);
        bool even = true;
        for (int32_t i = 1; i + 1 < menu.Count(); ++i) even = even && std::fabs(menu[i]->x - (first + step * i)) < 1e-9;
        const NVector2DT<int> at = pixel(menu[1]->x, menu[1]->y), next = pixel(menu[2]->x, menu[2]->y);
        if (even && next.x - at.x >= 12 &&
            grabbed(at, NEnvelopeGraphModel::HitKind::Point, graph->IndexOfPoint(menu[1])))
            drag(at, {at.x + 100, at.y}, NSystemEvent::Shift);
    }
    menu = menuPoints();
    for (NEnvelopePoint* p : menu) {
        const int32_t index = graph->IndexOfPoint(p);
        double hx = 0.0, hy = 0.0;
        if (index < 0 || p->c != 0.0 || p->cx != 0.0 ||
            !graph->CurvatureHandlePosition(*graph->GetEnvelope(), index, hx, hy))
            continue;
        const NVector2DT<int> at = pixel(hx, hy);
        if (!grabbed(at, NEnvelopeGraphModel::HitKind::CurvatureHandle, index)) continue;
        drag(at, {at.x, at.y - 12}, 0);
        break;
    }
    // The smoothing of a point between two others: the first and the last have a side without a segment.
    menu = menuPoints();
    for (NEnvelopePoint* p : menu) {
        const int32_t index = graph->IndexOfPoint(p);
        if (index <= 0 || index + 1 >= points.Count() || p->SmoothX1 != 0.0 || p->SmoothX2 != 0.0) continue;
        const NVector2DT<int> at = pixel(p->x, p->y);
        bool left = false;
        if (graph->FindSmoothingHandleAt(at.x, at.y, left) != index) continue;
        NGuiTestSupport::Mouse(system, window, NSystemEvent::MouseMove, editor->windowX + at.x, editor->windowY + at.y);
        system.InjectFocus(window);
        if (editor->CanTakeFocus()) editor->SetFocus();
        NGuiTestSupport::Mouse(system, window, NSystemEvent::Wheel, editor->windowX + at.x, editor->windowY + at.y, 0,
                               4 * 120);
        walker.Drain();
        break;
    }
}

// Waits until every program this process started has ended: the system's page opener runs beside the walk,
// and what it records is read once it has written it, not whenever the system happened to run it. False when
// one still ran after a minute, a bound against a hang only.
bool StartedProgramsEnded() {
    for (int32_t round = 0; round < 60000; ++round) {
        bool running = false;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream children(task.path() / "children");
            std::string pid;
            running = running || static_cast<bool>(children >> pid);
        }
        if (!running) return true;
        usleep(1000);
    }
    return false;
}

// The module as a host meets it, with the style installed where the setup program puts it: entered through
// its VST2 entry, started, and its editor opened in a host's off-screen window.
struct HostedEditor {
    std::unique_ptr<QdVst2Plugin> plugin;
    NOffscreenHostWindow host;
    std::vector<uint32_t> pixels;
    NWindowSystemOffscreen* system = nullptr;
    NControl* editor = nullptr;

    void Open() {
        const NString styles = CombinePaths(NFile::GetSystemPath(1), NString("NTexturedStyles"));
        NFile::CreatePath(styles);
        NFile::CopyFile(CombinePaths(NFile::GetDirectory(QdTestModulePath(QD_QUINDREL_MODULE)), NString("nstyle.nrf")),
                        CombinePaths(styles, NString("Default (light).nrf")));
        ASSERT_EQ(NWindows::Root(), nullptr);
        std::string error;
        plugin = QdVst2Plugin::Enter(&VSTPluginMain, error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->Start(48000.0, 512));
        Vst2Rect* rect = nullptr;
        ASSERT_NE(plugin->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
        ASSERT_NE(rect, nullptr);
        host.width = rect->right - rect->left;
        host.height = rect->bottom - rect->top;
        pixels.resize(size_t(host.width) * size_t(host.height));
        host.pixels = pixels.data();
        ASSERT_EQ(plugin->Dispatch(Vst2EditOpen, 0, 0, &host), 1);
        for (int32_t i = 0; i < 4; ++i) plugin->Dispatch(Vst2EditIdle);
        ASSERT_NE(NWindows::Root(), nullptr);
        system = dynamic_cast<NWindowSystemOffscreen*>(NWindows::Root()->WindowSystem());
        ASSERT_NE(system, nullptr);
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (system->GetNativeParent(w) == &host) editor = w;
        ASSERT_NE(editor, nullptr);
    }
    bool Visible(NControl* window) const {
        bool visible = false;
        system->IsVisible(window, visible);
        return visible;
    }
    // Shown windows of the GUI (the embedded editors among them).
    std::vector<NControl*> Shown() const {
        std::vector<NControl*> windows;
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (Visible(w)) windows.push_back(w);
        return windows;
    }
};

TEST(QuindrelWalk, TheProductAsItShips) {
#if defined(__SANITIZE_THREAD__)
    // The walk drives the windows from the GUI thread alone, so the thread checker has nothing to find in it,
    // and under it the walk takes many minutes; the sanitizer build of every test runs it.
    GTEST_SKIP() << "the walk runs on the GUI thread alone";
#endif
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("QuindrelWalk.TheProductAsItShips");
        return;
    }
    HostedEditor hosted;
    ASSERT_NO_FATAL_FAILURE(hosted.Open());
    auto& plugin = hosted.plugin;
    NWindowSystemOffscreen* system = hosted.system;
    NControl* editor = hosted.editor;
    std::string error;

    const std::string opened =
        NStringTestSupport::Utf8(CombinePaths(NString(std::getenv("HOME")), NString("opened.txt")));
    size_t openedSeen = 0;
    {
        NUserWalk::Walker walker(*system, ProductKinds(), ProductInert());
        walker.watch = [&] {
            std::string seen;
            if (!StartedProgramsEnded()) ADD_FAILURE() << "a program the product started never ends";
            for (const auto& [index, value] : plugin->TakeAutomation())
                if (seen.empty()) seen = "the host is told of parameter " + std::to_string(index);
            std::ifstream in(opened);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.size() > openedSeen) {
                seen += (seen.empty() ? "" : "; ") + std::string("the system opens ") +
                        text.substr(openedSeen, text.find('\n', openedSeen) - openedSeen);
                openedSeen = text.size();
            }
            return seen;
        };
        // The editor's tick, which its timer gives a moment later, shows what an interaction left for it.
        ASSERT_GT(system->GetTimerInterval(editor), 0);
        walker.tick = [&] { system->FireTimer(editor); };
        // The main menu comes after the editor's other controls, and its editor modes after its other entries,
        // the mode a new user's editor shows ("Knobs") last: each mode rebuilds the editor's contents, in each
        // of the other modes and then in the one the walk went through.
        walker.walkAtEnd = [editor](NControl* window, NControl* control) {
            return window == editor && control->GetId() == NString("Button7") && control->parent != nullptr &&
                   control->parent->GetId() == NString("CaptionPanel") && control->parent->parent == editor;
        };
        walker.rowOrder = [](const std::string& menu, const std::string& row) {
            if (menu.find("_CaptionPanel_Button7 (") == std::string::npos) return 0;
            return row == "row 7" ? 1 : row == "row 9" ? 2 : row == "row 8" ? 3 : 0;
        };
        walker.arrange = [&](NControl* window, NControl* control, Act act) {
            if (act == Act::RightClick) ShapeMenuPoints(*system, walker, window, control);
        };
        // The envelope menu's step sequencer and type selector come after its other controls: the sequencer
        // replaces the points the walk shaped before the menu opened with its steps, and the type the selector
        // chooses ("Smooth 2", its slopes from the neighbouring points) shows neither the curvature nor the
        // smoothing that the Clear buttons clear.
        walker.walkLast = [](NControl* window, NControl* control) {
            auto* menu = dynamic_cast<NEnvelopeGraphMenu*>(window);
            if (menu == nullptr) return false;
            const std::string id = Utf8(control->GetIdPath(200)), sequencer = "_StepSequencer";
            return control == menu->typeSelector ||
                   (id.size() >= sequencer.size() &&
                    id.compare(id.size() - sequencer.size(), sequencer.size(), sequencer) == 0);
        };
        // A drag and a double click on the band graph are aimed at the level line of the band under the pointer,
        // as a user takes hold of it: the middle of the graph, where the walk points otherwise, lies below it.
        // A click, a right click and a drag on an equalizer's graph are aimed at the point of the band the
        // first of them to meet one found under the pointer, as a user takes hold of the band again after its
        // window moved it (the right click on its point opens that window again).
        std::map<NControl*, int32_t> heldBand;
        walker.aim = [&heldBand](NControl*, NControl* control, Act act, NVector2DT<int>& point) {
            if (NEqualizerBandGraph* eq = EqualizerGraph(control);
                eq != nullptr && (act == Act::Click || act == Act::RightClick || act == Act::Drag)) {
                const int32_t x0 = point.x - control->windowX, y0 = point.y - control->windowY;
                auto held = heldBand.find(control);
                if (held == heldBand.end()) {
                    const int32_t band = eq->FindPoint(x0, y0);
                    if (band < 0) return false;
                    held = heldBand.emplace(control, band).first;
                }
                if (eq->FindPoint(x0, y0) == held->second) return false;
                for (int32_t y = 0; y < control->height; ++y)
                    for (int32_t x = 0; x < control->width; ++x)
                        if (eq->FindPoint(x, y) == held->second) {
                            point = {control->windowX + x, control->windowY + y};
                            return true;
                        }
                return false;
            }
            NGraphIntervals* bands = BandGraph(control);
            if (bands == nullptr || (act != Act::DoubleClick && act != Act::Drag)) return false;
            auto& editor = *static_cast<NGraphEditor*>(control);
            const NVector2DT<int32_t> at{point.x - editor.windowX, point.y - editor.windowY};
            const int32_t band = bands->FindIntervalAt(editor, at);
            for (int32_t y = 0; band >= 0 && y < editor.height; ++y)
                if (bands->IsOnIntervalValue(editor, band, {at.x, y}) &&
                    bands->IsOnIntervalValue(editor, band, {at.x, y + 3})) {
                    point.y = editor.windowY + y + 3;
                    return true;
                }
            return false;
        };
        walker.WalkOpenWindow(editor);

        const std::vector<std::string> unreached{
            "the directory dialog: the plug-in has none, its one chooser being the file dialog; the directory "
            "dialog is the setup program's, opened from its directory page (the setup walk reaches it)",
            "the editor through VST3: the same windows; opened, painted and closed below, not walked again"};
        walker.Finish();
        walker.WriteTable(NUserWalk::OutputFolder(QD_SCREEN_DEFAULT_DIR) + "/walk.txt", unreached);
        std::printf("The walk: %s\n", walker.Summary().c_str());
        for (const std::string& fault : walker.Failures()) ADD_FAILURE() << fault;
    }

    const auto shown = [&] { return hosted.Shown(); };
    EXPECT_EQ(shown(), std::vector<NControl*>{editor}) << "the walk closed every window it opened";

    // The same module's editor through the other interface: attached to a host window of its own, it paints
    // there; removed, it leaves nothing shown.
    {
        auto vst3 = QdVst3Plugin::Enter(&GetPluginFactory, error);
        ASSERT_TRUE(vst3) << error;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(vst3->EditorSize(width, height));
        NOffscreenHostWindow host3;
        host3.width = width;
        host3.height = height;
        std::vector<uint32_t> pixels3(size_t(width) * size_t(height));
        host3.pixels = pixels3.data();
        ASSERT_TRUE(vst3->OpenEditor(&host3));
        NControl* editor3 = nullptr;
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (system->GetNativeParent(w) == &host3) editor3 = w;
        ASSERT_NE(editor3, nullptr);
        for (int32_t i = 0; i < 4 && host3.processMessages != nullptr; ++i) host3.processMessages(host3.system);
        EXPECT_GT(host3.paints, 0);
        vst3->CloseEditor();
        for (int32_t i = 0; i < 4; ++i) system->ProcessPendingMessages();
        EXPECT_EQ(shown(), std::vector<NControl*>{editor});
    }

    plugin->Dispatch(Vst2EditClose);
    for (int32_t i = 0; i < 4; ++i) system->ProcessPendingMessages();
    EXPECT_TRUE(shown().empty()) << "the editor closed by the host leaves no window shown";
    EXPECT_EQ(system->GetCaptureWindow(), nullptr);
    plugin.reset();
}

// A control of the window found by its own id, depth first.
NControl* FindById(NControl* c, const char* id) {
    if (c->GetId() == NString(id)) return c;
    for (int32_t i = 0; i < c->children.Count(); ++i)
        if (NControl* found = FindById(c->children[i], id)) return found;
    return nullptr;
}

// A point of the window where the control itself, not one inside it, takes the press.
bool PointOn(NControl* window, NControl* c, int32_t& x, int32_t& y) {
    for (int32_t row = 1; row < 8; ++row)
        for (int32_t column = 1; column < 8; ++column) {
            x = c->windowX + column * c->width / 8;
            y = c->windowY + row * c->height / 8;
            if (window->ControlAtPoint(x, y) == c) return true;
        }
    return false;
}

// A control of the window that takes no input (a label, a panel's face) and that a press reaches.
NControl* FindPassive(NControl* window, NControl* c) {
    int32_t x = 0, y = 0;
    if (c != window && c->GetFlag(NControlFlag::Passive) && c->IsVisibleOnScreen() && PointOn(window, c, x, y))
        return c;
    for (int32_t i = 0; i < c->children.Count(); ++i)
        if (NControl* found = FindPassive(window, c->children[i])) return found;
    return nullptr;
}

// A click on the control, where the control itself takes the press; then the queue runs dry.
void ClickOn(HostedEditor& hosted, NControl* window, NControl* c) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(PointOn(window, c, x, y)) << Utf8(c->GetIdPath(200));
    NGuiTestSupport::Mouse(*hosted.system, window, NSystemEvent::MouseMove, x, y);
    NGuiTestSupport::Click(*hosted.system, window, x, y);
    ASSERT_TRUE(NGuiTestSupport::Drain(*hosted.system));
}

// The main menu's entry of the given command, chosen by a click (its rows are rich text, found by value).
void ChooseFromMainMenu(HostedEditor& hosted, uint64_t command) {
    NControl* editor = hosted.editor;
    int32_t settings = -1;
    for (int32_t i = 0; i < editor->captionButtons.Count(); ++i)
        if (editor->captionButtons[i]->id == NString("settings")) settings = i;
    ASSERT_GE(settings, 0);
    NControl* panel = nullptr;
    for (int32_t i = 0; i < editor->children.Count(); ++i)
        if (editor->children[i]->GetId() == NString("CaptionPanel")) panel = editor->children[i];
    ASSERT_NE(panel, nullptr);
    NControl* button = FindById(panel, ("Button" + std::to_string(settings)).c_str());
    ASSERT_NE(button, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickOn(hosted, editor, button));
    NMenuItem::Menu* menu = nullptr;
    for (NControl* w : hosted.Shown())
        if (auto* m = dynamic_cast<NMenuItem::Menu*>(w)) menu = m;
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < menu->GetCount(); ++i) {
        const NMenuItem* item = menu->GetItemAt(i);
        if (item == nullptr || !item->IsEnabled() || item->value != command) continue;
        const NRect r = menu->GetItemRect(i);
        const int32_t x = menu->windowX + (r.left + r.right) / 2, y = menu->windowY + (r.top + r.bottom) / 2;
        NGuiTestSupport::Mouse(*hosted.system, menu, NSystemEvent::MouseMove, x, y);
        NGuiTestSupport::Click(*hosted.system, menu, x, y);
        ASSERT_TRUE(NGuiTestSupport::Drain(*hosted.system));
        return;
    }
    FAIL() << "no entry " << command;
}

// The windows the editor opens beside itself stay shown while the user goes back to the editor: a click in
// the editor's free space leaves them where they were.
TEST(QuindrelWalk, WindowsOpenedFromTheEditorStayWhenTheEditorIsClicked) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the windows are driven from the GUI thread alone";
#endif
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("QuindrelWalk.WindowsOpenedFromTheEditorStayWhenTheEditorIsClicked");
        return;
    }
    HostedEditor hosted;
    ASSERT_NO_FATAL_FAILURE(hosted.Open());
    NWindowSystemOffscreen& system = *hosted.system;
    NControl* editor = hosted.editor;
    const auto click = [&](NControl* window, NControl* c) { ClickOn(hosted, window, c); };
    const auto chooseFromMainMenu = [&](uint64_t command) { ChooseFromMainMenu(hosted, command); };
    struct Case {
        const char* window;  // the id of the window opened
        std::function<void()> open;
    };
    const Case cases[] = {
        {"ModulatorEditor", [&] { click(editor, FindById(editor, "lfo0")); }},
        {"MIDISettings", [&] { chooseFromMainMenu(0); }},  // "MIDI settings"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_NO_FATAL_FAILURE(c.open());
        NControl* opened = nullptr;
        for (NControl* w : hosted.Shown())
            if (w->GetId() == NString(c.window)) opened = w;
        ASSERT_NE(opened, nullptr) << "the road opens the window";
        NControl* passive = FindPassive(editor, editor);
        ASSERT_NE(passive, nullptr);
        ASSERT_NO_FATAL_FAILURE(click(editor, passive));
        EXPECT_TRUE(hosted.Visible(opened)) << "a click in the editor leaves the window shown";
        NWindow::Close(opened, 2);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    hosted.plugin->Dispatch(Vst2EditClose);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    hosted.plugin.reset();
}

}  // namespace

namespace {

// The system's opener of addresses on a system where nothing takes them (no mail client set up).
std::vector<std::string> quindrelWalkRefused;
bool QuindrelWalkRefuse(const NString& address) {
    quindrelWalkRefused.push_back(Utf8(address));
    return false;
}

}  // namespace

// "Contact by mail" from the main menu on a system without a mail client: the user is told so.
TEST(QuindrelWalk, WithoutAMailClientTheMailCommandSaysSo) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the menu and the box are driven from the GUI thread alone";
#endif
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("QuindrelWalk.WithoutAMailClientTheMailCommandSaysSo");
        return;
    }
    HostedEditor hosted;
    ASSERT_NO_FATAL_FAILURE(hosted.Open());
    NWindowSystemOffscreen& system = *hosted.system;
    const NFileExecute::Opener saved = NFileExecute::SetOpener(&QuindrelWalkRefuse);
    std::vector<std::string> boxes;
    system.SetIdleHandler([&] {
        NControl* window = nullptr;
        system.IsForeground(window);
        auto* box = dynamic_cast<NMessageDialogWindow*>(window);
        if (box == nullptr) return;
        const NSharedContent text = box->infoControl != nullptr ? box->infoControl->GetContent() : NSharedContent();
        boxes.push_back(text.Get() != nullptr ? Utf8(text.Get()->GetText()) : std::string());
        system.EndModal(box, 1);
    });
    ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(hosted, 12));  // "Contact by mail"
    system.SetIdleHandler(nullptr);
    NFileExecute::SetOpener(saved);
    ASSERT_EQ(quindrelWalkRefused.size(), 1u);
    EXPECT_EQ(quindrelWalkRefused[0].rfind("mailto: ", 0), 0u);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Could not open your mail client. There is probably none configured in your system."});
    hosted.plugin->Dispatch(Vst2EditClose);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    hosted.plugin.reset();
}

namespace {

// The editor's caption buttons as the user meets them: each item with the button that shows it (its id, its
// place and size, its face).
struct EditorCaptionBar {
    std::vector<std::string> buttons;
};

EditorCaptionBar CaptionBarOf(HostedEditor& hosted) {
    for (int32_t i = 0; i < 4; ++i) hosted.plugin->Dispatch(Vst2EditIdle);
    NControl* editor = hosted.editor;
    EditorCaptionBar bar;
    for (NCaptionButton* item : editor->captionButtons) {
        std::string shown = Utf8(item->id) + " -> ";
        if (auto* button = dynamic_cast<NButton*>(editor->GetStyle()->GetContentPicture(editor, item, 0))) {
            const NSharedContent face = button->GetContent();
            shown += Utf8(button->GetId()) + " at " + std::to_string(button->windowX) + " width " +
                     std::to_string(button->width) + " \"" +
                     (face.Get() != nullptr ? Utf8(face.Get()->GetText()) : "") + "\"";
        }
        bar.buttons.push_back(shown);
    }
    return bar;
}

}  // namespace

// Each editor mode chosen from the main menu rebuilds the editor at its next tick: its caption bar is the one
// a freshly opened editor shows, the same buttons in the same places with the same faces, each showing its
// own item.
TEST(QuindrelWalk, AnEditorModeKeepsTheCaptionBar) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the menu is driven from the GUI thread alone";
#endif
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("QuindrelWalk.AnEditorModeKeepsTheCaptionBar");
        return;
    }
    HostedEditor hosted;
    ASSERT_NO_FATAL_FAILURE(hosted.Open());
    const EditorCaptionBar fresh = CaptionBarOf(hosted);
    ASSERT_EQ(fresh.buttons.size(), 8u);
    for (uint64_t command : {30, 31, 32}) {  // "Sliders", "Buttons", "Knobs"
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(hosted, command));
        hosted.system->FireTimer(hosted.editor);
        ASSERT_TRUE(NGuiTestSupport::Drain(*hosted.system));
        const EditorCaptionBar rebuilt = CaptionBarOf(hosted);
        EXPECT_EQ(rebuilt.buttons, fresh.buttons);
    }
    hosted.plugin->Dispatch(Vst2EditClose);
    ASSERT_TRUE(NGuiTestSupport::Drain(*hosted.system));
    hosted.plugin.reset();
}

namespace {

// What a user and the host meet of the editor's layout: its size, its minimal size, the last size the host was
// asked to give it, and the controls Tab walks through (each by its path of ids), as a ring from one control.
struct EditorShape {
    int32_t width = 0, height = 0, minimalWidth = 0, minimalHeight = 0;
    std::pair<int32_t, int32_t> told;
    std::vector<std::string> tabs;
};

std::string PathOf(NControl* control, NControl* root) {
    std::string path;
    for (NControl* c = control; c != nullptr && c != root; c = c->parent) path = Utf8(c->GetId()) + "/" + path;
    return path;
}

EditorShape ShapeOf(HostedEditor& hosted, const std::pair<int32_t, int32_t>& told) {
    for (int32_t i = 0; i < 4; ++i) hosted.plugin->Dispatch(Vst2EditIdle);
    NControl* editor = hosted.editor;
    EditorShape shape{editor->width, editor->height, editor->minimalWidth, editor->minimalHeight, told, {}};
    NControl* first = nullptr;
    for (int32_t i = 0; i < 400; ++i) {
        NGuiTestSupport::Key(*hosted.system, editor, NKeyCode::Tab);
        if (!NGuiTestSupport::Drain(*hosted.system)) break;
        NControl* focused = editor->focusedControl;
        if (focused == nullptr || focused == first) break;
        if (first == nullptr) first = focused;
        shape.tabs.push_back(PathOf(focused, editor));
    }
    // The ring from the same control, wherever the focus was.
    std::rotate(shape.tabs.begin(), std::min_element(shape.tabs.begin(), shape.tabs.end()), shape.tabs.end());
    return shape;
}

}  // namespace

// An editor mode chosen from the main menu lays the editor out afresh at its next tick: the window takes the
// new contents' minimal size, as wide as a freshly opened editor in that mode, the host is told of it, and Tab
// runs through the new controls in the order a freshly opened editor has.
TEST(QuindrelWalk, AnEditorModeSizesTheEditorAndItsTabOrderForTheNewContents) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the menu is driven from the GUI thread alone";
#endif
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("QuindrelWalk.AnEditorModeSizesTheEditorAndItsTabOrderForTheNewContents");
        return;
    }
    std::pair<int32_t, int32_t> told;
    const auto open = [&](HostedEditor& hosted) {
        hosted.Open();
        told = {hosted.host.width, hosted.host.height};
        hosted.plugin->editorResized = [&](int32_t width, int32_t height) {
            told = {width, height};
            return true;
        };
    };
    const auto close = [](HostedEditor& hosted) {
        hosted.plugin->Dispatch(Vst2EditClose);
        ASSERT_TRUE(NGuiTestSupport::Drain(*hosted.system));
        hosted.plugin.reset();
    };
    auto hosted = std::make_unique<HostedEditor>();
    ASSERT_NO_FATAL_FAILURE(open(*hosted));
    std::vector<int32_t> heights;
    for (uint64_t command : {31, 32, 30}) {  // "Buttons", "Knobs", "Sliders"
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(*hosted, command));
        hosted->system->FireTimer(hosted->editor);
        ASSERT_TRUE(NGuiTestSupport::Drain(*hosted->system));
        const EditorShape rebuilt = ShapeOf(*hosted, told);
        ASSERT_NO_FATAL_FAILURE(close(*hosted));
        hosted = std::make_unique<HostedEditor>();
        ASSERT_NO_FATAL_FAILURE(open(*hosted));
        const EditorShape fresh = ShapeOf(*hosted, told);
        EXPECT_EQ(rebuilt.width, fresh.width);
        EXPECT_EQ(rebuilt.minimalWidth, fresh.minimalWidth);
        EXPECT_EQ(rebuilt.height, rebuilt.minimalHeight);
        EXPECT_EQ(rebuilt.told, std::make_pair(rebuilt.width, rebuilt.height));
        heights.push_back(rebuilt.height);
        EXPECT_GT(fresh.tabs.size(), 3u);
        EXPECT_EQ(rebuilt.tabs, fresh.tabs);
    }
    // Each mode's contents need their own height.
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(std::unique(heights.begin(), heights.end()), heights.end());
    ASSERT_NO_FATAL_FAILURE(close(*hosted));
}
