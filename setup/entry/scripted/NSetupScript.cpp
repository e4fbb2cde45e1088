#include "setup/entry/scripted/NSetupScript.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NProgressBar.h"
#include "core/containers/NDataBlock.h"
#include "core/text/NUnicode.h"
#include "core/threads/NSynchronizationObject.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NWindows.h"
#include "gui/stml/NSTML.h"
#include "setup/app/NSetupApplication.h"
#include "setup/update/NSignedDigestList.h"
#include "setup/wizard/NSetupPage.h"
#include "setup/wizard/NSetupWindow.h"

namespace {

using SetupScriptClock = std::chrono::steady_clock;

// A window stands still this long before its picture is taken or a box is answered: what it paints after a
// change has been drawn (and on the desktop, shown) by then.
constexpr std::chrono::milliseconds setupScriptSettle{600};
// Input goes to a window that has been the top one for this long: the window systems drop clicks that
// follow a hidden window (a box just closed) too closely, as they were meant for it.
constexpr std::chrono::milliseconds setupScriptInputDelay{300};

struct SetupScriptStep {
    std::string verb;
    std::string argument;  // the first word after the verb
    std::string rest;      // everything after that word (type: the text)
    std::string line;
};

struct SetupScriptState {
    std::vector<SetupScriptStep> steps;
    size_t next = 0;
    std::string logPath;
    NString shotsFolder;
    std::chrono::seconds stepLimit{120};
    SetupScriptClock::time_point stepStart;
    // When the top window was first seen (a box is answered once it stood still for a moment).
    SetupScriptClock::time_point seenSince;
    bool seen = false;
    // A picture being taken: the window whose lock the driver holds meanwhile, and since when.
    NControl* shotWindow = nullptr;
    std::unique_ptr<NSynchronizationObjectHolder> shotHold;
    SetupScriptClock::time_point shotSince;
    bool running = false;
    void (*startGui)(NSetupApplication&) = nullptr;
    // Bars watched from their step on ("watch BAR TEXT"): each change of the bar's value is logged with the
    // text of the control TEXT beside it, from whichever window shows them.
    struct Watch {
        NString bar;
        NString text;
        double last = -1.0;
    };
    std::vector<Watch> watches;
};

SetupScriptState& SetupScript() {
    static SetupScriptState state;
    return state;
}

std::string SetupScriptUtf8(const NString& text) {
    const NDataBlockHolder bytes = text.ToUTF8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Get()->data), static_cast<size_t>(bytes.Get()->size));
}

NString SetupScriptText(const std::string& utf8) {
    std::u16string units(utf8.size(), u'\0');
    const int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()),
                                           static_cast<int32_t>(utf8.size()), units.data());
    return NString(units.data(), n);
}

void SetupScriptLog(const std::string& line) {
    const SetupScriptState& state = SetupScript();
    if (state.logPath.empty()) return;
    std::ofstream log(state.logPath, std::ios::app | std::ios::binary);
    log << line << '\n';
}

// The words a content shows: rich text paragraph by paragraph (one line each), else its plain text.
std::string SetupScriptShown(const NSharedContent& content) {
    const NSTML* document = content->GetSTML();
    if (document == nullptr) return SetupScriptUtf8(content->GetText());
    std::string out;
    std::vector<const NSTMLItemList*> pending{&document->items};
    std::vector<int32_t> positions{0};
    while (!pending.empty()) {
        const NSTMLItemList& items = *pending.back();
        int32_t& at = positions.back();
        if (at >= items.Count()) {
            pending.pop_back();
            positions.pop_back();
            continue;
        }
        const NSTMLItem* item = items[at++].get();
        if (const auto* paragraph = dynamic_cast<const NSTMLParagraph*>(item)) {
            std::string line;
            for (const auto& run : paragraph->runs)
                if (run.object == nullptr) line += SetupScriptUtf8(run.text);
            if (line.empty()) continue;
            if (!out.empty()) out += " | ";
            out += line;
        } else if (const auto* container = dynamic_cast<const NSTMLContainer*>(item)) {
            pending.push_back(&container->items);
            positions.push_back(0);
        }
    }
    return out;
}

// The top window: the last visible top-level window (modal boxes come last).
NControl* SetupScriptTopWindow() {
    NWindows* root = NWindows::Root();
    if (root == nullptr) return nullptr;
    for (int32_t i = root->topLevelWindows.Count() - 1; i >= 0; --i) {
        NControl* window = root->topLevelWindows[i];
        if (window->GetFlag(NControlFlag::Visible) && window->GetFlag(NControlFlag::WindowShown)) return window;
    }
    return nullptr;
}

// The visible control of that id below control (itself included), or null.
NControl* SetupScriptFind(NControl* control, const NString& id) {
    std::vector<NControl*> pending{control};
    while (!pending.empty()) {
        NControl* c = pending.back();
        pending.pop_back();
        if (!c->GetFlag(NControlFlag::Visible)) continue;
        if (c->GetId() == id && c->IsVisibleOnScreen()) return c;
        for (NControl* child : c->children) pending.push_back(child);
    }
    return nullptr;
}

std::string SetupScriptDescribe() {
    NControl* top = SetupScriptTopWindow();
    if (top == nullptr) return "no window";
    std::string what = "top window " + SetupScriptUtf8(top->GetId());
    if (auto* wizard = dynamic_cast<NSetupWindow*>(top); wizard != nullptr && wizard->currentPage != nullptr)
        what += ", page " + SetupScriptUtf8(wizard->currentPage->GetId());
    if (auto* box = dynamic_cast<NMessageDialogWindow*>(top); box != nullptr && box->infoControl != nullptr)
        what += ", box " + SetupScriptShown(box->infoControl->GetContent());
    return what;
}

NWindowSystem& SetupScriptSystem() { return *NWindows::Root()->WindowSystem(); }

void SetupScriptClickOn(NControl* control) {
    NSetupScriptPlatform::Click(SetupScriptSystem(), control->topWindow, control->windowX + control->width / 2,
                                control->windowY + control->height / 2);
}

// Runs the step when the program shows what it waits for; true when it is done.
bool SetupScriptTry(const SetupScriptStep& step) {
    SetupScriptState& state = SetupScript();
    NControl* top = SetupScriptTopWindow();
    if (top == nullptr) return false;
    const NString argument = SetupScriptText(step.argument);
    if (step.verb == "page") {
        auto* wizard = dynamic_cast<NSetupWindow*>(top);
        return wizard != nullptr && wizard->currentPage != nullptr && wizard->currentPage->GetId() == argument &&
               wizard->currentPage->IsVisibleOnScreen();
    }
    if (step.verb == "window") return top->GetId() == argument;
    if (step.verb == "watch") {
        state.watches.push_back({argument, SetupScriptText(step.rest)});
        return true;
    }
    if (step.verb == "shot") {
        // The window's lock is held from now until the picture is taken: a worker thread that shows its
        // progress in the window (the installation) waits at its next step, so the window stands still, while
        // this thread goes on painting it. The picture is taken once it had a moment to be drawn.
        if (state.shotWindow == nullptr) {
            state.shotWindow = top;
            state.shotHold = std::make_unique<NSynchronizationObjectHolder>(top->GetWindowLock(), 1);
            state.shotSince = SetupScriptClock::now();
        }
        if (SetupScriptClock::now() - state.shotSince < setupScriptSettle) return false;
        if (!NSetupScriptPlatform::Shot(SetupScriptSystem(), state.shotWindow, state.shotsFolder, argument))
            return false;
        state.shotHold.reset();
        state.shotWindow = nullptr;
        return true;
    }
    const bool settled = state.seen && SetupScriptClock::now() - state.seenSince >= setupScriptInputDelay;
    if (step.verb == "click") {
        if (!settled) return false;
        NControl* control = SetupScriptFind(top, argument);
        if (control == nullptr || !control->GetFlag(NControlFlag::Enabled)) return false;
        SetupScriptClickOn(control);
        return true;
    }
    if (step.verb == "type") {
        auto* edit = dynamic_cast<NEdit*>(SetupScriptFind(top, argument));
        if (!settled || edit == nullptr || !edit->GetFlag(NControlFlag::Enabled)) return false;
        NWindowSystem& system = SetupScriptSystem();
        SetupScriptClickOn(edit);
        NSetupScriptPlatform::Key(system, top, NKeyCode::End);
        for (int32_t i = 0; i < edit->GetText().Length(); ++i)
            NSetupScriptPlatform::Key(system, top, NKeyCode::Backspace);
        const NString text = SetupScriptText(step.rest);
        for (int32_t i = 0; i < text.Length(); ++i) NSetupScriptPlatform::Character(system, top, text.CharAt(i));
        return true;
    }
    if (step.verb == "box") {
        auto* box = dynamic_cast<NMessageDialogWindow*>(top);
        const int32_t index = std::atoi(step.argument.c_str());
        if (box == nullptr || index < 0 || index >= NMessageDialogWindow::MaxButtons || box->buttons[index] == nullptr)
            return false;
        if (!state.seen || SetupScriptClock::now() - state.seenSince < setupScriptSettle) return false;
        SetupScriptLog("box " + (box->infoControl != nullptr ? SetupScriptShown(box->infoControl->GetContent()) : ""));
        SetupScriptClickOn(box->buttons[index]);
        return true;
    }
    SetupScriptLog("unknown step: " + step.line);
    std::_Exit(3);
}

// Logs "watch BAR VALUE TEXT" for each watched bar whose value changed since the last tick.
void SetupScriptWatch() {
    SetupScriptState& state = SetupScript();
    NControl* top = SetupScriptTopWindow();
    // A picture being taken holds the window's lock: the texts are read once it is done.
    if (top == nullptr || state.shotWindow != nullptr) return;
    for (SetupScriptState::Watch& watch : state.watches) {
        auto* bar = dynamic_cast<NProgressBar*>(SetupScriptFind(top, watch.bar));
        if (bar == nullptr || bar->GetValue() == watch.last) continue;
        watch.last = bar->GetValue();
        std::string text;
        if (auto* label = dynamic_cast<NControlContent*>(SetupScriptFind(top, watch.text)))
            text = SetupScriptShown(label->GetContent());
        char value[32];
        std::snprintf(value, sizeof value, "%.0f", watch.last);
        SetupScriptLog("watch " + SetupScriptUtf8(watch.bar) + " " + value + " " + text);
    }
}

void SetupScriptTick() {
    SetupScriptState& state = SetupScript();
    SetupScriptWatch();
    // Steps that can be done at once follow each other in one tick: a picture of a page the program leaves
    // by itself (the installation's) is begun while the page is still shown.
    while (state.next < state.steps.size()) {
        const SetupScriptStep& step = state.steps[state.next];
        const auto now = SetupScriptClock::now();
        NControl* top = SetupScriptTopWindow();
        static NControl* lastTop = nullptr;
        if (top != lastTop) {
            lastTop = top;
            state.seen = false;
        }
        if (!state.seen && top != nullptr) {
            state.seen = true;
            state.seenSince = now;
        }
        if (!SetupScriptTry(step)) {
            if (now - state.stepStart > state.stepLimit) {
                SetupScriptLog("timeout " + step.line + ": " + SetupScriptDescribe());
                std::_Exit(3);
            }
            return;
        }
        if (step.verb != "box") SetupScriptLog(step.line);
        ++state.next;
        state.stepStart = now;
        if (state.next == state.steps.size()) SetupScriptLog("script done");
        // Input just sent has not arrived yet: what it changes is seen from the next tick on.
        if (step.verb == "click" || step.verb == "type" || step.verb == "box") return;
    }
}

void SetupScriptStartGui(NSetupApplication& application) {
    SetupScriptState& state = SetupScript();
    state.startGui(application);
    if (state.running || NWindows::Root() == nullptr) return;
    state.running = true;
    state.stepStart = SetupScriptClock::now();
    NSetupScriptPlatform::StartTicks(SetupScriptSystem(), &SetupScriptTick);
}

bool SetupScriptLoad(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    SetupScriptState& state = SetupScript();
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        SetupScriptStep step;
        step.line = line;
        const size_t verbEnd = line.find(' ');
        step.verb = line.substr(0, verbEnd);
        if (verbEnd != std::string::npos) {
            const size_t argumentEnd = line.find(' ', verbEnd + 1);
            step.argument = line.substr(
                verbEnd + 1, argumentEnd == std::string::npos ? std::string::npos : argumentEnd - verbEnd - 1);
            if (argumentEnd != std::string::npos) step.rest = line.substr(argumentEnd + 1);
        }
        state.steps.push_back(step);
    }
    return true;
}

// The public half of the tests' signing key (setup/update/NUpdateTestSupport.h): the test build checks
// what the end-to-end test's server signs, never the maker's own lists.
constexpr std::array<uint8_t, NSignedDigestList::PublicKeySize> setupScriptTestKey = {
    0x8b, 0x7a, 0xeb, 0xef, 0xda, 0x69, 0xfd, 0x92, 0x20, 0xb7, 0xad, 0x44, 0x38, 0x32, 0x74, 0x4f,
    0xdd, 0x9e, 0xd3, 0x44, 0x74, 0x66, 0x31, 0x5e, 0x94, 0xbc, 0xcf, 0x8e, 0x2a, 0x32, 0xb4, 0xd4};

// Installed before the program starts: the driver comes up with the program's GUI.
struct SetupScriptInstaller {
    SetupScriptInstaller() {
        NSignedDigestList::SetPublicKey(setupScriptTestKey);
        const char* script = std::getenv("QD_SETUP_SCRIPT");
        if (script == nullptr || *script == 0) return;
        SetupScriptState& state = SetupScript();
        if (const char* log = std::getenv("QD_SETUP_LOG")) state.logPath = log;
        if (const char* shots = std::getenv("QD_SETUP_SHOTS")) state.shotsFolder = SetupScriptText(shots);
        if (const char* limit = std::getenv("QD_SETUP_STEP_SECONDS"); limit != nullptr && std::atoi(limit) > 0)
            state.stepLimit = std::chrono::seconds(std::atoi(limit));
        if (!SetupScriptLoad(script)) {
            SetupScriptLog(std::string("cannot read the script ") + script);
            std::_Exit(3);
        }
        NSetupApplicationHooks& hooks = SetupApplicationHooks();
        state.startGui = hooks.startGui;
        hooks.startGui = &SetupScriptStartGui;
    }
} setupScriptInstaller;

}  // namespace
