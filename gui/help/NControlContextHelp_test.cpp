#include <gtest/gtest.h>

#include <vector>

#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

std::vector<NControl*> requests;
std::vector<int32_t> requestModes;

void RecordRequest(NControl* control, int32_t mode) {
    requests.push_back(control);
    requestModes.push_back(mode);
}

}  // namespace

// Any control's request reaches the GUI root's context help through its top window, naming the control
// asked about and keeping the mode; without a handler, a root or a control nothing happens.
TEST(NControlContextHelp, RequestsReachTheRoot) {
    requests.clear();
    requestModes.clear();
    {
        NControl lonely(nullptr, NString("lonely"));
        lonely.ShowContextHelp(&lonely, NHelpRequest::F1);  // no root
    }
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow("Main", 0, 0, 40, 30);
    NControl* panel = new NPanel(window.get(), NString("panel"));
    NControl* knob = new NControl(panel, NString("knob"));
    knob->ShowContextHelp(knob, NHelpRequest::F1);  // no handler yet
    session.Root().contextHelp = RecordRequest;
    knob->ShowContextHelp(knob, NHelpRequest::F1);
    panel->ShowContextHelp(knob, NHelpRequest::Explicit);
    window->ShowContextHelp(panel, NHelpRequest::F1);
    window->ShowContextHelp(nullptr, NHelpRequest::Explicit);
    session.Root().ShowContextHelp(window.get(), NHelpRequest::Explicit);
    EXPECT_EQ(requests, (std::vector<NControl*>{knob, knob, panel, window.get()}));
    EXPECT_EQ(requestModes, (std::vector<int32_t>{NHelpRequest::F1, NHelpRequest::Explicit, NHelpRequest::F1,
                                                  NHelpRequest::Explicit}));
}

// A window that handles help itself receives the requests of its controls.
TEST(NControlContextHelp, TopWindowDecides) {
    struct HelpWindow : NWindow {
        using NWindow::NWindow;
        void ShowContextHelp(NControl* control, int32_t) override { asked.push_back(control); }
        std::vector<NControl*> asked;
    };
    HelpWindow window(nullptr, NString("Main"));
    NControl* inner = new NControl(new NPanel(&window, NString("panel")), NString("inner"));
    inner->ShowContextHelp(inner, NHelpRequest::F1);
    inner->parent->ShowContextHelp(inner->parent, NHelpRequest::Explicit);
    EXPECT_EQ(window.asked, (std::vector<NControl*>{inner, inner->parent}));
}
