#pragma once
// Applying a style configuration while the configuration windows are open: every change is written into
// the style, the definition is read again, and every top-level window painted by the style is laid out
// and drawn anew. NStyleConfigurationSession holds what both configuration windows share: the style, the
// changed flag and the configuration the window opened with, which Cancel applies again.

#include "core/text/NString.h"
#include "styles/NBaseStyle.h"

class NControl;
class NStream;
class NStyle;
class NWindows;
class NXMLItem;

// Also known as NWindows::RefreshStyleWindows and NWindows::RefreshWindowsWithStyle.
// Refreshes every top-level window of the root whose style (its own, else the root's default style) is
// the style (null: the root's default style; no default style: nothing): under the window's exclusive lock,
// its minimal-size-detected mark is cleared, so that the refresh gives its controls the style's sizes and
// measures its minimal size again.
void RefreshStyleWindows(NWindows* root, NStyle* style);

class NStyleConfigurationSession {
public:
    // Records the style's current configuration as the opening one. Throws without a style library.
    explicit NStyleConfigurationSession(NBaseStyle* style);
    virtual ~NStyleConfigurationSession() = default;
    NStyleConfigurationSession(const NStyleConfigurationSession&) = delete;
    NStyleConfigurationSession& operator=(const NStyleConfigurationSession&) = delete;

    // Writes the style's four main colours onto the library's index root ("maincolor0" to "maincolor3",
    // RRGGBBAA), reads the definition again, sets the changed flag, refreshes the style's windows and
    // invalidates the configuration window (when given). Without a library it throws before writing.
    void ApplyMainColors(NControl* configurationWindow = nullptr);
    // The change of a style choice or a size: the current configuration with "Style" replaced by the
    // chosen style (null: none chosen) and the size factors replaced; a chosen style is loaded through the
    // style's own LoadConfiguration (the textured style reads that style file), otherwise only colours and
    // sizes are applied. Then the definition is read again, the changed flag set and the windows refreshed.
    void ApplySettings(const NString* chosenStyle, double resizeX, double resizeY);
    // "Load definition": the library read from the stream replaces the style's, then the definition is read
    // again, the changed flag set and the windows refreshed. When the read or the definition fails, the
    // previous library is put back and the failure passes on.
    void LoadResourcesFrom(NStream& stream);
    // Applies the opening configuration again (reloading its style file), reads the definition, sets the
    // changed flag (the style was reloaded) and refreshes the windows. Closing the window is the window's.
    void Cancel();
    // Sets main colour i from the preset's "value<i>" (RRGGBBAA or RRGGBB; absent: the colour stays), then
    // ApplyMainColors.
    void ApplyColorPreset(const NXMLItem& preset, NControl* configurationWindow = nullptr);
    // Writes the four main colours into a preset as "value0" to "value3".
    void SaveColorPreset(NXMLItem& preset) const;

    NBaseStyle* Style() const noexcept { return style_; }
    bool IsChanged() const noexcept { return changed_; }
    const NStyleConfigurationItem& OpeningConfiguration() const noexcept { return opening_; }

private:
    // The definition read again, the flag set and the windows refreshed; a failure passes on before the
    // flag and the refresh.
    void Reload();

    NBaseStyle* style_;  // not owned
    bool changed_ = false;
    NStyleConfigurationItem opening_;
};
