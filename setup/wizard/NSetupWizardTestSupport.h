#pragma once
// Test helpers for the install wizard: a definition opened as the payload's library from XML text and
// stored entries, a page that does what its definition element says and logs what the wizard asks of it,
// the window's parts installed for one test, a recorder of started actions, and a fixture with a GUI
// session and a folder of its own that runs a wizard modally under a script. Test code only.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "controls/content/NStatic.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NSetupPage.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/xml/NXMLItem.h"

namespace NSetupWizardTestSupport {

using NStringTestSupport::Utf8;

// What the wizard asked of the test pages and started, in order ("id:Operation", "run:path").
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A page configured by its element's attributes: "skip" (skipped when entered), "throw" (fails when
// entered), "next" 0 (Next disabled), "back" 0, "exit" 0, "stay" (OnNext keeps the page).
class TestPage : public NSetupPage {
public:
    TestPage(NSetupWindow* window, const NString& id, NXMLItem* element) : NSetupPage(window, id), element(element) {}

    bool IsSkipped(int32_t direction) override {
        Log().push_back(Utf8(GetId()) + ":IsSkipped" + std::to_string(direction));
        if (Flag("throw", 0)) throw NException(NString(), NString("Broken page."));
        return Flag("skip", 0);
    }
    bool CanGoNext() override { return Flag("next", 1); }
    bool CanGoBack() override { return Flag("back", 1); }
    bool CanExit() override { return Flag("exit", 1); }
    bool OnNext() override {
        Log().push_back(Utf8(GetId()) + ":OnNext");
        return !Flag("stay", 0);
    }
    void OnExit() override { Log().push_back(Utf8(GetId()) + ":OnExit"); }

    bool Flag(const char* name, int32_t fallback) const {
        if (element == nullptr) return fallback != 0;
        return element->GetAttributeOrDefault(NString(name), NString::FormatInteger(fallback, 10)).ToInteger(10) != 0;
    }

    NXMLItem* element;
};

// Installs test pages for every step another component builds (the processing page gets the root's
// <processing> element when there is one), and puts the previous parts back afterwards.
class TestParts {
public:
    TestParts() : saved_(SetupWindowParts()) {
        NSetupWindowParts& parts = SetupWindowParts();
        parts.configuration = [](NSetupWindow* w, NXMLItem* e) -> NSetupPage* {
            return new TestPage(w, NString("configuration"), e);
        };
        parts.components = [](NSetupWindow* w, NXMLItem* e) -> NSetupPage* {
            return new TestPage(w, NString("components"), e);
        };
        parts.directories = [](NSetupWindow* w, NXMLItem* e) -> NSetupPage* {
            return new TestPage(w, NString("directories"), e);
        };
        parts.processing = [](NSetupWindow* w, NXMLItem*) -> NSetupPage* {
            return new TestPage(w, NString("processing"), w->GetDefinitionRoot()->FindSubItem(NString("processing")));
        };
        Log().clear();
    }
    ~TestParts() { SetupWindowParts() = saved_; }
    TestParts(const TestParts&) = delete;
    TestParts& operator=(const TestParts&) = delete;

private:
    NSetupWindowParts saved_;
};

// Records the actions the information pages start instead of starting them; an action whose path ends
// in "fail" fails to start.
class RecordedActions {
public:
    RecordedActions() : previous_(NInfoSetupPage::SetExecutor(&Record)) {}
    ~RecordedActions() { NInfoSetupPage::SetExecutor(previous_); }
    RecordedActions(const RecordedActions&) = delete;
    RecordedActions& operator=(const RecordedActions&) = delete;

    static std::vector<std::string>& Started() {
        static std::vector<std::string> started;
        return started;
    }

private:
    static void Record(const NString& path, const NString& directory, bool wait) {
        const std::string p = Utf8(path);
        Started().push_back(p + "|" + Utf8(directory) + "|" + (wait ? "wait" : "nowait"));
        Log().push_back("run:" + p);
        if (p.size() >= 4 && p.compare(p.size() - 4, 4, "fail") == 0)
            throw NException(NString(), NString("Could not start ") + path);
    }

    NInfoSetupPage::Executor previous_;
};

// The text of a rich-text content (each paragraph's runs joined, paragraphs on lines of their own), or
// its plain text.
inline std::string ShownText(const NSharedContent& content) {
    const NSTML* document = content->GetSTML();
    if (document == nullptr) return Utf8(content->GetText());
    std::string out;
    std::function<void(const NSTMLItemList&)> walk = [&](const NSTMLItemList& items) {
        for (const auto& item : items) {
            if (auto* paragraph = dynamic_cast<const NSTMLParagraph*>(item.get())) {
                std::string line;
                for (const auto& run : paragraph->runs)
                    if (run.object == nullptr) line += Utf8(run.text);
                if (line.empty()) continue;  // the empty paragraphs of <p>
                if (!out.empty()) out += '\n';
                out += line;
            } else if (auto* container = dynamic_cast<const NSTMLContainer*>(item.get())) {
                walk(container->items);
            }
        }
    };
    walk(document->items);
    return out;
}

// A GUI session on the off-screen system with a folder of its own; a definition opened as a library.
class WizardTest : public NHelpTestSupport::FolderTest {
protected:
    WizardTest() : session(new NTestStyle), system(session.System()) {}
    ~WizardTest() override { window.reset(); }

    // Opens xml (the definition) as a library whose stored entries are stored.
    void Define(const std::string& xml, const std::string& stored = std::string()) {
        using namespace NLargeResourceLibraryTestSupport;
        const Bytes bytes = WithIndex(ToBytes(stored), xml, 0);
        source = std::make_unique<NMemoryStream>();
        source->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        source->Seek(0, NStream::FromStart);
        library = std::make_unique<NLargeResourceLibrary>();
        library->Open(*source);
    }

    // Builds the wizard on the definition and runs it modally while steps run, one whenever its loops are
    // idle (message boxes included); the modal result, or -1 when the window could not be built.
    int32_t Run(std::vector<std::function<void()>> steps) {
        for (std::function<void()>& step : steps)
            step = [this, step] {
                NGuiTestSupport::WakeOnExit wake{system};  // the loop comes back idle for the next step
                step();
            };
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(system, std::move(steps));
        window = std::make_unique<NSetupWindow>(library.get());
        return window->ShowModal(nullptr);
    }

    // The message box the running modal loop shows, or null.
    NMessageDialogWindow* OpenBox() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
    }
    // A step that answers the open box with its button (0: Yes or Close, 1: No), keeping its text.
    std::function<void()> Answer(int32_t button) {
        return [this, button] {
            NMessageDialogWindow* box = OpenBox();
            ASSERT_NE(box, nullptr);
            boxes.push_back(ShownText(box->infoControl->GetContent()));
            ClickOn(box->buttons[button]);
        };
    }
    void ClickOn(NControl* control) {
        system.AdvanceClock(1000);  // a click just after a box was hidden would be swallowed
        NGuiTestSupport::Click(system, control->topWindow, control->windowX + 3, control->windowY + 3);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    NSetupPage* Current() const { return window->currentPage; }
    std::string CurrentId() const { return window->currentPage != nullptr ? Utf8(window->currentPage->GetId()) : ""; }
    NSetupPage* Page(const char* id) const {
        for (NSetupPage* page : window->pages)
            if (page->GetId() == NString(id)) return page;
        return nullptr;
    }
    // "visible/enabled" of each of Previous, Next and Exit, e.g. "11 11 1-".
    std::string Buttons() const {
        std::string out;
        for (NButton* button : {window->previousButton, window->nextButton, window->exitButton}) {
            if (!out.empty()) out += ' ';
            out += button->GetFlag(NControlFlag::Visible) ? '1' : '0';
            out += button == window->exitButton ? '-' : (button->GetFlag(NControlFlag::Enabled) ? '1' : '0');
        }
        return out;
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NMemoryStream> source;
    std::unique_ptr<NLargeResourceLibrary> library;
    std::unique_ptr<NSetupWindow> window;
    std::vector<std::string> boxes;  // texts of the boxes answered
};

}  // namespace NSetupWizardTestSupport
