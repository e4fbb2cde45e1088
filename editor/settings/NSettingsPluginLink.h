#pragma once
// NSettingsPluginLink: what the settings windows, the settings commands, the contact form and the update
// check reach of the plug-in: its adapter part, its multiband layer and its configuration files, and the
// plug-in operations that other parts of the editor build (the online preset exchange, the preset slots,
// the header's channel-mode button, the editor window). The product derives from it and answers the
// virtual operations; the defaults do what a plug-in without those parts would.
//
// NSettingsDialogs: the message boxes, modal runs, browser and mail client the commands use. The defaults are
// the dialogs library's boxes and the system's programs; a test replaces them.
//
// GUI thread only.

#include <cstdint>

#include "core/text/NString.h"

class NAudioEffectPluginToAudioPluginAdapter;
class NAudioEffectPluginToAudioPluginMultiBandAdapter;
class NControl;
class NPluginConfiguration;

class NSettingsPluginLink {
public:
    // The three objects must outlive the link.
    NSettingsPluginLink(NAudioEffectPluginToAudioPluginAdapter& plugin,
                        NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand,
                        const NPluginConfiguration& configuration) noexcept
        : plugin(plugin), multiBand(multiBand), configuration(configuration) {}
    virtual ~NSettingsPluginLink() = default;
    NSettingsPluginLink(const NSettingsPluginLink&) = delete;
    NSettingsPluginLink& operator=(const NSettingsPluginLink&) = delete;

    // The multiband layer designs and publishes its changed crossover settings.
    virtual void GlobalChange();
    // The exchange address of the plug-in's own preset manager (empty: no automatic exchange). The base
    // keeps it here; the product answers with its preset manager's.
    virtual NString ExchangeAddress() { return exchangeAddress_; }
    virtual void SetExchangeAddress(const NString& address) { exchangeAddress_ = address; }
    // Runs one online preset exchange now, at address, with parent as the owner of its boxes. Base: nothing.
    virtual void ExchangeNow(const NString& address, NControl* parent);
    // Brings the header's channel-mode button in step with the channel mode. Base: nothing.
    virtual void UpdateChannelModeButton() {}
    // Switches to the preset slot the header's selector requested. Base: nothing.
    virtual void ChangePreset() {}
    // The plug-in's editor window (null while there is none). Base: null.
    virtual NControl* EditorWindow() { return nullptr; }

    NAudioEffectPluginToAudioPluginAdapter& plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand;
    const NPluginConfiguration& configuration;

private:
    NString exchangeAddress_;
};

// The maker's web services as the editor calls them. The host names come from the web-form settings
// (WebFormSettings().scriptHost), so a product or a test names its own server there.
struct NEditorWebSettings {
    // Port of the update server.
    uint16_t updatePort = 80;
    // The maker's contact e-mail address for the mail command.
    NString contactMailAddress{"support@orvendel.com"};
    // Longest reply of the update check read, in bytes.
    int32_t maxUpdateReplyBytes = 4096;
    // Longest time the update check reads its reply, in seconds.
    int32_t maxUpdateReplySeconds = 30;
};
// The process-wide settings; a product or a test may change them before the first request.
NEditorWebSettings& EditorWebSettings();

// "http://" + host + path: an address on the maker's web server.
NString MakeMakerAddress(const NString& path);

struct NSettingsDialogs {
    void (*showInformation)(const NString& text, NControl* parent);
    void (*showError)(const NString& text, NControl* parent);
    // True for "Yes".
    bool (*askQuestion)(const NString& text, NControl* parent);
    // Runs window modally for owner; the modal result.
    int32_t (*runModal)(NControl& window, NControl* owner);
    void (*openBrowser)(const NString& address);
    // Opens the mail client; throws NException when there is none to open.
    void (*openMail)(const NString& address, const NString& subject);
};
// The process-wide dialogs; tests replace members and put the defaults back (DefaultSettingsDialogs).
NSettingsDialogs& SettingsDialogs();
NSettingsDialogs DefaultSettingsDialogs();
