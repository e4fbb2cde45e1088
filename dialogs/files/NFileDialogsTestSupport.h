#pragma once
// Test helpers of the file lists and directory operations: a GUI session with a folder of its own in the
// temporary folder, files made in it, and the steps that answer the text prompt and the error box of a
// modal run. Test code only.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace NFileDialogsTestSupport {

using NStringTestSupport::Utf8;

// What the modal steps saw.
struct ModalLog {
    std::string prompt;   // the text prompt's information text
    std::string initial;  // the text the prompt offered
    std::string error;    // the error box's text; empty when none was shown
};

class FolderSession : public ::testing::Test {
protected:
    explicit FolderSession(NStyle* style = new NTestStyle) : session(style), system(session.System()) {}
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-files-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
    }
    void TearDown() override {
        // Under Wine, removing the folder right after the dialog let go of it now and then fails while the
        // system still holds an entry: it is tried again for two seconds before that counts as a failure.
        for (int32_t attempt = 0;; ++attempt) {
            try {
                if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
                return;
            } catch (const NException& e) {
                if (attempt == 20) {
                    ADD_FAILURE() << "test folder not removed: " << NStringTestSupport::Utf8(e.Message());
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    NString Path(const char* relative) const { return CombinePaths(root, NString(relative)); }
    // Makes the files (and the folders, names ending with '/') below the root.
    void Make(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            std::string text(name);
            if (!text.empty() && text.back() == '/') {
                NFile::CreatePath(Path(text.substr(0, text.size() - 1).c_str()));
                continue;
            }
            std::FILE* f = NFileSystem::OpenCFile(Path(name), "wb");
            ASSERT_NE(f, nullptr) << name;
            std::fputs(name, f);
            std::fclose(f);
        }
    }

    // The top-level window the running modal loop shows, as a T.
    template <class T>
    T* OpenTop() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<T*>(windows[windows.Count() - 1]);
    }
    void ClickOn(NControl* control) {
        NGuiTestSupport::Click(system, control->topWindow, control->windowX + 3, control->windowY + 3);
    }

    // Runs action, answering its text prompt with answer (null: Cancel) and closing an error box after it.
    // Returns what the steps saw.
    ModalLog RunAnswering(const char* answer, const std::function<void()>& action) {
        ModalLog log;
        system.AdvanceClock(1000);  // a click just after the last window was hidden would be swallowed
        NGuiTestSupport::Script script(system, {[&] {
                                                    auto* dialog = OpenTop<NEditTextDialog>();
                                                    ASSERT_NE(dialog, nullptr);
                                                    if (dialog->infoControl != nullptr)
                                                        log.prompt = Utf8(dialog->infoControl->GetContent()->GetText());
                                                    log.initial = Utf8(dialog->editor->GetText());
                                                    if (answer != nullptr) {
                                                        dialog->editor->SetText(NString(answer));
                                                        ClickOn(dialog->okButton);
                                                    } else {
                                                        ClickOn(dialog->cancelButton);
                                                    }
                                                    ASSERT_TRUE(NGuiTestSupport::Drain(system));
                                                },
                                                [&] {
                                                    auto* box = OpenTop<NMessageDialogWindow>();
                                                    ASSERT_NE(box, nullptr);
                                                    log.error = Utf8(box->infoControl->GetContent()->GetText());
                                                    system.AdvanceClock(1000);
                                                    ClickOn(box->buttons[0]);
                                                    ASSERT_TRUE(NGuiTestSupport::Drain(system));
                                                }});
        action();
        return log;
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    NString root;
};

}  // namespace NFileDialogsTestSupport
