#pragma once
// A walk through a program's windows the way a user goes through them, for tests: in every window reached,
// every shown control is handed the interactions its kind answers (clicks, the wheel, a drag, keys with the
// focus on it), sent through the off-screen window system at the control's place. After each one the walk
// looks for something a user sees: a window, menu or dialog opening (walked in turn, the first time it is
// met, then closed by its own close road), the window closing, its picture changing, or what the caller
// watches (the host told of a parameter change, the system asked to open a page). An interaction without
// any of these must stand in the table of inert ones with its reason; every other one is a fault, named by
// its window, control and interaction. A menu's entries are each chosen on a fresh opening of the menu; a
// window that an interaction closes is opened again by the same road to go on with the next interaction.
// Test code only; GUI thread. POSIX: the walk runs in a child process of its own (RunAsNewUserInChild).

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NColorBox.h"
#include "controls/content/NStatic.h"
#include "gui/content/NControlContent.h"
#include "controls/edit/NComboEdit.h"
#include "controls/edit/NEdit.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NStaticAxis.h"
#include "controls/lists/NItemText.h"
#include "controls/lists/NListBoxBase.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuBar.h"
#include "controls/meters/NBarMeter.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/tabs/NSelector.h"
#include "controls/views/NScroller.h"
#include "dialogs/NWindowMenu.h"
#include "controls/tabs/NTabSet.h"
#include "controls/trees/NTreeControlBase.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NProgressBar.h"
#include "controls/values/NSwitcher.h"
#include "controls/colors/NColorEditor.h"
#include "controls/edit/NKeyboardControl.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/control/NControl.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "streams/NStdFileStream.h"

extern char** environ;

namespace NUserWalk {

using NStringTestSupport::Utf8;

enum class Act { Click, DoubleClick, ShiftClick, RightClick, Wheel, Drag, Enter, Space, Arrows, Escape };

inline const char* ActName(Act act) {
    switch (act) {
    case Act::Click: return "click";
    case Act::DoubleClick: return "double click";
    case Act::ShiftClick: return "Shift+click";
    case Act::RightClick: return "right click";
    case Act::Wheel: return "wheel";
    case Act::Drag: return "drag";
    case Act::Enter: return "Enter";
    case Act::Space: return "Space";
    case Act::Arrows: return "arrows";
    case Act::Escape: return "Escape";
    }
    return "?";
}

// A kind of control: the first kind of the table whose test takes a control is its kind. Its interactions
// are tried in order; a kind that holds its parts itself (a list's rows, a graph's points) hides its
// children from the walk.
struct Kind {
    std::string name;
    std::function<bool(NControl*)> is;
    std::vector<Act> acts;
    bool walksChildren = true;
    // A kind that by its description answers no interaction: why (listed with the inert ones, nothing sent).
    std::string answersNothing;
    // Its caption's buttons are walked before its other parts: one of them switches those parts on.
    bool captionFirst = false;
};

template <class T>
std::function<bool(NControl*)> Is() {
    return [](NControl* c) { return dynamic_cast<T*>(c) != nullptr; };
}
// Exactly of class T (a plain panel, not one of the controls made from it).
template <class T>
std::function<bool(NControl*)> IsExactly() {
    return [](NControl* c) { return typeid(*c) == typeid(T); };
}

// The class library's kinds of control and the interactions each answers; a kind without interactions
// holds controls and is walked through. A program puts its own kinds ahead of these.
inline std::vector<Kind> StandardKinds() {
    const std::vector<Act> mouse{Act::Click, Act::DoubleClick, Act::RightClick, Act::Wheel, Act::Drag};
    return {
        {"check box", Is<NCheckBox>(), {Act::Click, Act::Enter}},
        // A switcher steps its value with the wheel and the arrows, and a click or Enter opens its menu.
        {"switcher", Is<NSwitcher>(), {Act::Click, Act::Wheel, Act::Arrows, Act::Enter}, false},
        // The right click puts back the default that the wheel moved the value from.
        {"value",
         Is<NControlValue>(),
         {Act::Wheel, Act::RightClick, Act::Arrows, Act::Drag, Act::Click, Act::DoubleClick, Act::ShiftClick},
         false},
        {"button", Is<NButton>(), {Act::Click, Act::Enter}},
        {"selector", Is<NSelector>(), {Act::Click, Act::Arrows}, false},
        {"tab set", Is<NTabSet>(), {Act::Click, Act::Arrows}},
        {"menu bar", Is<NMenuBar>(), {Act::Click, Act::Enter}, false},
        {"combo edit", Is<NComboEdit>(), {Act::Click, Act::Arrows, Act::Escape}, false},
        {"edit", Is<NEdit>(), {Act::Click, Act::DoubleClick, Act::Arrows, Act::Escape}, false},
        // A list's Enter and Space check the current row's box where its rows have boxes.
        {"list",
         Is<NListBoxBase>(),
         {Act::Click, Act::DoubleClick, Act::Wheel, Act::Arrows, Act::Enter, Act::Space},
         false},
        // A tree's Space checks the selected row's box, and where the row has none acts as Enter.
        {"tree", Is<NTreeControlBase>(), {Act::Click, Act::DoubleClick, Act::Arrows, Act::Enter, Act::Space}, false},
        {"scroll bar", Is<NScrollBar>(), {Act::Click, Act::Wheel, Act::Drag}, false},
        {"graph", Is<NGraphEditor>(), mouse, false},
        {"scroller", Is<NScroller>(), {Act::Wheel, Act::Drag, Act::Arrows}},
        {"meter", Is<NBarMeter>(), {}, false, "a meter shows the signal's level"},
        {"progress bar", Is<NProgressBar>(), {}, false, "a progress bar shows how far the work is"},
        {"axis", Is<NStaticAxis>(), {}, false, "the scale beside a meter or graph"},
        {"link",
         [](NControl* c) { return dynamic_cast<NStatic*>(c) != nullptr && c->GetFlag(NControlFlag::FirePressEvent); },
         {Act::Click},
         false},
        {"static text", Is<NStatic>(), {}, false, "a static text"},
        {"colour field", Is<NColorEditorField>(), {Act::Click, Act::Drag}, false},
        {"on-screen keyboard", Is<NKeyboardControl>(), {}},
        {"spacer", Is<NSpacer>(), {}, false, "an empty space of a layout"},
        // A panel whose caption holds its on switch (a toggle named for it) is walked caption first: until
        // then its controls are disabled.
        {"switched panel",
         [](NControl* c) {
             for (NCaptionButton* button : c->captionButtons) {
                 std::string id = Utf8(button->id);
                 std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return std::tolower(ch); });
                 if (button->IsToggle() && id.find("enabled") != std::string::npos) return true;
             }
             return false;
         },
         {},
         true,
         "",
         true},
        {"panel", Is<NPanel>(), {}},
        {"colour box", Is<NColorBox>(), {}},
        {"control holder", IsExactly<NControl>(), {}},
    };
}

// An interaction that shows nothing, and why: kind and act as named in the table; where window and control
// are not empty, the window's key and the control's id path must contain them.
struct Inert {
    std::string kind;
    Act act;
    std::string reason;
    std::string window;
    std::string control;
};

// A step of a road into a window: a menu's row to choose, or the control and act to go on from.
struct Step {
    bool row = true;
    int32_t index = 0;
    // Of a row: 0 when a click chooses it, else the key that does (the arrows making it current first).
    int32_t act = 0;
    std::string name;
    int32_t ordinal = 0;
    // The key of the window the step goes on in: another window opened first (a box the end of a work
    // showed) is not it, though the window may open again under another caption.
    std::string window;
};

// One interaction walked: where, what, and what was seen (empty: nothing) or the inert reason.
struct Row {
    std::string window, control, kind, act, effect, inert;
    // The interaction it stands for: its window's key, the control's id without the number its window counts
    // on, and the act (a menu entry's path); every interaction due has a row.
    std::string slot;
};

class Walker {
public:
    Walker(NWindowSystemOffscreen& system, std::vector<Kind> kinds, std::vector<Inert> inert)
        : system_(system), kinds_(std::move(kinds)), inert_(std::move(inert)) {
        system_.SetIdleHandler([this] { OnIdle(); });
    }
    ~Walker() { system_.SetIdleHandler(nullptr); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // What the caller watches besides the windows: a text naming what changed since the last call, or empty.
    std::function<std::string()> watch;
    // Windows that show one of several pages (a wizard): their controls are walked on every page.
    std::function<bool(NControl*)> hasPages;
    // Windows busy with work one of their controls started on a thread of its own (an installation, a
    // removal): while busy they refuse their close road, and they move on by themselves when the work ends.
    std::function<bool(NControl*)> busy;
    // How far a work got when the next interaction comes is the threads' timing, not the user's road: after an
    // interaction that started one, the walk waits for its end (the page or box it shows) before it goes on.
    // Windows whose work the caller holds back until the walk waits for it (a download from a server of the
    // walk's own) are the exception: their controls are walked while the work runs, then the walk waits.
    std::function<bool(NControl*)> holdsWork;
    // Told true when the walk starts waiting for a busy window's work, false when it stops.
    std::function<void(bool waiting)> waiting;
    // Interactions a user could not take back within the walk (ending the program, say): never tried, listed.
    std::function<std::string(NControl* window, NControl* control, Act act)> skip;
    // Puts in place what an interaction acts on, before every sending of it (a folder of the walk's own
    // selected for a button that renames or deletes the selected folder).
    std::function<void(NControl* window, NControl* control, Act act)> arrange;
    // Controls walked after the others of their window (its closing buttons aside): ones that would hide the
    // effect of a control after them in the window's order (a type that shows none of what a button clears).
    std::function<bool(NControl* window, NControl* control)> walkLast;
    // Controls walked after even the closing buttons: one whose work leaves the window to open no more (a
    // removal of what it shows), so that the others are walked while it still opens.
    std::function<bool(NControl* window, NControl* control)> walkAtEnd;
    // Where a user points for the act, when not at the control's centre (the line a drag takes hold of): true
    // when point (of the window) was set.
    std::function<bool(NControl* window, NControl* control, Act act, NVector2DT<int>& point)> aim;
    // The program's own timer a user's moment later gives (a plug-in editor's tick, at which it shows what an
    // interaction left for it): given once after an interaction that showed nothing at once, before the window
    // is looked at again. The tick may rebuild a window's contents: the walk finds its control again by name.
    std::function<void()> tick;
    // Menu entries chosen after the others of their menu, by the number given (0: in their place): ones whose
    // command rebuilds the window the menu was opened from, the one that rebuilds it as it was last.
    std::function<int32_t(const std::string& menuKey, const std::string& row)> rowOrder;

    // Walks a window that is open already (the one the program showed first); it stays open.
    void WalkOpenWindow(NControl* window) {
        open_.push_back(window);
        const std::string key = WindowKey(window);
        walked_.insert(key);
        reached_.push_back(key);
        // The window the program showed first stays until its program closes it: an interaction that closes
        // it (or hides it behind another window's opening) is a fault.
        if (!WalkControls(window, key)) Fail(key + ": " + resume_.first + " closed it");
        open_.pop_back();
    }
    // Runs open, which shows a window modally as the program does, and walks the window from its loop; a
    // window that one of its own controls closed is opened again by open to go on.
    // approach: the road a user takes in that window, every time it opens, to the part of it still to walk (a
    // wizard's later pages by its Next button); the window is walked from there although walked before.
    void WalkModal(const std::function<void()>& open, std::function<void(NControl*)> approach = {}) {
        approach_ = std::move(approach);
        std::vector<Step> steps;
        for (int32_t again = 0; again < 200; ++again) {
            pending_.assign(steps.begin(), steps.end());
            opened_.clear();
            KeepResume();
            known_.push_back(ShownWindows());
            open();
            Drain();
            known_.pop_back();
            CheckLeftovers();
            // A window that did not open again to go on (a box shown only for one way of the option the
            // interaction turns) goes on when it opens next.
            if (!pending_.empty() && !pending_.front().row && !pending_.front().window.empty())
                kept_[pending_.front().window] = {pending_.front().name, pending_.front()};
            pending_.clear();
            if (!hasResume_) break;
            hasResume_ = false;
            Step resume = resume_.second;
            resume.name = resume_.first;
            resume.window = resumeKey_;
            steps = {resume};
        }
        approach_ = nullptr;
    }

    // The pop-up menus the walk works row by row: the menu over menu items and the combo edit's drop-down
    // over its own rows. Calls f with the menu; whether the window is one.
    template <class F>
    static bool VisitMenu(NControl* window, F&& f) {
        if (auto* menu = dynamic_cast<NMenuItem::Menu*>(window)) {
            f(menu);
            return true;
        }
        if (auto* menu = dynamic_cast<NComboEdit::Menu*>(window)) {
            f(menu);
            return true;
        }
        return false;
    }
    static bool IsMenu(NControl* window) {
        return VisitMenu(window, [](auto*) {});
    }

    // Closes an open window by its own close road (a menu: Escape; any other: the system's close command)
    // and checks that nothing of it is left: no shown window, no capture, no timer of its controls.
    bool CloseAndCheck(NControl* window, const std::string& key) {
        Leftover leftover{window, key, {}};
        Collect(window, leftover.controls);
        // A menu's road is Escape; another window's its own close button (in its caption, else its Close or
        // Cancel button), else Escape where the window closes on it, else the system's close command.
        if (IsMenu(window)) {
            NGuiTestSupport::Key(system_, window, NKeyCode::Escape);
        } else if (NControl* close = CloseButton(window)) {
            const NVector2DT<int> point = HitPoint(window, close, false);
            NGuiTestSupport::Mouse(system_, window, NSystemEvent::MouseMove, point.x, point.y);
            NGuiTestSupport::Click(system_, window, point.x, point.y);
        } else if (window->GetFlag(NControlFlag::CloseOnEscape)) {
            system_.InjectFocus(window);
            NGuiTestSupport::Key(system_, window, NKeyCode::Escape);
        } else {
            system_.InjectClose(window);
        }
        Drain();
        ++closed_;
        if (window->GetFlag(NControlFlag::ShownModally) && IsTopLevel(window) && NativelyVisible(window)) {
            // A modal window goes once its loop, which runs this walk, gets back control: checked then. Its
            // loop may have been asked to end already (Cancel sets the result at once), and until the loop
            // returns the window is still shown, its focused edit's caret still blinking.
            leftovers_.push_back(std::move(leftover));
            return true;
        }
        return CheckGone(leftover);
    }
    // The modal windows closed from their own loops, checked now that the loops ended.
    void CheckLeftovers() {
        std::vector<Leftover> due;
        for (auto it = leftovers_.begin(); it != leftovers_.end();)
            if (!IsOpenKnown(it->window)) {
                due.push_back(std::move(*it));
                it = leftovers_.erase(it);
            } else {
                ++it;
            }
        for (const Leftover& leftover : due) CheckGone(leftover);
    }

    // ---- Results --------------------------------------------------------------------------------------

    // The windows that never opened again to go on after the control that closed them (a box whose button also
    // closed the window it was opened from, one the end of a work showed once): the control's interactions left
    // are listed with the inert table's reason, else each is a fault, and so is every control of the window the
    // walk never reached; nothing is dropped.
    void Finish() {
        for (const auto& [key, resume] : kept_) {
            Gone(resume.first, resume.second.act, "it closed the window, which never opened again");
            const std::set<std::string>& done = done_[key];
            for (const std::string& id : shownIds_[key])
                if (std::none_of(done.begin(), done.end(), [&](const std::string& d) { return Twin(d) == Twin(id); }))
                    Fail(key + ": " + id + " is never reached: " + resume.first +
                         " closed the window, which never opened again");
        }
        kept_.clear();
        // And every interaction of a control walked that no row lists (its window closed and never opened
        // again to go on with it).
        for (const auto& walked : walkedAs_) Gone(walked.first, 0, "its window never opened again to go on with it");
        // Every interaction due (each of every control reached, each entry of every menu opened) has a row:
        // the interactions due are the effects, the inert and the faults, none dropped.
        for (const std::string& slot : due_)
            if (listed_.count(slot) == 0) Fail(slot + ": due, and no row lists it");
        for (const Row& row : rows_)
            if (due_.count(row.slot) == 0) Fail(row.slot + ": listed, and not due");
        if (const Ledger l = Account(); !l.AddsUp())
            Fail("the interactions due (" + std::to_string(l.due) + ") are not the effects, inert and faults listed (" +
                 std::to_string(l.effects + l.inert + l.nothing) + ")");
    }
    const std::vector<std::string>& Failures() const noexcept { return failures_; }
    const std::vector<Row>& Rows() const noexcept { return rows_; }
    std::set<std::string> Windows() const { return walked_; }
    int32_t ControlCount() const noexcept { return int32_t(controls_.size()); }
    int32_t Count(bool inert) const {
        int32_t n = 0;
        for (const Row& row : rows_) n += (inert ? !row.inert.empty() : !row.effect.empty()) ? 1 : 0;
        return n;
    }
    int32_t Closed() const noexcept { return closed_; }
    // The interactions due, each by its last row: effects, inert and shown nothing (each a fault too), and the
    // rows of interactions walked again (a window's control walked anew when it shows on another road).
    struct Ledger {
        int32_t due = 0, effects = 0, inert = 0, nothing = 0, again = 0;
        bool AddsUp() const { return due == effects + inert + nothing; }
    };
    Ledger Account() const {
        std::map<std::string, const Row*> last;
        for (const Row& row : rows_) last[row.slot] = &row;
        Ledger ledger;
        ledger.due = int32_t(due_.size());
        ledger.again = int32_t(rows_.size() - last.size());
        for (const auto& [slot, row] : last) {
            if (due_.count(slot) == 0) continue;
            ++(!row->effect.empty() ? ledger.effects : !row->inert.empty() ? ledger.inert : ledger.nothing);
        }
        return ledger;
    }
    std::string Summary() const {
        return std::to_string(walked_.size()) + " windows, " + std::to_string(controls_.size()) + " controls, " +
               std::to_string(rows_.size()) + " interactions, " + std::to_string(Count(false)) + " effects seen, " +
               std::to_string(Count(true)) + " inert, " + std::to_string(failures_.size()) + " faults";
    }
    // The table of what the walk reached, one interaction a line (tab-separated), windows first.
    void WriteTable(const std::string& path, const std::vector<std::string>& unreached) const {
        const Ledger l = Account();
        std::string text = "# " + Summary() + "\n# interactions due " + std::to_string(l.due) + " = effects " +
                           std::to_string(l.effects) + " + inert " + std::to_string(l.inert) + " + shown nothing " +
                           std::to_string(l.nothing) + (l.AddsUp() ? "" : ": DOES NOT ADD UP") + " (" +
                           std::to_string(l.again) + " rows more: interactions walked again)\n# windows reached\n";
        for (const std::string& w : walked_) text += "window\t" + w + "\n";
        text += "# windows no road reached, and why\n";
        for (const std::string& w : unreached) text += "unreached\t" + w + "\n";
        text += "# window\tcontrol\tkind\tinteraction\teffect or inert reason\n";
        for (const Row& r : rows_)
            text += r.window + "\t" + r.control + "\t" + r.kind + "\t" + r.act + "\t" +
                    (r.effect.empty() ? (r.inert.empty() ? "NOTHING" : "inert: " + r.inert) : r.effect) + "\n";
        text += "# faults\n";
        for (const std::string& f : failures_) text += "fault\t" + f + "\n";
        NStdFileStream file(NString(path.c_str()), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        file.Write(text.data(), int32_t(text.size()));
    }

    void Drain() {
        for (int32_t round = 0; round < 4; ++round) {
            NGuiTestSupport::Drain(system_);
            ExecuteQueuedEvents(GetGlobalEventProcessor());
        }
        NGuiTestSupport::Drain(system_);
    }

private:
    struct Leftover {
        NControl* window;
        std::string key;
        std::vector<NControl*> controls;
    };
    bool CheckGone(const Leftover& leftover) {
        bool clean = true;
        if (Shown(leftover.window)) {
            Fail(leftover.key + ": its close road leaves it open");
            system_.EndModal(leftover.window, 2);
            Drain();
            clean = false;
        }
        if (system_.GetCaptureWindow() == leftover.window) {
            Fail(leftover.key + ": keeps the mouse capture after closing");
            clean = false;
        }
        // A window deleted took its controls' timers with it, and their addresses may belong to others by now:
        // only a window that still exists, hidden, can leave a timer behind.
        if (IsTopLevel(leftover.window))
            for (NControl* control : leftover.controls)
                if (system_.GetTimerInterval(control) > 0) {
                    Fail(leftover.key + ": a timer of " + Utf8(control->GetId()) + " runs on after closing");
                    clean = false;
                    break;
                }
        return clean;
    }

    static bool IsTopLevel(NControl* window) {
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (w == window) return true;
        return false;
    }
    bool NativelyVisible(NControl* window) {
        bool visible = false;
        system_.IsVisible(window, visible);
        return visible;
    }
    bool Shown(NControl* window) {
        if (!IsTopLevel(window)) return false;
        // A modal window whose loop was asked to end goes as soon as the loop gets back control (its result may
        // be 0 again: a box it owned that closed meanwhile gave it back 0).
        if (window->GetFlag(NControlFlag::ShownModally) &&
            (window->modalResult != 0 || system_.IsModalEndRequested(window)))
            return false;
        bool visible = false;
        system_.IsVisible(window, visible);
        return visible;
    }
    std::vector<NControl*> ShownWindows() {
        std::vector<NControl*> shown;
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (Shown(w)) shown.push_back(w);
        return shown;
    }
    bool IsOpenKnown(NControl* window) const { return std::find(open_.begin(), open_.end(), window) != open_.end(); }

public:
    static std::string ClassName(NControl* c) {
        int status = 0;
        char* plain = abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && plain != nullptr ? plain : typeid(*c).name();
        std::free(plain);
        return name;
    }

private:
    // The window's page: which of its own parts show (a wizard shows one page of several). A control is walked
    // on every page it shows on.
    std::string PageOf(NControl* window) const {
        if (!hasPages || !hasPages(window)) return std::string();
        std::string page = "@";
        for (NControl* child : window->children)
            if (ShownControl(child)) page += Utf8(child->GetId()) + ",";
        return page;
    }
    static NControl* CloseButton(NControl* c) {
        for (NControl* child : c->children) {
            if (dynamic_cast<NButton*>(child) != nullptr && ShownControl(child) && Utf8(child->GetId()).size() >= 19 &&
                Utf8(child->GetId()).compare(Utf8(child->GetId()).size() - 19, 19, "_CaptionPanel_Close") == 0)
                return child;
            if (NControl* found = CloseButton(child)) return found;
        }
        return nullptr;
    }
    // A window's id, unless it is a number the library counted out for it (a message box's).
    static std::string ShownId(NControl* window) {
        const std::string id = Utf8(window->GetId());
        return id.find_first_not_of("0123456789") == std::string::npos ? std::string() : " '" + id + "'";
    }
    // Windows of one kind: the same class and id but for its digits (the colour editors of the four main
    // colours), or the same class and title.
    std::string KindKey(NControl* window) {
        if (ShownId(window).empty()) return WindowKey(window);
        std::string id = Utf8(window->GetId());
        id.erase(std::remove_if(id.begin(), id.end(), [](char ch) { return ch >= '0' && ch <= '9'; }), id.end());
        return ClassName(window) + " '" + id + "'";
    }
    // A box (its id a counted number) is known by the start of its text too: the wizard's Exit question and
    // the directory dialog's Delete question share their class and title.
    std::string WindowKey(NControl* window) {
        std::string menuKey;
        if (!opener_.empty() && VisitMenu(window, [&](auto* menu) {
                menuKey =
                    "menu of " + opener_ + (menu->parentMenu != nullptr ? " > sub-menu " + Utf8(menu->GetId()) : "");
            }))
            return menuKey;
        std::string title = Utf8(system_.GetTitle(window));
        if (title.empty()) title = Utf8(window->GetCaption());
        std::string key = ClassName(window) + ShownId(window) + (title.empty() ? "" : " \"" + title + "\"");
        if (ShownId(window).empty())
            for (NControl* child : window->children)
                if (auto* info = dynamic_cast<NControlContent*>(child);
                    info != nullptr && child->GetId() == NString("Info")) {
                    std::string text = Utf8(info->GetContent()->GetText());
                    if (text.size() > 40) text = text.substr(0, 40);
                    std::replace_if(
                        text.begin(), text.end(), [](char ch) { return ch >= 0 && ch < ' '; }, ' ');
                    if (!text.empty()) key += " (" + text + ")";
                    break;
                }
        return key;
    }
    static std::string ControlName(NControl* c) {
        std::string caption = Utf8(c->GetCaption());
        if (caption.size() > 40) caption = caption.substr(0, 40);
        return Utf8(c->GetIdPath(200)) + (caption.empty() ? "" : " \"" + caption + "\"");
    }
    const Kind* KindOf(NControl* c) const {
        for (const Kind& kind : kinds_)
            if (kind.is(c)) return &kind;
        return nullptr;
    }
    static bool ShownControl(NControl* c) {
        return c->GetFlag(NControlFlag::Visible) && !c->GetFlag(NControlFlag::Collapsed) && c->width > 2 &&
               c->height > 2;
    }
    // The window's shown controls in tree order, without the parts of kinds that hold them.
    void Collect(NControl* c, std::vector<NControl*>& out) const {
        const Kind* own = KindOf(c);
        const bool captionFirst = own != nullptr && own->captionFirst;
        for (int32_t pass = captionFirst ? 0 : 1; pass < 2; ++pass)
            for (NControl* child : c->children) {
                if (!ShownControl(child)) continue;
                if (captionFirst && (child->GetId() == NString("CaptionPanel")) != (pass == 0)) continue;
                out.push_back(child);
                const Kind* kind = KindOf(child);
                if (kind == nullptr || kind->walksChildren) Collect(child, out);
            }
    }
    void Fail(const std::string& text) { failures_.push_back(text); }
    // An interaction due in the window of key; one of the same place due elsewhere and not yet listed moves.
    void Due(const std::string& key, const std::string& slot) {
        const std::string place = Place(key) + slot.substr(key.size());
        std::set<std::string>& same = dueByPlace_[place];
        for (auto it = same.begin(); it != same.end();)
            if (*it != slot && listed_.count(*it) == 0) {
                due_.erase(*it);
                it = same.erase(it);
            } else {
                ++it;
            }
        same.insert(slot);
        due_.insert(slot);
    }
    void Push(Row row) {
        listed_.insert(row.slot);
        rows_.push_back(std::move(row));
    }

    // The state a user sees, before and after an interaction.
    struct Seen {
        uint64_t picture = 0;
        std::vector<NControl*> shown;
        uint64_t behind = 0;  // the window a pop-up window of controls was opened from
    };
    // A window's picture by a digest of its pixels and size: two pictures of one window differ where their
    // digests do (a copy of every picture, twice an interaction, was most of the walk's memory traffic).
    uint64_t Picture(NControl* window) {
        // Four lanes, each over every fourth pair of pixels, so that one lane's sum need not wait for another's
        // (the walk looks at a window twice an interaction).
        uint64_t lanes[4] = {1469598103934665603ull, 1099511628211ull, 14695981039346656037ull, 1ull};
        const auto mix = [](uint64_t& digest, uint64_t word) {
            digest = (digest ^ word) * 1099511628211ull;
            digest ^= digest >> 29;
        };
        if (NBitmap* buffer = system_.GetBackBuffer(window); buffer != nullptr && buffer->Pixels() != nullptr) {
            const size_t count = size_t(buffer->Size().x) * size_t(buffer->Size().y);
            mix(lanes[0], uint64_t(buffer->Size().x) << 32 | uint32_t(buffer->Size().y));
            static_assert(sizeof(NColor) == 4, "a pixel is four bytes");
            const auto* pixels = reinterpret_cast<const uint32_t*>(buffer->Pixels());
            const auto pair = [&](size_t i) { return uint64_t(pixels[i]) << 32 | pixels[i + 1]; };
            size_t i = 0;
            for (; i + 7 < count; i += 8) {
                mix(lanes[0], pair(i));
                mix(lanes[1], pair(i + 2));
                mix(lanes[2], pair(i + 4));
                mix(lanes[3], pair(i + 6));
            }
            for (; i < count; ++i) mix(lanes[1], pixels[i]);
        }
        uint64_t digest = lanes[0];
        for (int32_t lane = 1; lane < 4; ++lane) mix(digest, lanes[lane]);
        return digest;
    }
    // A pop-up window of controls (a graph's point menu) edits what the window it was opened from shows,
    // which stays in sight around it.
    NControl* Behind(NControl* window) {
        if (dynamic_cast<NWindowMenu*>(window) == nullptr) return nullptr;
        const auto it = std::find(open_.begin(), open_.end(), window);
        return it == open_.begin() || it == open_.end() || !Shown(*(it - 1)) ? nullptr : *(it - 1);
    }
    Seen Look(NControl* window) {
        Seen seen;
        seen.picture = Picture(window);
        seen.shown = ShownWindows();
        if (NControl* behind = Behind(window)) seen.behind = Picture(behind);
        return seen;
    }

    // A second way of the same interaction, tried when the first showed nothing: the other direction of the
    // wheel, a drag or the arrows (a value at its end moves only one way), a click off the centre.
    static bool HasOtherWay(Act act) {
        return act == Act::Click || act == Act::Wheel || act == Act::Drag || act == Act::Arrows;
    }

public:
    // A point of the control where no child of it lies (the centre, else the first of a grid over it),
    // so that the interaction reaches the control itself. The second way of a click moves off that point.
    static NVector2DT<int> HitPoint(NControl* window, NControl* c, bool otherWay) {
        const int32_t cx = c->windowX + c->width / 2, cy = c->windowY + c->height / 2;
        for (int32_t row = 0; row < 7; ++row)
            for (int32_t column = 0; column < 7; ++column) {
                const int32_t x = row == 0 && column == 0 ? cx : c->windowX + (2 * column + 1) * c->width / 14;
                const int32_t y = row == 0 && column == 0 ? cy : c->windowY + (2 * row + 1) * c->height / 14;
                if (window->ControlAtPoint(x, y) == c)
                    return otherWay ? NVector2DT<int>{std::max(c->windowX + 1, x - c->width / 4), y}
                                    : NVector2DT<int>{x, y};
            }
        return otherWay ? NVector2DT<int>{c->windowX + c->width / 5, cy} : NVector2DT<int>{cx, cy};
    }

private:
    void Send(NControl* window, NControl* c, Act act, bool otherWay = false) {
        NVector2DT<int> point = HitPoint(window, c, otherWay && act == Act::Click);
        // A value is dragged by its dial, the square at its left (a press on its text types the value).
        if (act == Act::Drag && dynamic_cast<NControlValue*>(c) != nullptr)
            point = {c->windowX + std::min(c->width, c->height) / 2, c->windowY + c->height / 2};
        if (aim) aim(window, c, act, point);
        const int32_t x = point.x, y = point.y;
        const int32_t sign = otherWay ? -1 : 1;
        using NGuiTestSupport::Mouse;
        switch (act) {
        case Act::Click: NGuiTestSupport::Click(system_, window, x, y); break;
        case Act::DoubleClick: NGuiTestSupport::DoubleClick(system_, window, x, y); break;
        case Act::ShiftClick:
            Mouse(system_, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton | NSystemEvent::Shift);
            Mouse(system_, window, NSystemEvent::LeftUp, x, y, NSystemEvent::Shift);
            break;
        case Act::RightClick:
            Mouse(system_, window, NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
            Mouse(system_, window, NSystemEvent::RightUp, x, y);
            break;
        case Act::Wheel: Mouse(system_, window, NSystemEvent::Wheel, x, y, 0, 120 * sign); break;
        case Act::Drag:
            // The button is held while the pointer moves, as the system reports it.
            system_.SetInputState(NSystemEvent::LeftButton);
            Mouse(system_, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
            for (int32_t step = 1; step <= 3; ++step)
                Mouse(system_, window, NSystemEvent::MouseMove, x + step * sign, y - 4 * step * sign,
                      NSystemEvent::LeftButton);
            Drain();
            system_.SetInputState(0);
            Mouse(system_, window, NSystemEvent::LeftUp, x + 3 * sign, y - 12 * sign);
            break;
        case Act::Enter: NGuiTestSupport::Key(system_, window, NKeyCode::Enter); break;
        case Act::Space: NGuiTestSupport::Key(system_, window, NKeyCode::Space); break;
        case Act::Arrows: NGuiTestSupport::Key(system_, window, otherWay ? NKeyCode::Down : NKeyCode::Up); break;
        case Act::Escape: NGuiTestSupport::Key(system_, window, NKeyCode::Escape); break;
        }
    }
    static bool IsKey(Act act) { return act >= Act::Enter; }

    // Moves the pointer over the control, where its interaction is sent.
    void PointAt(NControl* window, NControl* c, Act act) {
        NVector2DT<int> point = HitPoint(window, c, false);
        if (aim) aim(window, c, act, point);
        NGuiTestSupport::Mouse(system_, window, NSystemEvent::MouseMove, point.x, point.y);
    }

    // Brings the pointer over the control and, for a key, the focus onto it, so that neither the hover look
    // nor the focus frame counts as the interaction's effect.
    void Prepare(NControl* window, NControl* c, Act act) {
        if (arrange) {
            arrange(window, c, act);
            Drain();
        }
        PointAt(window, c, act);
        // The focus too, for the mouse as well: a press moves it, and its frame is no effect of the press.
        system_.InjectFocus(window);
        if (c->CanTakeFocus()) c->SetFocus();
        Drain();
    }

    // ---- The walk ---------------------------------------------------------------------------------------

    // Walks the window's shown controls that were not walked yet, looking again after every interaction, so
    // that what an interaction shows (a wizard's next page, another band's panel) is walked too; a control is
    // known by its name and how many of that name come before it. fromId and fromAct: the control, and its
    // interaction, to go on with first (the one after that which closed the window). True when the window is
    // still open afterwards; false when an interaction closed it (resume_ tells where to go on).
    bool WalkControls(NControl* window, const std::string& key, const std::string& fromId = std::string(),
                      int32_t fromAct = 0) {
        std::set<std::string>& done = done_[key];
        bool first = !fromId.empty();
        // A window opened again after one of its controls closed it may show controls of a kind it did not show
        // before (its digits aside: a message box counts its ids on, a colour list grows), made only when it
        // opens in the state that control left (a button shown only with an option on): they are walked first,
        // before the control's next interaction changes that state again.
        const std::set<std::string> shownBefore = lastShown_[key];
        for (int32_t guard = 0; guard < 10000; ++guard) {
            std::vector<NControl*> controls;
            Collect(window, controls);
            // A button that ends the window with a result of its own (clear every point, insert one) leaves it
            // to open again in another state, without some of its controls: such buttons come after the rest.
            // Of the standard ends, Cancel and No come before OK and Yes: they close this window alone, where
            // OK or Yes may close the one it was opened from too (the step sequencer's OK, which replaces the
            // menu's points; a question's Yes to exit), which then opens it again only once more.
            const auto closing = [&](NControl* k) {
                if (walkAtEnd && walkAtEnd(window, k)) return 5;
                auto* button = dynamic_cast<NButton*>(k);
                if (button == nullptr || button->modalValue == NModalValue::None)
                    return walkLast && walkLast(window, k) ? 1 : 0;
                if (button->modalValue == NModalValue::Cancel || button->modalValue == NModalValue::No) return 2;
                return static_cast<int32_t>(button->modalValue) < NModalValueCount ? 3 : 4;
            };
            std::stable_sort(controls.begin(), controls.end(),
                             [&](NControl* a, NControl* b) { return closing(a) < closing(b); });
            NControl* c = nullptr;
            std::string id;
            std::map<std::string, int32_t> seen;
            const std::string page = PageOf(window);
            std::map<std::string, int32_t>& later = later_[key];
            int32_t laterAct = -1;
            std::set<std::string>& shown = lastShown_[key];
            shown.clear();
            for (NControl* k : controls) shown.insert(Unnumbered(k) + page);
            std::set<std::string>& shownIds = shownIds_[key];
            shownIds.clear();
            for (NControl* k : controls) {
                const std::string n = ControlName(k);
                shownIds.insert(n + "#" + std::to_string(seen[n]++) + page);
            }
            seen.clear();
            bool fresh = false;
            for (NControl* k : controls) {
                const std::string n = ControlName(k);
                const std::string kid = n + "#" + std::to_string(seen[n]++) + page;
                if (first && done.count(kid) == 0 && shownBefore.count(Unnumbered(k) + page) == 0 &&
                    !shownBefore.empty()) {
                    c = k;
                    id = kid;
                    fresh = true;
                    break;
                }
            }
            if (fresh) {
                // Should the new control close the window too, the interactions left of the one that closed it
                // before are not lost: the walk goes on with them after the new control's.
                if (!fromId.empty()) later[fromId] = fromAct;
                done.insert(id);
                if (!WalkControl(window, key, c, id, 0)) return false;
                continue;
            }
            seen.clear();
            for (NControl* k : controls) {
                const std::string n = ControlName(k);
                const std::string kid = n + "#" + std::to_string(seen[n]++) + page;
                if (within_ != nullptr && !Within(k, within_)) continue;
                if (first ? kid == fromId : done.count(kid) == 0 || later.count(kid) != 0) {
                    c = k;
                    id = kid;
                    if (first) later.erase(kid);
                    if (!first && later.count(kid) != 0) {
                        laterAct = later[kid];
                        later.erase(kid);
                    }
                    break;
                }
            }
            const int32_t startAct = first ? fromAct : laterAct >= 0 ? laterAct : 0;
            if (first && c == nullptr) {
                first = false;
                // One shown again under another number (a message box counts its ids on) or on another page
                // (a wizard's Exit) goes on there with the interactions it has left.
                NControl* match = nullptr;
                std::string matchId;
                const std::string wanted = Renumbered(fromId.substr(0, fromId.find('#')));
                seen.clear();
                for (NControl* k : controls) {
                    const std::string n = ControlName(k);
                    const std::string kid = n + "#" + std::to_string(seen[n]++) + page;
                    if (match == nullptr && Renumbered(n) == wanted) {
                        match = k;
                        matchId = kid;
                    }
                }
                if (match != nullptr) {
                    done.insert(matchId);
                    later.erase(matchId);
                    // From its next interaction on, past the check that hands a numbered twin's interactions
                    // to the first only: this is the same control.
                    if (!WalkControl(window, key, match, matchId, std::max(fromAct, 1))) return false;
                    continue;
                }
                Gone(fromId, fromAct);
                continue;
            }
            first = false;
            if (c == nullptr) {
                // Walked through while its work still runs: what the window shows when the work ends (the
                // wizard's next page, a completion box) is walked then, and only then is it closed.
                if (busy && Shown(window) && busy(window)) {
                    if (!WaitWhileBusy(window)) {
                        Fail(key + ": the work it started never ends");
                        return true;
                    }
                    if (!Shown(window)) {
                        // The end of the work closed the window (a completion box, then result 1): it is opened
                        // again to go on after the interaction that started the work.
                        if (const auto last = lastWalked_.find(key); last != lastWalked_.end())
                            Resume(key, {last->second.first, Step{false, 0, last->second.second + 1}});
                        return false;
                    }
                    continue;
                }
                break;
            }
            done.insert(id);
            if (!WalkControl(window, key, c, id, startAct)) return false;
        }
        return true;
    }

    // Handles the window's messages until its work has ended or it is gone; false when it was still busy after a
    // minute, a bound against a hang only.
    bool WaitWhileBusy(NControl* window) {
        if (waiting) waiting(true);
        bool ended = false;
        for (int32_t round = 0; round < 60000 && !ended; ++round) {
            // Looked at before the messages are handled, so that the end of the work is handled too.
            ended = !(Shown(window) && busy(window));
            Drain();
            if (!ended) usleep(1000);
        }
        if (waiting) waiting(false);
        return ended;
    }

    static std::string Digitless(std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }),
                   text.end());
        return text;
    }
    // A name without the number its window counts on (a box's "17_Button1" and "19_Button1" alike), keeping
    // the control's own (its Button0 and Button1 differ).
    static std::string Renumbered(const std::string& name) {
        const size_t last = name.rfind('_');
        return last == std::string::npos ? name : Digitless(name.substr(0, last)) + name.substr(last);
    }
    // Keys of one window: the same, or, for a window of an id of its own, the same but for its caption (the
    // envelope menu's names the points it edits). A box's key is its text's too.
    static std::string Place(const std::string& key) {
        const std::string place = key.substr(0, key.find(" \""));
        return place.find('\'') != std::string::npos ? place : key;
    }
    static bool SamePlace(const std::string& a, const std::string& b) { return Place(a) == Place(b); }
    // A control's id in a window (name, ordinal, page) without the number its window counts on.
    static std::string Twin(const std::string& id) {
        const size_t mark = id.find('#');
        return Renumbered(id.substr(0, mark)) + (mark == std::string::npos ? "" : id.substr(mark));
    }
    static std::string Unnumbered(NControl* c) { return Digitless(Utf8(c->GetIdPath(200))); }

    // The interactions of one control from act from on; false when one of them closed the window.
    bool WalkControl(NControl* window, const std::string& key, NControl* c, const std::string& id, int32_t from) {
        const std::string page = PageOf(window);
        const Kind* kind = KindOf(c);
        const std::string name = ControlName(c);
        // Controls of parts that differ only by a number (band 2's panel and band 1's, the menus of the four
        // multiparameter buttons) are handed their interactions once, on the first; the others are listed as
        // walked with it. The control's own id keeps its number: caption buttons 0 to 7 differ.
        const std::string pattern = Renumbered(Utf8(c->GetIdPath(200)));
        const std::string slot = key + "/" + Twin(id) + "/";
        if (from == 0 && kind != nullptr && !kind->acts.empty()) {
            const auto [first, isNew] = patterns_.insert({key + page + "/" + pattern, name});
            if (!isNew) {
                controls_.insert(key + "/" + id);
                // Listed once, though shown again under another number.
                if (due_.insert(slot + "-").second)
                    Push(Row{key, name, kind->name, "-", "", "walked as " + first->second, slot + "-"});
                return true;
            }
        }
        if (kind == nullptr) {
            Fail(key + ": " + name + " (" + ClassName(c) + ") is of no kind the walk knows");
            return true;
        }
        if (!kind->answersNothing.empty()) {
            controls_.insert(key + "/" + id);
            if (due_.insert(slot + "-").second)
                Push(Row{key, name, kind->name, "-", "", kind->answersNothing, slot + "-"});
            return true;
        }
        if (kind->acts.empty()) return true;
        controls_.insert(key + "/" + id);
        walkedAs_[id] = {key, {name, kind}};
        // Its interactions from act from on are due here; those of them due where it was walked before (the
        // window under another caption, the control under another number) and not listed there move here.
        for (int32_t a = from; a < int32_t(kind->acts.size()); ++a) Due(key, slot + ActName(kind->acts[size_t(a)]));
        for (int32_t a = from; a < int32_t(kind->acts.size()); ++a) {
            const Act act = kind->acts[size_t(a)];
            Row row{key, name, kind->name, ActName(act), "", "", slot + ActName(act)};
            if (skip)
                if (std::string why = skip(window, c, act); !why.empty()) {
                    row.inert = "not tried: " + why;
                    Push(row);
                    continue;
                }
            if (IsKey(act) && !c->CanTakeFocus()) {
                row.inert = "takes no keyboard focus";
                Push(row);
                continue;
            }
            if (!c->IsEnabledInTree()) {
                row.inert = Inertness(key, name, "disabled", act);
                if (row.inert.empty()) row.inert = "disabled";
                Push(row);
                continue;
            }
            lastWalked_[key] = {id, a};
            row.effect = Interact(window, c, act, road_);
            if (row.effect.empty()) {
                row.inert = Inertness(key, name, kind->name, act);
                if (row.inert.empty() && c != nullptr) row.inert = Situation(c, act);
                if (row.inert.empty())
                    Fail(key + ": " + name + " (" + kind->name + "): " + ActName(act) + " shows nothing");
            }
            Push(row);
            if (c == nullptr) {
                // A tick rebuilt the window without the control: its interactions left are listed, not sent.
                Gone(id, a + 1, "the window was rebuilt without it");
                return Shown(window);
            }
            // A click on a tab set reaches one tab, the one at the centre: each of the others is clicked at its
            // own place too, and the controls of the page it shows are walked before the next tab.
            // The tab the click chose is clicked again last, so that the arrows step from it.
            if (auto* tabs = dynamic_cast<NTabSet*>(c); tabs != nullptr && act == Act::Click && Shown(window))
                for (int32_t i = 0, chosen = tabs->GetSelected(); i <= tabs->GetTabCount() && Shown(window); ++i) {
                    const int32_t t = i < tabs->GetTabCount() ? i : chosen;
                    if (i < tabs->GetTabCount() && t == chosen) continue;
                    const NRect r = tabs->GetTabRect(t);
                    const int32_t x = c->windowX + (r.left + r.right) / 2, y = c->windowY + (r.top + r.bottom) / 2;
                    if (window->ControlAtPoint(x, y) != c) continue;
                    NGuiTestSupport::Click(system_, window, x, y);
                    Drain();
                    // Only the controls beside the tabs: the window's others (its Close) wait their turn.
                    NControl* const outer = std::exchange(within_, c->parent);
                    const bool open = WalkControls(window, key);
                    within_ = outer;
                    if (!open) {
                        // A control of that page closed the window: the tab set's other interactions are gone
                        // on with when it opens again.
                        if (a + 1 < int32_t(kind->acts.size())) later_[key][id] = a + 1;
                        return false;
                    }
                }
            if (Shown(window) && PageOf(window) != page && a + 1 < int32_t(kind->acts.size())) {
                // The window shows another page (a wizard's Next): that page is walked first, the rest of
                // this control's interactions when its page shows again.
                later_[key][id] = a + 1;
                return true;
            }
            if (!Shown(window)) {
                Resume(key, {id, Step{false, 0, a + 1}});
                return false;
            }
        }
        return true;
    }

    // Where the walk goes on, the window of key having closed. One of another window not yet gone on with (a
    // box the end of the work showed meanwhile) waits for that window's next opening.
    static bool Within(NControl* k, NControl* holder) {
        for (; k != nullptr; k = k->parent)
            if (k == holder) return true;
        return false;
    }
    // While the pages of a tab set are walked, the control that holds it and its pages.
    NControl* within_ = nullptr;

    void Resume(const std::string& key, std::pair<std::string, Step> at) {
        if (hasResume_ && resumeKey_ != key) kept_[resumeKey_] = resume_;
        resume_ = std::move(at);
        resumeKey_ = key;
        hasResume_ = true;
    }

    // A resume no interaction went on with (a box shown while the walk prepared the next interaction, closed
    // by its own walk) waits for its window's next opening.
    void KeepResume() {
        if (hasResume_) kept_[resumeKey_] = resume_;
        hasResume_ = false;
    }

    // A control the window no longer shows when it opens again (a button shown only while there are points,
    // after one that deleted them all; one offered only where the menu opens off a point, after one that put
    // a point there): its interactions left are listed with the reason the inert table gives, else each is a
    // fault, never dropped unseen. The window it was walked in may have opened again under another caption.
    void Gone(const std::string& id, int32_t from, const char* why = "the window opened again without it") {
        const auto it = walkedAs_.find(id);
        if (it == walkedAs_.end()) return;
        const std::string& key = it->second.first;
        const auto& [name, kind] = it->second.second;
        for (int32_t a = from; a < int32_t(kind->acts.size()); ++a) {
            const Act act = kind->acts[size_t(a)];
            // Listed already (one that needs no sending, before the work it started ended; one walked under
            // another number or in the window opened again under another caption): not dropped.
            const std::string slot = key + "/" + Twin(id) + "/" + ActName(act);
            if (listed_.count(slot) != 0 || due_.count(slot) == 0) continue;
            Row row{key, name, kind->name, ActName(act), "", Inertness(key, name, kind->name, act), slot};
            if (row.inert.empty())
                Fail(key + ": " + name + " (" + kind->name + "): " + ActName(act) + " is left unwalked: " + why);
            Push(row);
        }
    }

    // Why an interaction shows nothing in the control's present state, as its kind's description says.
    static bool CanScroll(NControl* c) {
        for (NControl* child : c->children)
            if (dynamic_cast<NScrollBar*>(child) != nullptr && ShownControl(child) && child->IsEnabledInTree())
                return true;
        return false;
    }
    static std::string Situation(NControl* c, Act act) {
        if (auto* box = dynamic_cast<NCheckBox*>(c); box != nullptr && box->group != nullptr && box->GetState() != 0)
            return "the chosen box of an exclusive group stays chosen";
        if (auto* button = dynamic_cast<NButton*>(c);
            button != nullptr && button->nextInGroup != nullptr && button->IsSwitched())
            return "the chosen member of a group stays chosen";
        if (act == Act::Escape && c->topWindow != nullptr && !c->topWindow->GetFlag(NControlFlag::CloseOnEscape))
            return "the window does not close on Escape";
        const bool pointing = act == Act::Click || act == Act::DoubleClick || act == Act::Arrows || act == Act::Enter ||
                              act == Act::Space;
        if (auto* list = dynamic_cast<NListBoxBase*>(c);
            list != nullptr && act == Act::Space && (list->options & NListBoxBase::ItemChecks) == 0)
            return "the list's rows have no boxes for Space to check";
        // Enter and Space check a row's box however few rows there are.
        if (auto* list = dynamic_cast<NListBoxBase*>(c);
            list != nullptr && pointing && list->GetCount() <= 1 &&
            !((act == Act::Enter || act == Act::Space) && (list->options & NListBoxBase::ItemChecks) != 0))
            return "a list of at most one row, which is the chosen one";
        if (auto* tree = dynamic_cast<NTreeControlBase*>(c); tree != nullptr && pointing && tree->shownRows <= 1)
            return "a tree of one row, which is the chosen one";
        if (auto* edit = dynamic_cast<NEdit*>(c); edit != nullptr && act != Act::Escape && edit->GetText().IsEmpty())
            return "an empty field: the caret stays at its start";
        if (act == Act::Wheel &&
            (dynamic_cast<NListBoxBase*>(c) != nullptr || dynamic_cast<NTreeControlBase*>(c) != nullptr ||
             dynamic_cast<NScroller*>(c) != nullptr) &&
            !CanScroll(c))
            return "everything is shown: nothing to scroll";
        return std::string();
    }

    std::string Inertness(const std::string& key, const std::string& name, const std::string& kind, Act act) const {
        for (const Inert& inert : inert_)
            if (inert.kind == kind && inert.act == act && key.find(inert.window) != std::string::npos &&
                name.find(inert.control) != std::string::npos)
                return inert.reason;
        return std::string();
    }

    // One interaction and what it showed; a menu it opens has each of its entries chosen in turn, and a
    // window it opens that one of its own controls closed is opened again to go on.
    // c: null afterwards when a tick rebuilt the window without it.
    std::string Interact(NControl* window, NControl*& c, Act act, const std::vector<Step>& road) {
        opener_ = ControlName(c) + " (" + ActName(act) + ")";
        held_.push_back({window, c});
        const size_t mine = held_.size() - 1;
        struct Release {
            std::vector<Held>& held;
            ~Release() { held.pop_back(); }
        } release{held_};
        int32_t ticks = ticks_;
        // After a tick (this interaction's or one of a window it opened), the control found again.
        const auto findAgain = [&] {
            if (ticks_ == ticks) return c;
            ticks = ticks_;
            c = held_[mine].control = Find(held_[mine]);
            return c;
        };
        // What an interaction before left for the tick shows before this one, not as its effect.
        GiveTick();
        if (findAgain() == nullptr) return std::string();
        Prepare(window, c, act);
        if (watch) watch();
        Seen before = Look(window);
        std::string effect = Run(window, c, act, road, {});
        bool compared = false;
        if (effect.empty() && menuRows_.empty() && HasOtherWay(act) && Shown(window)) {
            effect = Compare(window, before);
            compared = true;
            if (effect.empty()) {
                Prepare(window, c, act);
                if (watch) watch();
                before = Look(window);
                effect = Run(window, c, act, road, {}, true);
                compared = false;
            }
        }
        std::string signature = lastMenuKey_;
        for (const auto& menuRow : menuRows_) signature += "|" + menuRow.second;
        if (!menuRows_.empty() && !expandedMenus_.insert(signature).second) {
            // The same menu with the same entries was gone through from another control.
            menuRows_.clear();
        } else if (!menuRows_.empty()) {
            // The menu opened: each enabled entry chosen on a fresh opening (sub-menus likewise), by a click
            // or by the keys, Enter and Space in turn. A menu opened by a key is worked by the keys alone, and
            // one opened by the mouse from a control that opens it by a key too by the mouse alone; one that
            // only the mouse opens has its last two entries chosen by the keys as well (each of them would take
            // the walk past its time).
            const Kind* kind = KindOf(c);
            const bool byKey = IsKey(act);
            const bool alsoByKey = byKey || !c->CanTakeFocus() || kind == nullptr ||
                                   std::none_of(kind->acts.begin(), kind->acts.end(), [](Act a) { return IsKey(a); });
            struct Path {
                std::vector<Step> steps;
                std::string text;
            };
            std::vector<Path> paths;
            const std::string menuKey = lastMenuKey_;
            const std::string menuSlot = menuKey + "/entry \"";
            // The slot of a path: a choice by a key names its key.
            const auto slotOf = [&](const Path& path) {
                const int32_t key = path.steps.back().act;
                return menuSlot + path.text + "\"" +
                       (key == 0                          ? ""
                        : key == int32_t(NKeyCode::Space) ? " by Space"
                                                          : " by Enter");
            };
            int32_t keyed = 0;
            const auto add = [&](std::vector<Step> steps, int32_t index, const std::string& text, bool keys) {
                for (int32_t way = byKey ? 1 : 0; way < (alsoByKey && keys ? 2 : 1); ++way) {
                    const int32_t key = way == 0 ? 0 : keyed++ % 2 == 0 ? NKeyCode::Enter : NKeyCode::Space;
                    std::vector<Step> road = steps;
                    for (Step& s : road) s.act = key;
                    road.push_back(Step{true, index, key});
                    paths.push_back({road, text});
                    due_.insert(slotOf(paths.back()));
                }
            };
            const std::vector<std::pair<int32_t, std::string>> rows = TakeMenuRows();
            for (size_t r = 0; r < rows.size(); ++r)
                add({}, rows[r].first, rows[r].second, byKey || r + 2 >= rows.size());
            if (rowOrder)
                std::stable_sort(paths.begin(), paths.end(), [&](const Path& a, const Path& b) {
                    return rowOrder(menuKey, a.text) < rowOrder(menuKey, b.text);
                });
            for (size_t p = 0; p < paths.size(); ++p) {
                const std::vector<Step> steps = paths[p].steps;
                const int32_t key = steps.back().act;
                GiveTick();
                if (findAgain() == nullptr) return std::string();
                Prepare(window, c, act);
                if (watch) watch();
                const Seen beforeRow = Look(window);
                std::string rowEffect = Run(window, c, act, road, steps);
                if (!menuRows_.empty()) {
                    // A sub-menu's entries are added once, by the road of the click.
                    const std::string text = paths[p].text;
                    for (const auto& [index, row] : TakeMenuRows())
                        if (key == 0 || byKey) add(steps, index, text + " > " + row, byKey);
                    rowEffect = "opens a sub-menu";
                }
                // A click on an entry takes the pointer off the control that opened the menu, whose look
                // under the pointer then goes: where the picture alone tells what the entry did, the pointer is
                // brought back before the window is looked at, so that only what its command did counts.
                if (key == 0 && rowEffect.empty() && Shown(window)) {
                    PointAt(window, c, act);
                    Drain();
                }
                rowEffect = Join(rowEffect,
                                 rowEffect.empty() ? CompareAfterTick(window, beforeRow) : Compare(window, beforeRow));
                Row row{menuKey,
                        "entry \"" + paths[p].text + "\"",
                        "menu entry",
                        key == 0 ? "click" : key == int32_t(NKeyCode::Space) ? "arrows, Space" : "arrows, Enter",
                        rowEffect,
                        "",
                        slotOf(paths[p])};
                if (rowEffect.empty()) {
                    // Chosen by a click or a key, an entry does the same.
                    row.inert = Inertness(menuKey, row.control, "menu entry", Act::Click);
                    if (row.inert.empty()) Fail(menuKey + ": " + row.control + ": choosing it shows nothing");
                }
                Push(row);
                if (!Shown(window)) break;
            }
        }
        if (compared) return effect;
        effect = Join(effect, effect.empty() ? CompareAfterTick(window, before) : Compare(window, before));
        findAgain();
        return effect;
    }

    // The control an interaction running is sent to, known by its id path and how many shown controls of that
    // path come before it in its window, taken before a tick that may delete it: found again by them after.
    struct Held {
        NControl* window;
        NControl* control;
        bool taken = false;
        NString id;
        std::string path;
        int32_t ordinal = 0;
    };
    // The controls of the window's tree of the held one's id and id path, in tree order.
    static void Namesakes(NControl* c, const Held& held, std::vector<NControl*>& out) {
        for (NControl* child : c->children) {
            if (child->GetId() == held.id && Utf8(child->GetIdPath(200)) == held.path) out.push_back(child);
            Namesakes(child, held, out);
        }
    }
    static void Take(Held& held) {
        held.taken = true;
        held.path = Utf8(held.control->GetIdPath(200));
        held.id = held.control->GetId();
        std::vector<NControl*> namesakes;
        Namesakes(held.window, held, namesakes);
        held.ordinal = int32_t(std::find(namesakes.begin(), namesakes.end(), held.control) - namesakes.begin());
    }
    static NControl* Find(const Held& held) {
        std::vector<NControl*> namesakes;
        Namesakes(held.window, held, namesakes);
        return held.ordinal < int32_t(namesakes.size()) ? namesakes[size_t(held.ordinal)] : nullptr;
    }
    void GiveTick() {
        if (!tick) return;
        for (Held& held : held_)
            if (!held.taken) Take(held);
        tick();
        ++ticks_;
        Drain();
    }
    // What the interaction showed, looked at again after the program's tick where nothing showed at once.
    std::string CompareAfterTick(NControl* window, const Seen& before) {
        std::string effect = Compare(window, before);
        if (!effect.empty() || !tick) return effect;
        GiveTick();
        return Compare(window, before);
    }

    std::vector<std::pair<int32_t, std::string>> TakeMenuRows() {
        std::vector<std::pair<int32_t, std::string>> rows;
        rows.swap(menuRows_);
        return rows;
    }

    // Sends the act (the road's steps before it put back into pending_) and handles the windows it opens:
    // modal ones from the idle handler while their loop runs, the others once the queue is empty. A window
    // that one of its own controls closed is opened again the same way, with the place to go on from.
    std::string Run(NControl* window, NControl* c, Act act, const std::vector<Step>& road, std::vector<Step> steps,
                    bool otherWay = false) {
        std::string effect;
        for (int32_t again = 0; again < 200; ++again) {
            pending_.assign(steps.begin(), steps.end());
            opened_.clear();
            KeepResume();
            const std::vector<NControl*> shownBefore = ShownWindows();
            known_.push_back(shownBefore);
            Send(window, c, act, otherWay);
            Drain();
            if (busy && Shown(window) && busy(window) && !(holdsWork && holdsWork(window)) && !WaitWhileBusy(window))
                Fail(WindowKey(window) + ": the work it started never ends");
            HandleNewWindows(shownBefore);
            known_.pop_back();
            CheckLeftovers();
            // A window opened again to go on with its walk is named once.
            for (const std::string& o : opened_)
                if (effect.find("opens " + o) == std::string::npos) effect = Join(effect, "opens " + o);
            // A window that did not open again to go on (a box shown only for one way of the option the
            // interaction turns) goes on when it opens next.
            if (!pending_.empty() && !pending_.front().row && !pending_.front().window.empty())
                kept_[pending_.front().window] = {pending_.front().name, pending_.front()};
            pending_.clear();
            if (!hasResume_) break;
            hasResume_ = false;
            // A modal window whose loop was asked to end goes as soon as its loop gets back control: nothing is
            // pressed in it any more; its walk goes on where it is opened again. The window the interaction
            // opened, whose control closed this one too (a box's Yes after Exit), goes on with its interactions
            // left when it opens next.
            if ((!IsOpenKnown(window) && !Shown(window)) ||
                (window->GetFlag(NControlFlag::ShownModally) && window->modalResult != 0)) {
                if (resumeKey_ != WindowKey(window)) kept_[resumeKey_] = resume_;
                break;
            }
            // Open it again, going on after the interaction that closed it.
            Step resume = resume_.second;
            resume.name = resume_.first;
            resume.window = resumeKey_;
            if (!steps.empty() && !steps.back().row)
                steps.back() = resume;
            else
                steps.push_back(resume);
            Prepare(window, c, act);
        }
        (void)road;
        return effect;
    }

    // Handles every shown window that was not shown before (and is not one the walk is inside).
    void HandleNewWindows(const std::vector<NControl*>& before) {
        for (int32_t round = 0; round < 8; ++round) {
            NControl* fresh = nullptr;
            for (NControl* w : ShownWindows())
                if (std::find(before.begin(), before.end(), w) == before.end() && !IsOpenKnown(w)) {
                    fresh = w;
                    break;
                }
            if (fresh == nullptr) return;
            HandleWindow(fresh);
        }
    }

    void OnIdle() {
        if (known_.empty()) {
            // A modal loop the walk did not start an interaction for.
            if (++idleWithoutWalk_ > 1000) {
                Fail("a modal loop runs with nothing the walk started");
                system_.Quit();
            }
            return;
        }
        NControl* fresh = nullptr;
        for (NControl* w : ShownWindows())
            if (std::find(known_.back().begin(), known_.back().end(), w) == known_.back().end() && !IsOpenKnown(w))
                fresh = w;
        if (fresh != nullptr) {
            idleWithoutWalk_ = 0;
            HandleWindow(fresh);
            return;
        }
        // A modal loop with nothing new to walk: end it rather than wait.
        NControl* foreground = nullptr;
        system_.IsForeground(foreground);
        if (foreground != nullptr && !IsOpenKnown(foreground)) {
            Fail(WindowKey(foreground) + ": a modal loop runs on with nothing to do");
            system_.EndModal(foreground, 2);
        } else if (++idleWithoutWalk_ > 1000) {
            Fail((foreground != nullptr ? WindowKey(foreground) : std::string("a window")) +
                 ": a modal loop never ends");
            system_.Quit();
        }
    }

    // A window the last interaction opened: a menu chooses the pending row (or reports its rows and closes),
    // another window is walked the first time it is met (or from where its walk stopped) and closed.
    void HandleWindow(NControl* window) {
        const std::string key = WindowKey(window);
        open_.push_back(window);
        if (VisitMenu(window, [&](auto* menu) {
                if (!pending_.empty() && pending_.front().row) {
                    const Step step = pending_.front();
                    pending_.pop_front();
                    const NRect r = menu->GetItemRect(step.index);
                    const std::vector<NControl*> before = ShownWindows();
                    if (step.act != 0) {
                        // A row of a sub-menu's road is entered by Right, the last one chosen by the step's key.
                        const bool last = pending_.empty() || !pending_.front().row;
                        if (ChooseByKeys(menu, step.index, last ? uint32_t(step.act) : NKeyCode::Right)) {
                            Drain();
                            HandleNewWindows(before);
                        } else {
                            Fail(key + ": the arrows never make row " + std::to_string(step.index) + " current");
                        }
                    } else if (!r.IsEmpty()) {
                        const int32_t x = menu->windowX + (r.left + r.right) / 2,
                                      y = menu->windowY + (r.top + r.bottom) / 2;
                        NGuiTestSupport::Mouse(system_, window, NSystemEvent::MouseMove, x, y);
                        NGuiTestSupport::Click(system_, window, x, y);
                        Drain();
                        HandleNewWindows(before);
                    } else {
                        Fail(key + ": row " + std::to_string(step.index) + " is not shown");
                    }
                    if (Shown(window)) CloseAndCheck(window, key);
                } else {
                    if (std::find(opened_.begin(), opened_.end(), "the menu " + key) == opened_.end())
                        opened_.push_back("the menu " + key);
                    lastMenuKey_ = key;
                    if (walked_.insert(key).second) reached_.push_back(key);
                    menuRows_.clear();
                    for (int32_t i = 0; i < menu->GetCount(); ++i) {
                        NMenuItem* item = menu->GetItemAt(i);
                        if (item == nullptr || !item->IsEnabled()) continue;
                        NString itemText;
                        std::string text = Utf8(::GetItemText(*item, itemText));
                        if (text.empty()) text = "row " + std::to_string(i);
                        menuRows_.push_back({i, text});
                    }
                    CloseAndCheck(window, key);
                }
            })) {
            open_.pop_back();
            return;
        }
        opened_.push_back(key);
        // The interactions of the window's own walk keep their openings in the same list: the opening of this
        // window stays the effect of the interaction that opened it.
        const std::vector<std::string> openedHere = opened_;
        const std::vector<Step> outerRoad = road_;
        // A tab page's walk keeps to the controls beside its tabs in its own window, not in one it opens.
        NControl* const outerWithin = std::exchange(within_, nullptr);
        bool stillOpen = true;
        const bool approached = approach_ && open_.size() == 1;
        if (approached) {
            approach_(window);
            Drain();
        }
        if (!pending_.empty() && !pending_.front().row &&
            (pending_.front().window.empty() || SamePlace(pending_.front().window, key))) {
            const Step step = pending_.front();
            pending_.pop_front();
            road_.push_back(step);
            // The window shown again, or one shown in its place (an error box where the program no longer
            // finds what the window showed): either is reached.
            if (walked_.insert(key).second) reached_.push_back(key);
            stillOpen = WalkControls(window, key, step.name, step.act);
        } else if (const auto kept = kept_.find(key); kept != kept_.end()) {
            // Opened again after its control closed the window it was opened from too: it goes on there. A step
            // for the window its walk opens next (the box its OK shows) waits for that window, past the steps of
            // this one's interactions.
            Step step = kept->second.second;
            step.name = kept->second.first;
            kept_.erase(kept);
            if (!pending_.empty() && !pending_.front().row && !pending_.front().window.empty()) {
                kept_[pending_.front().window] = {pending_.front().name, pending_.front()};
                pending_.pop_front();
            }
            road_.push_back(step);
            stillOpen = WalkControls(window, key, step.name, step.act);
        } else if (approached) {
            if (walked_.insert(key).second) reached_.push_back(key);
            stillOpen = WalkControls(window, key);
        } else if (walked_.insert(key).second && kindsWalked_.insert(KindKey(window)).second &&
                   int32_t(open_.size()) <= 8) {
            // One window of a kind is walked (the editor of modulator 1 stands for those of 2 to 4); the
            // others are reached and closed.
            reached_.push_back(key);
            stillOpen = WalkControls(window, key);
        }
        road_ = outerRoad;
        opened_ = openedHere;
        within_ = outerWithin;
        if (stillOpen && Shown(window)) CloseAndCheck(window, key);
        open_.pop_back();
    }

    // The keyboard's road to a row: Home makes the first row current and Down steps on, over separators and
    // disabled rows too, as the arrows may; a row Down does not reach (the arrows step by the columns of a
    // menu of several) is reached from End by Up. Then key (Enter, Space, or Right into a sub-menu) acts on it.
    template <class Menu>
    bool ChooseByKeys(Menu* menu, int32_t index, uint32_t key) {
        for (const auto& [start, step] : {std::pair{NKeyCode::Home, NKeyCode::Down}, {NKeyCode::End, NKeyCode::Up}}) {
            NGuiTestSupport::Key(system_, menu, start);
            NGuiTestSupport::Drain(system_);
            for (int32_t guard = 0; menu->current != index && guard <= menu->GetCount(); ++guard) {
                const int32_t was = menu->current;
                NGuiTestSupport::Key(system_, menu, step);
                NGuiTestSupport::Drain(system_);
                if (menu->current == was) break;
            }
            if (menu->current == index) break;
        }
        if (menu->current != index) return false;
        NGuiTestSupport::Key(system_, menu, key);
        return true;
    }

    std::string Compare(NControl* window, const Seen& before) {
        std::string effect;
        if (!Shown(window)) return "closes the window";
        const Seen after = Look(window);
        if (after.picture != before.picture) effect = "the window's picture changes";
        if (after.behind != before.behind) effect = Join(effect, "the picture of the window behind it changes");
        if (watch)
            if (std::string seen = watch(); !seen.empty()) effect = Join(effect, seen);
        return effect;
    }
    static std::string Join(const std::string& a, const std::string& b) {
        return a.empty() ? b : b.empty() ? a : a + "; " + b;
    }

    NWindowSystemOffscreen& system_;
    std::vector<Kind> kinds_;
    std::vector<Inert> inert_;
    std::vector<Row> rows_;
    std::vector<std::string> failures_;
    std::set<std::string> walked_;
    std::vector<std::string> reached_;
    std::set<std::string> controls_;
    std::set<std::string> expandedMenus_;
    std::set<std::string> kindsWalked_;
    std::map<std::string, std::string> patterns_;  // per window and id path without its digits: the first
    std::map<std::string, std::set<std::string>> done_;
    std::map<std::string, std::map<std::string, int32_t>> later_;        // per window: controls to go on with
    std::map<std::string, std::set<std::string>> lastShown_;             // per window: the id paths it last showed
    std::map<std::string, std::pair<std::string, int32_t>> lastWalked_;  // per window: its last interaction
    // per control walked, the last: its window, name and kind
    std::map<std::string, std::pair<std::string, std::pair<std::string, const Kind*>>> walkedAs_;
    std::vector<Leftover> leftovers_;
    std::vector<NControl*> open_;                // the windows the walk is inside, outermost first
    std::vector<std::vector<NControl*>> known_;  // per running interaction: the windows shown before it
    std::deque<Step> pending_;                   // the road's steps still to take in the next windows
    std::vector<Step> road_;
    std::vector<std::string> opened_;
    std::vector<std::pair<int32_t, std::string>> menuRows_;
    std::string lastMenuKey_;
    std::string opener_;
    std::pair<std::string, Step> resume_;
    std::string resumeKey_;  // the window resume_ goes on in
    // per window: where it goes on when it opens next, its control having closed the window it was opened from
    std::map<std::string, std::pair<std::string, Step>> kept_;
    std::map<std::string, std::set<std::string>> shownIds_;    // per window: the controls it last showed
    std::set<std::string> due_;                                // the slots of the interactions due (Row::slot)
    std::set<std::string> listed_;                             // the slots rows list
    std::map<std::string, std::set<std::string>> dueByPlace_;  // the same, by the place of their window
    bool hasResume_ = false;
    std::function<void(NControl*)> approach_;
    int32_t closed_ = 0;
    int32_t idleWithoutWalk_ = 0;
    int32_t ticks_ = 0;       // the ticks given
    std::vector<Held> held_;  // per running interaction, outermost first
};

// The folder the walk's table goes to: the one QD_SCREEN_DIR names, else fallback; made when missing.
inline std::string OutputFolder(const char* fallback) {
    const char* dir = std::getenv("QD_SCREEN_DIR");
    const std::string out = dir != nullptr && *dir != 0 ? dir : fallback;
    NFile::CreatePath(NString(out.c_str()));
    return out;
}

// Runs the named test again in a new process of this program (which then finds QD_WALK_CHILD set), as a user whose home is a new folder, with a recorder in the
// place of the system's page opener; the child's output is shown and its exit code is the verdict.
inline void RunAsNewUserInChild(const std::string& test) {
    std::random_device random;
    const std::string home = NStringTestSupport::Utf8(
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-walk-%08x%08x", random(), random())));
    NFile::CreatePath(NString((home + "/bin").c_str()));
    {
        std::ofstream opener(home + "/bin/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/opened.txt\"\n";
    }
    chmod((home + "/bin/xdg-open").c_str(), 0755);
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        for (const char* drop :
             {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_DIRS=", "PATH=", "QD_WALK_CHILD="})
            if (v.rfind(drop, 0) == 0) goto next;
        variables.push_back(v);
    next:;
    }
    const char* path = std::getenv("PATH");
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_DATA_DIRS=" + home + "/share");
    variables.push_back("PATH=" + home + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    variables.push_back("QD_WALK_CHILD=1");
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test;
    char* argv[] = {program.data(), filter.data(), nullptr};
    const std::string log = home + "/walk.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s", output.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the walk failed (its output above)";
    NFile::ForEachInTree(NString(home.c_str()), NFile::DeleteTreeEntry, 0, false);
}

}  // namespace NUserWalk
