#pragma once
// NColorEditor: the panel in which the user picks one colour with alpha: a palette of 16 colour buttons, the
// HSV colour field with its bar (NColorEditorField), trackers for red, green, blue, alpha, hue, saturation
// and value, three check boxes choosing what the bar shows, a hexadecimal edit, and "copy" and "paste"
// caption buttons for the colour clipboard. A change made in any part is brought into all the others and
// announced once through the editor's change callbacks (NotifyChanged); SetColor itself announces nothing.
//
// Hue, saturation and value are bytes; the hue circle maps onto 0..255 (85 is 120 degrees, 170 is 240).
// They are derived from red, green and blue, except that a grey keeps the previous hue and black also the
// previous saturation, so that dragging through black or grey does not lose them.
//
// Threads: GUI thread. Changes hold the window lock exclusively, readers take it shared.

#include <cstdint>
#include <memory>

#include "controls/buttons/NCheckBox.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "gui/control/NControl.h"
#include "values/NValueLink.h"
#include "values/NValueNumber.h"

class NCaptionButton;
class NColorButton;
class NEdit;
class NLayout;
class NTracker;

// Brings hue, saturation and value to the colour's blue, green and red: value always, saturation only when
// the value is not 0, hue only when the saturation is not 0 either.
void NColorEditorTakeHSV(const NColor& colour, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept;

class NColorEditorField : public NControl {
public:
    static constexpr int32_t AreaSide = 256;
    static constexpr int32_t BarWidth = 24;
    static constexpr int32_t BarX = AreaSide + 16;  // the bar, right of a 16-pixel gap
    // Presses and drags right of this x move the bar's component (the bar and the right half of the gap).
    static constexpr int32_t BarHitX = 263;
    // Bar component per mode.
    static constexpr int32_t HueMode = 0;
    static constexpr int32_t SaturationMode = 1;
    static constexpr int32_t ValueMode = 2;

    // Hue 0, saturation 128, value 128, mode hue; both pictures rendered.
    NColorEditorField(NControl* parent, const NString& id);
    ~NColorEditorField() override;

    // Writes the RGB of the field's hue, saturation and value into colour's blue, green and red; its alpha
    // stays as it was.
    void GetColor(NColor& colour) const;
    // Takes hue, saturation and value from the colour by NColorEditorTakeHSV, renders both pictures and
    // redraws.
    void SetColor(const NColor& colour);
    // Takes the three bytes as they are, renders both pictures and redraws.
    void SetHSV(uint8_t newHue, uint8_t newSaturation, uint8_t newValue);
    // The bar's component (HueMode, SaturationMode, ValueMode; others are ignored); renders and redraws.
    void SetMode(int32_t newMode);
    // The bar, 24 x 256: the bar's component grows upwards, the other two as the field holds them (hue
    // mode: the pure spectrum).
    void RenderBar();
    // The area, 256 x 256: the two components other than the bar's, the first across, the second upwards.
    // Both renderings hand the picture to the style afterwards.
    void RenderArea();

    // 312 x 256, not scaled: area, gap, bar and room for the right-hand tick.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The area with a circle on the current colour, the bar with two ticks at its component.
    void Paint(NDrawer& drawer) override;
    // A left press, or a move while the left button is held, sets the bar's component (right of BarHitX)
    // or the area's two components, then redraws and posts the change event.
    int32_t OnEvent(NSystemEvent* event) override;

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = HueMode;
    NBitmap area;
    NBitmap bar;

private:
    void HandToStyle(NBitmap& bitmap);
    // The area's position of the current colour: (x, y) with y growing upwards.
    void AreaPosition(int32_t& px, int32_t& py) const;
    uint8_t BarComponent() const;
};

class NColorEditor;

// What the preset GUI, which is built above the controls, attaches to a colour editor: its preset manager
// with the "Random" and "Presets" caption buttons. Owned by the editor.
class NColorEditorPresets {
public:
    virtual ~NColorEditorPresets() = default;
};

class NColorEditor : public NPanel {
public:
    // Makes the presets of a new editor; installed once by the preset GUI (none: editors without presets).
    using PresetsMaker = std::unique_ptr<NColorEditorPresets> (*)(NColorEditor& editor);
    static void SetPresetsMaker(PresetsMaker maker) noexcept;

    static constexpr int32_t PaletteSize = 16;
    // The trackers in creation order.
    enum Component : int32_t { Red = 0, Green, Blue, Alpha, Hue, Saturation, Value, ComponentCount };

    // The colour link: an outside variable becomes the edited colour; an assigned value is copied into the
    // editor's own colour. The components start at 255 and the field at hue 0, saturation 128, value 128:
    // the colour reaches them with the first SetColor. A null parent is allowed (a window of its own).
    NColorEditor(NControl* parent, const NString& id, const NValueLink<NColor>& link = NValueLink<NColor>());
    // The children go first: the trackers point at the editor's values and the boxes at its group.
    ~NColorEditor() override;

    // The 16 palette colours, opaque.
    static const NColor* Palette() noexcept;

    // The colour the Red, Green, Blue and Alpha values show (not the linked variable).
    NColor GetColor() const;
    // Applies the link to the edited colour (an outside variable binds the editor to it, an assigned value
    // is written into the colour in use, an empty link binds back to the own colour), then brings every
    // value, tracker and the hex text to that colour and, with updateField, the field. No notification.
    void SetColor(const NValueLink<NColor>& link, bool updateField);

    // ---- Reactions (connected by the constructor) -----------------------------------------------------------
    // Also known as NColorEditor::OnFieldChanged.
    void OnFieldChange(NOnNotifyParams* params);
    void OnRGBAChange(NOnNotifyParams* params);
    void OnHSVChange(NOnNotifyParams* params);
    void OnPaletteClick(NOnClickParams* params);
    // The colour of the typed text; the text stays as typed while the user edits it.
    void OnHexChange(NOnNotifyParams* params);
    // The box that became checked chooses the field's mode; the colour does not change.
    void OnModeCheck(NOnNotifyParams* params);
    // Also known as NColorEditor::OnCopy.
    void CopyToClipboard(NOnItemParams<NCaptionButton*>* params);
    void PasteFromClipboard(NOnItemParams<NCaptionButton*>* params);

    // ---- Colour clipboard ----------------------------------------------------------------------------------
    // The clipboard format "OrvendelColor" (registered on every use).
    static uint32_t ClipboardFormat();
    // Puts the colour on the clipboard as the document <NColor>RRGGBBAA</NColor>. Clipboard failures pass.
    void CopyColor();
    // Sets the colour of the clipboard's colour document (its root's text; the root's name is not looked at)
    // with the field updated, then calls the change callbacks. No colour on the clipboard (or no document)
    // changes nothing and announces nothing; false then.
    bool PasteColor();

    // ---- Presets (kind "ncolor", stored without a name) ---------------------------------------------------
    // "value" = the colour as RRGGBBAA; true. Also known as NColorEditor::StorePresetValue and
    // NColorEditor::SavePreset.
    bool SavePresetValue(NXMLItem& preset);
    // The colour of "value" (empty when missing) with the field updated, no notification; true.
    // Also known as NColorEditor::LoadPreset.
    bool LoadPresetValue(NXMLItem& preset);
    // A preset's row: a picture of 48 x 24 pixels (scaled by styleSource's style, when it has one) filled
    // with the colour of its "value", owned by content.
    static void MakePresetPicture(const NXMLItem& preset, NSharedContent& content, NControl* styleSource);

    // ---- Overrides ---------------------------------------------------------------------------------------------
    // The control keys, then "color" (hexadecimal) set with the field updated, without notification.
    void LoadFromXML(NXMLItem* element) override;
    // 32 x 32 scaled by the style.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The client rectangle filled with the colour (alpha blended); the children paint over it.
    void Paint(NDrawer& drawer) override;
    // The control state, then "color" as RRGGBBAA.
    bool SaveState(NXMLItem* element) override;
    // The control state; with "savesubcontrolstate", "color" (default: the current colour) with the field
    // updated, and the field's mode from the checked mode box.
    void LoadState(NXMLItem* element) override;

    // ---- Fields ----------------------------------------------------------------------------------------------
    NValueNumber<int, int, 1, 0> values[ComponentCount];
    NValueLink<NColor> color;  // own storage, or the outside colour in use
    NColorEditorField* field = nullptr;
    NCheckBoxGroup modeGroup;
    NCheckBox* modeBoxes[3] = {nullptr, nullptr, nullptr};
    NTracker* trackers[ComponentCount] = {};
    NEdit* hexEdit = nullptr;
    NColorButton* paletteButtons[PaletteSize] = {};
    NCaptionButton* copyButton = nullptr;          // owned through the caption-button list
    NCaptionButton* pasteButton = nullptr;         // owned through the caption-button list
    std::unique_ptr<NColorEditorPresets> presets;  // null without an installed maker

private:
    void ApplyColor(const NValueLink<NColor>& link, bool updateField, bool updateHex);
    void AddTracker(Component component, NControl* label, NLayout* grid);
};

// Registers "coloreditor" and "colorselectbutton" with the control definition loader.
void RegisterColorCreators();
