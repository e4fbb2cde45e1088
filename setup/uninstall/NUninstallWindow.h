#pragma once
// NUninstallWindow: the uninstaller of an installation. The installed copy of the setup program opens it
// in the installation's main folder, beside "setup.state". It asks the user to confirm the removal, offers a
// short survey (seven reasons to tick and a free comment) and has three buttons: Uninstall sends the survey
// when the user ticked or wrote something, then runs the removal on the uninstall thread while the status
// line and the progress bar follow it, and closes the window with a completion box; Update leaves for the
// update manager; Cancel closes the window and removes nothing.
//
// Modal results: 1 after an uninstallation or after Update, 2 after Cancel. A "setup.state" that cannot be
// loaded is reported in an error box by the constructor, which then builds nothing (stateLoaded stays
// false): the caller does not show such a window. GUI thread only; the uninstall thread touches only the
// status text and the progress bar, through their setters.

#include <cstdint>

#include "core/text/NString.h"
#include "gui/control/NControl.h"
#include "setup/install/UninstallThread.h"
#include "streams/xml/NXMLItem.h"

class NButton;
class NCheckBox;
class NMultiLineEdit;
class NProgressBar;
class NStatic;
class NUninstallWindow;
struct NOnThreadNotifyParams;

// What the uninstaller takes from other components, replaceable for tests. Set before a window is built.
struct NUninstallWindowParts {
    // Shows the update manager and returns when it is closed.
    using UpdateManagerRunner = void (*)();
    // Posts a web-form message, with SendWebFormMessage's arguments and failures.
    using FormSender = void (*)(const NString& address, const NString& subject, const NString& checkText,
                                const NString& message, const NString& email, const NString& attachmentName,
                                const NString& attachmentData, bool attachmentIsHex);

    UpdateManagerRunner runUpdateManager = nullptr;  // null: Update only closes the uninstaller
    FormSender sendForm = nullptr;                   // null: SendWebFormMessage
};

// The parts every uninstaller is built with.
NUninstallWindowParts& UninstallWindowParts() noexcept;

class NUninstallWindow : public NWindow {
public:
    // The number of survey reasons.
    static constexpr int32_t ReasonCount = 7;

    // Loads "setup.state" from the current folder and builds the window for parent (none for a stand-alone
    // window). A state that cannot be loaded shows "Sorry. The software definition file has not been found."
    // and leaves the window unbuilt. Throws NException when the state has no "name" or no "mainpath".
    explicit NUninstallWindow(NControl* parent);
    // Waits for a running removal before the state it reads goes.
    ~NUninstallWindow() override;

    // Uninstall: sends the survey when something was ticked or written, disables the buttons and starts the
    // removal. Errors follow the library's convention (NException dropped, others reported).
    void OnUninstall();
    // Update: closes the uninstaller at once and runs the update manager; nothing is removed.
    void OnUpdate();
    // The removal's end, on the GUI thread: full progress, the completion box, result 1.
    void OnFinished();
    // The system's close (the caption's close box, Alt+F4, the task bar): refused from Uninstall until the
    // completion box has been answered; before that, the base's.
    bool OnCloseRequest(NOnClickParams* params) override;

    // The survey as it is sent: the ticked reasons' texts, each followed by a line feed.
    NString GetReasonsText();
    // The comment without the characters of code 32 and below at both ends.
    NString GetComments() const;

    NStatic* statusText = nullptr;         // "info"
    NProgressBar* progressBar = nullptr;   // "progress"
    NMultiLineEdit* comments = nullptr;    // "details"
    NButton* uninstallButton = nullptr;    // "Uninstall"
    NButton* updateButton = nullptr;       // "Update"
    NButton* cancelButton = nullptr;       // "Cancel"
    NCheckBox* reasons[ReasonCount] = {};  // "option0" .. "option6"
    NString mainPath;                      // the state's "mainpath"
    NString installationName;              // the state's "name"
    NXMLItem state;                        // the whole "setup.state" document
    UninstallThread uninstallThread;       // reads the state and the two progress displays; started once
    bool stateLoaded = false;              // false: "setup.state" could not be loaded and nothing was built

private:
    // From the start of the removal until OnFinished closes the window.
    bool removing_ = false;

    void Build();
    void SendSurvey(const NString& reasonsText, const NString& commentText);
    void StartRemoval();
    void OnThreadEnd(NOnThreadNotifyParams* params);
    void OnUninstallClick(NOnClickParams* params);
    void OnUpdateClick(NOnClickParams* params);
};
