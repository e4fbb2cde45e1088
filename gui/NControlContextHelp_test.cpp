#include <gtest/gtest.h>

#include <vector>

#include "gui/NControl.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NTestStyle.h"

namespace {

std::vector<NControl*> requests;

void RecordRequest(NControl* control) { requests.push_back(control); }

}  // namespace

// Any control's request reaches the GUI root's context help through its top window, naming the control
// asked about; without a handler, a root or a control nothing happens.
TEST(NControlContextHelp, RequestsReachTheRoot) {
    requests.clear();
    {
        NControl lonely(nullptr, NString("lonely"));
        lonely.ShowContextHelp(&lonely);  // no root
    }
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow("Main", 0, 0, 40, 30);
    NControl* panel = new NPanel(window.get(), NString("panel"));
    NControl* knob = new NControl(panel, NString("knob"));
    knob->ShowContextHelp(knob);  // no handler yet
    session.Root().contextHelp = RecordRequest;
    knob->ShowContextHelp(knob);
    panel->ShowContextHelp(knob);
    window->ShowContextHelp(panel);
    window->ShowContextHelp(nullptr);
    session.Root().ShowContextHelp(window.get());
    EXPECT_EQ(requests, (std::vector<NControl*>{knob, knob, panel, window.get()}));
}

// A window that handles help itself receives the requests of its controls.
TEST(NControlContextHelp, TopWindowDecides) {
    struct HelpWindow : NWindow {
        using NWindow::NWindow;
        void ShowContextHelp(NControl* control) override { asked.push_back(control); }
        std::vector<NControl*> asked;
    };
    HelpWindow window(nullptr, NString("Main"));
    NControl* inner = new NControl(new NPanel(&window, NString("panel")), NString("inner"));
    inner->ShowContextHelp(inner);
    inner->parent->ShowContextHelp(inner->parent);
    EXPECT_EQ(window.asked, (std::vector<NControl*>{inner, inner->parent}));
}
