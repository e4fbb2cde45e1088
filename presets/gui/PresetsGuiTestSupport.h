#pragma once
// Test helpers of the preset GUI: answers for the modal prompts, questions and error boxes that the
// code under test opens, given in advance and recorded as they are used. Test code only.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"

namespace PresetsGuiTestSupport {

// One answer: for a text prompt, OK with text (Cancel when cancel); for a question, Yes or No; an error
// box is closed.
struct Answer {
    bool cancel = false;
    std::string text;  // the prompt's text before OK; "=" keeps the proposed one
    static Answer Ok(const std::string& text) { return Answer{false, text}; }
    static Answer Keep() { return Answer{false, "="}; }
    static Answer Cancel() { return Answer{true, ""}; }
    static Answer Yes() { return Answer{false, "yes"}; }
    static Answer No() { return Answer{true, "no"}; }
    static Answer Close() { return Answer{false, "close"}; }
};

// Answers the modal windows opened while it lives, in order; each seen window is recorded as
// "prompt:<info>|<proposed text>" or "box:<caption>|<info>". A modal window with no answer left is
// cancelled and recorded with a leading "unanswered ".
class Answers {
public:
    Answers(NGuiTestSupport::Session& session, std::vector<Answer> answers)
        : session_(session), answers_(std::move(answers)) {
        session_.System().SetIdleHandler([this] { Next(); });
    }
    ~Answers() { session_.System().SetIdleHandler(nullptr); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    std::vector<std::string> seen;
    size_t Used() const noexcept { return next_; }

private:
    static std::string TextOf(NControl* control) {
        auto* shown = dynamic_cast<NControlContent*>(control);
        return shown == nullptr ? std::string() : NStringTestSupport::Utf8(shown->GetContent()->GetText());
    }
    void Next() {
        const NList<NControl*>& windows = session_.Root().topLevelWindows;
        NControl* top = nullptr;
        for (NControl* window : windows)
            if (window->GetFlag(NControlFlag::WindowShown) && window->modalResult == 0 &&
                (dynamic_cast<NEditTextDialog*>(window) != nullptr ||
                 dynamic_cast<NMessageDialogWindow*>(window) != nullptr))
                top = window;
        if (top == nullptr) return;
        const bool answered = next_ < answers_.size();
        const Answer answer = answered ? answers_[next_++] : Answer::Cancel();
        const std::string mark = answered ? "" : "unanswered ";
        if (auto* prompt = dynamic_cast<NEditTextDialog*>(top)) {
            seen.push_back(mark + "prompt:" + (prompt->infoControl ? TextOf(prompt->infoControl) : "") + "|" +
                           NStringTestSupport::Utf8(prompt->editor->GetText()));
            if (answer.cancel) {
                NWindow::Close(prompt, int32_t(NModalValue::Cancel));
                return;
            }
            if (answer.text != "=") prompt->editor->SetText(NString::CopyText(answer.text.c_str()));
            NWindow::Close(prompt, int32_t(NModalValue::Ok));
            return;
        }
        auto* box = static_cast<NMessageDialogWindow*>(top);
        seen.push_back(mark + "box:" + NStringTestSupport::Utf8(box->GetCaption()) + "|" +
                       (box->infoControl ? TextOf(box->infoControl) : ""));
        const bool yes = !answer.cancel && answer.text == "yes";
        NWindow::Close(box, int32_t(yes ? NModalValue::Yes : answer.cancel ? NModalValue::No : NModalValue::Ok));
    }

    NGuiTestSupport::Session& session_;
    std::vector<Answer> answers_;
    size_t next_ = 0;
};

}  // namespace PresetsGuiTestSupport
