#include "controls/colors/NColorEditor.h"

#include <algorithm>
#include <memory>

#include "controls/colors/NColorButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr NColor ColorEditorPalette[NColorEditor::PaletteSize] = {
    NColor::FromRGBA(128, 128, 128), NColor::FromRGBA(255, 0, 0),     NColor::FromRGBA(255, 255, 0),
    NColor::FromRGBA(0, 255, 0),     NColor::FromRGBA(0, 255, 255),   NColor::FromRGBA(0, 0, 255),
    NColor::FromRGBA(255, 0, 255),   NColor::FromRGBA(255, 255, 255), NColor::FromRGBA(0, 0, 0),
    NColor::FromRGBA(128, 0, 0),     NColor::FromRGBA(128, 128, 0),   NColor::FromRGBA(0, 128, 0),
    NColor::FromRGBA(0, 128, 128),   NColor::FromRGBA(0, 0, 128),     NColor::FromRGBA(128, 0, 128),
    NColor::FromRGBA(64, 64, 64),
};

constexpr const char* ColorEditorComponentNames[NColorEditor::ComponentCount] = {"Red", "Green",      "Blue", "Alpha",
                                                                                 "Hue", "Saturation", "Value"};

uint8_t ColorEditorClampByte(int32_t v) noexcept { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

NColor ColorEditorFromHSV(int32_t hue, int32_t saturation, int32_t value) noexcept {
    NColor colour;
    colour.FromHSV(ColorEditorClampByte(hue), ColorEditorClampByte(saturation), ColorEditorClampByte(value));
    colour.alpha = 255;
    return colour;
}

NSharedContent ColorEditorIconFace(NStdIcon icon) {
    NSharedContent face = NSharedContent::Create();
    face.Edit().SetStdIcon(static_cast<int32_t>(icon));
    return face;
}

}  // namespace

void NColorEditorTakeHSV(const NColor& colour, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept {
    value = colour.Value();
    if (value == 0) return;
    saturation = colour.Saturation();
    if (saturation == 0) return;
    hue = colour.Hue();
}

// ---- Colour field ------------------------------------------------------------------------------------------

NColorEditorField::NColorEditorField(NControl* parentControl, const NString& controlId)
    : NControl(parentControl, controlId),
      area(NVector2DT<int>{AreaSide, AreaSide}, false),
      bar(NVector2DT<int>{BarWidth, AreaSide}, false) {
    controlType = NControlType::NoBackground;
    // The pictures are drawn pixel for pixel: the field neither stretches nor shrinks, and its minimal size is
    // its content's, which the style's size factor does not scale (a minimal client size would be).
    SetFlag(NControlFlag::UseStyleDefaultSize, false);
    GetMinimalContentSize(width, height);
    layoutRatioX = 0;
    layoutRatioY = 0;
    RenderBar();
    RenderArea();
}

NColorEditorField::~NColorEditorField() = default;

void NColorEditorField::GetColor(NColor& colour) const {
    auto hold = LockShared();
    colour.FromHSV(hue, saturation, value);
}

void NColorEditorField::SetColor(const NColor& colour) {
    auto hold = LockExclusive();
    NColorEditorTakeHSV(colour, hue, saturation, value);
    RenderBar();
    RenderArea();
    Invalidate();
}

void NColorEditorField::SetHSV(uint8_t newHue, uint8_t newSaturation, uint8_t newValue) {
    auto hold = LockExclusive();
    hue = newHue;
    saturation = newSaturation;
    value = newValue;
    RenderBar();
    RenderArea();
    Invalidate();
}

void NColorEditorField::SetMode(int32_t newMode) {
    if (newMode < HueMode || newMode > ValueMode) return;
    auto hold = LockExclusive();
    mode = newMode;
    RenderBar();
    RenderArea();
    Invalidate();
}

// The style keeps its own prepared copy of a bitmap it draws (the system's alpha-blending copy): a bitmap
// whose pixels were rendered anew is handed back to it, so that the next paint does not show the old pixels.
void NColorEditorField::HandToStyle(NBitmap& bitmap) {
    NStyle* style = GetStyle();
    NRenderer* renderer = style != nullptr ? style->GetRenderer() : nullptr;
    if (renderer != nullptr) renderer->UpdateBitmap(bitmap);
}

void NColorEditorField::RenderBar() {
    auto hold = LockShared();
    for (int32_t row = 0; row < AreaSide; ++row) {
        const int32_t c = 255 - row;
        NColor pixel;
        switch (mode) {
        case SaturationMode: pixel = ColorEditorFromHSV(hue, c, value); break;
        case ValueMode: pixel = ColorEditorFromHSV(hue, saturation, c); break;
        default: pixel = ColorEditorFromHSV(c, 255, 255); break;
        }
        for (int32_t column = 0; column < BarWidth; ++column) bar.PixelAt(column, row) = pixel;
    }
    HandToStyle(bar);
}

void NColorEditorField::RenderArea() {
    auto hold = LockShared();
    for (int32_t row = 0; row < AreaSide; ++row) {
        const int32_t up = 255 - row;
        for (int32_t across = 0; across < AreaSide; ++across) {
            NColor pixel;
            switch (mode) {
            case SaturationMode: pixel = ColorEditorFromHSV(across, saturation, up); break;
            case ValueMode: pixel = ColorEditorFromHSV(across, up, value); break;
            default: pixel = ColorEditorFromHSV(hue, across, up); break;
            }
            area.PixelAt(across, row) = pixel;
        }
    }
    HandToStyle(area);
}

void NColorEditorField::GetMinimalContentSize(int32_t& w, int32_t& h) {
    w = BarX + BarWidth + 16;
    h = AreaSide;
}

void NColorEditorField::AreaPosition(int32_t& px, int32_t& py) const {
    switch (mode) {
    case SaturationMode:
        px = hue;
        py = value;
        break;
    case ValueMode:
        px = hue;
        py = saturation;
        break;
    default:
        px = saturation;
        py = value;
        break;
    }
}

uint8_t NColorEditorField::BarComponent() const {
    return mode == SaturationMode ? saturation : mode == ValueMode ? value : hue;
}

void NColorEditorField::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    repaintPending = 0;
    const int32_t left = clientRect.left, top = clientRect.top;
    drawer.BitBlt(NRect{left, top, left + AreaSide - 1, top + AreaSide - 1}, area, NVector2DT<int>{0, 0}, 255,
                  NColorOp::Copy);

    int32_t px = 0, py = 0;
    AreaPosition(px, py);
    const NColor under = area.PixelAt(px, 255 - py);
    const int32_t luminance = (under.red * 19595 + under.green * 38469 + under.blue * 7471) / 65536;
    const NColor mark = luminance >= 128 ? NColor::FromRGBA(0, 0, 0) : NColor::FromRGBA(255, 255, 255);
    drawer.Circle(NVector2DT<int>{left + px, top + 255 - py}, 4, mark, NColorOp::Alphablend);

    drawer.BitBlt(NRect{left + BarX, top, left + BarX + BarWidth - 1, top + AreaSide - 1}, bar, NVector2DT<int>{0, 0},
                  255, NColorOp::Copy);
    const int32_t tickY = top + 255 - BarComponent();
    const NColor tick = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    drawer.MoveTo({left + BarX - 8, tickY});
    drawer.LineTo({left + BarX - 1, tickY}, tick, NColorOp::Alphablend);
    drawer.MoveTo({left + BarX + BarWidth, tickY});
    drawer.LineTo({left + BarX + BarWidth + 8, tickY}, tick, NColorOp::Alphablend);
}

int32_t NColorEditorField::OnEvent(NSystemEvent* event) {
    const bool press = event->type == NSystemEvent::LeftDown;
    const bool drag = event->type == NSystemEvent::MouseMove && GetFlag(NControlFlag::LeftButtonHeld);
    if (!press && !drag) return NControl::OnEvent(event);
    {
        auto hold = LockExclusive();
        const int32_t px = event->x - windowX;
        const int32_t py = event->y - windowY;
        if (px > BarHitX) {
            const uint8_t c = static_cast<uint8_t>(255 - std::clamp(py, 0, 255));
            (mode == SaturationMode ? saturation : mode == ValueMode ? value : hue) = c;
            RenderArea();
        } else {
            const uint8_t across = static_cast<uint8_t>(std::clamp(px, 0, 255));
            const uint8_t up = static_cast<uint8_t>(255 - std::clamp(py, 0, 255));
            switch (mode) {
            case SaturationMode:
                hue = across;
                value = up;
                break;
            case ValueMode:
                hue = across;
                saturation = up;
                break;
            default:
                saturation = across;
                value = up;
                break;
            }
            RenderBar();
        }
        Invalidate();
    }
    PostChanged();
    return 1;
}

// ---- Editor ------------------------------------------------------------------------------------------------

const NColor* NColorEditor::Palette() noexcept { return ColorEditorPalette; }

namespace {
NColorEditor::PresetsMaker ColorEditorPresetsMaker = nullptr;
}

void NColorEditor::SetPresetsMaker(PresetsMaker maker) noexcept { ColorEditorPresetsMaker = maker; }

NColorEditor::NColorEditor(NControl* parentControl, const NString& controlId, const NValueLink<NColor>& link)
    : NPanel(parentControl, controlId, true) {
    controlType = NControlType::Panel;
    for (auto& v : values) {
        v.minimum = 0;
        v.maximum = 255;
        v.increment = 1;
        v.maximalIncrement = 10;
        v.Bind(NValueLink<int>(255));
        v.defaultValue = 128;
    }
    color.Apply(link);

    // Each button is the editor's from its insertion on: made and inserted in turn, so that a failure while
    // making the second leaves no first one unowned.
    copyButton = new NCaptionButton(NString("copy"), ColorEditorIconFace(NStdIcon::ClipboardCopy));
    InsertCaptionButton(captionButtons.Count(), copyButton);
    pasteButton = new NCaptionButton(NString("paste"), ColorEditorIconFace(NStdIcon::ClipboardPaste));
    InsertCaptionButton(captionButtons.Count(), pasteButton);
    NEventBase::ConnectMember(&copyButton->OnCaptionButtonClick, this, &NColorEditor::CopyToClipboard);
    NEventBase::ConnectMember(&pasteButton->OnCaptionButtonClick, this, &NColorEditor::PasteFromClipboard);
    if (ColorEditorPresetsMaker != nullptr) presets = ColorEditorPresetsMaker(*this);

    auto* palette = new NLayoutGrid(this, 8, 0);  // owned by the editor's layouts
    for (int32_t i = 0; i < PaletteSize; ++i) {
        paletteButtons[i] =
            new NColorButton(this, NString(), NSharedContent(), NValueLink<NColor>(ColorEditorPalette[i]));
        NEventBase::ConnectMember(&paletteButtons[i]->clickEvent, this, &NColorEditor::OnPaletteClick);
        palette->AddControl(paletteButtons[i]);
    }

    auto* left = new NLayoutLeft(this);
    field = new NColorEditorField(this, NString("field"));
    left->AddControl(field);
    NEventBase::ConnectMember(&field->changed, this, &NColorEditor::OnFieldChange);

    auto* grid = new NLayoutGrid(this, 2, 0);
    for (int32_t c = Red; c <= Alpha; ++c) {
        NString labelId(ColorEditorComponentNames[c]);
        labelId.AppendText("label");
        auto* label =
            new NStatic(this, labelId, NContentData::CreateSharedFromString(NString(ColorEditorComponentNames[c]), 24));
        grid->AddControl(label);
        AddTracker(static_cast<Component>(c), label, grid);
        NEventBase::ConnectMember(&trackers[c]->changed, this, &NColorEditor::OnRGBAChange);
    }
    for (int32_t c = Hue; c <= Value; ++c) {
        NString labelId(ColorEditorComponentNames[c]);
        labelId.AppendText("label");
        const int32_t index = c - Hue;
        auto* box = new NCheckBox(this, labelId,
                                  NContentData::CreateSharedFromString(NString(ColorEditorComponentNames[c]), 24),
                                  NValueLink<int8_t>(int8_t(index == field->mode ? 1 : 0)));
        box->SetUserValue(index);
        modeBoxes[index] = box;
        modeGroup.Add(box);
        NEventBase::ConnectMember(&box->changed, this, &NColorEditor::OnModeCheck);
        grid->AddControl(box);
        AddTracker(static_cast<Component>(c), box, grid);
        NEventBase::ConnectMember(&trackers[c]->changed, this, &NColorEditor::OnHSVChange);
    }

    hexEdit = new NEdit(this, NString("hex"), NString(), true);  // with its on-screen keyboard's "Key" button
    NControl::AddLabel(this, NContentData::CreateSharedFromString(NString("Hex"), 24), hexEdit);
    NEventBase::ConnectMember(&hexEdit->changed, this, &NColorEditor::OnHexChange);
}

void NColorEditor::AddTracker(Component component, NControl* label, NLayout* grid) {
    auto* tracker = new NTracker(this, NString(ColorEditorComponentNames[component]), &values[component], false);
    tracker->minimalClientWidth = 64;  // the layout scales it by the style
    tracker->SetFlag(NControlFlag::UseParentHelp);
    tracker->chainedControl = label;
    grid->AddControl(tracker);
    trackers[component] = tracker;
}

NColorEditor::~NColorEditor() {
    auto hold = LockExclusive();
    modeGroup.Clear();
    DeleteChildren(0);
}

NColor NColorEditor::GetColor() const {
    auto hold = LockShared();
    NColor colour;
    colour.blue = static_cast<uint8_t>(values[Blue].Get());
    colour.green = static_cast<uint8_t>(values[Green].Get());
    colour.red = static_cast<uint8_t>(values[Red].Get());
    colour.alpha = static_cast<uint8_t>(values[Alpha].Get());
    return colour;
}

void NColorEditor::SetColor(const NValueLink<NColor>& link, bool updateField) { ApplyColor(link, updateField, true); }

void NColorEditor::ApplyColor(const NValueLink<NColor>& link, bool updateField, bool updateHex) {
    auto hold = LockExclusive();
    color.Apply(link);
    const NColor c = *color.pointer;
    values[Red].Set(c.red);
    values[Green].Set(c.green);
    values[Blue].Set(c.blue);
    values[Alpha].Set(c.alpha);
    uint8_t h = static_cast<uint8_t>(values[Hue].Get());
    uint8_t s = static_cast<uint8_t>(values[Saturation].Get());
    uint8_t v = static_cast<uint8_t>(values[Value].Get());
    NColorEditorTakeHSV(c, h, s, v);
    values[Hue].Set(h);
    values[Saturation].Set(s);
    values[Value].Set(v);
    for (NTracker* tracker : trackers) tracker->Actualise();
    if (updateField) field->SetHSV(h, s, v);
    if (updateHex) hexEdit->SetText(c.ToHexString());
    Invalidate();
}

// Every reaction ends with the editor's change callbacks, called at once: whoever follows the editor (the
// selection window's button, the style's colour window) sees each change as it is made.
void NColorEditor::OnFieldChange(NOnNotifyParams*) {
    {
        auto hold = LockExclusive();
        NColor c = GetColor();
        field->GetColor(c);
        values[Hue].Set(field->hue);
        values[Saturation].Set(field->saturation);
        values[Value].Set(field->value);
        SetColor(NValueLink<NColor>(c), false);
    }
    NotifyChanged();
}

void NColorEditor::OnRGBAChange(NOnNotifyParams*) {
    {
        auto hold = LockExclusive();
        SetColor(NValueLink<NColor>(GetColor()), true);
    }
    NotifyChanged();
}

void NColorEditor::OnHSVChange(NOnNotifyParams*) {
    {
        auto hold = LockExclusive();
        NColor c = GetColor();
        c.FromHSV(static_cast<uint8_t>(values[Hue].Get()), static_cast<uint8_t>(values[Saturation].Get()),
                  static_cast<uint8_t>(values[Value].Get()));
        SetColor(NValueLink<NColor>(c), true);
    }
    NotifyChanged();
}

void NColorEditor::OnPaletteClick(NOnClickParams* params) {
    auto* button = params != nullptr ? dynamic_cast<NColorButton*>(params->sender) : nullptr;
    if (button == nullptr) return;
    {
        auto hold = LockExclusive();
        SetColor(NValueLink<NColor>(button->GetColor()), true);
    }
    NotifyChanged();
}

void NColorEditor::OnHexChange(NOnNotifyParams*) {
    {
        auto hold = LockExclusive();
        // Rewriting the text under the user's caret on every key would scramble what is being typed; the
        // text is brought to the colour's form by the next change made elsewhere.
        ApplyColor(NValueLink<NColor>(NColor::FromHexString(hexEdit->GetText())), true, false);
    }
    NotifyChanged();
}

void NColorEditor::OnModeCheck(NOnNotifyParams* params) {
    auto* box = params != nullptr ? dynamic_cast<NCheckBox*>(params->sender) : nullptr;
    const int32_t index = box != nullptr ? box->GetUserValue() : -1;
    if (index < 0 || index > 2) return;
    auto hold = LockExclusive();
    if (box->GetState() == 1) field->SetMode(index);
}

uint32_t NColorEditor::ClipboardFormat() { return RegisterClipboardFormatName(NString("OrvendelColor")); }

void NColorEditor::CopyColor() {
    NXMLItem item;
    item.name = NString("NColor");
    item.text = GetColor().ToHexString();
    NXMLItem::SaveToClipboard(ClipboardFormat(), item);
}

bool NColorEditor::PasteColor() {
    NXMLItem item;
    try {
        NXMLItem::LoadFromClipboard(ClipboardFormat(), item);
    } catch (const NException&) {
        return false;  // no colour on the clipboard: nothing changes, nothing is reported
    }
    // Text that is no markup leaves the item without a name; its empty text would paste as opaque black over
    // the user's colour.
    if (item.name.IsEmpty()) return false;
    {
        auto hold = LockExclusive();
        SetColor(NValueLink<NColor>(NColor::FromHexString(item.text)), true);
    }
    NotifyChanged();
    return true;
}

void NColorEditor::CopyToClipboard(NOnItemParams<NCaptionButton*>*) {
    try {
        CopyColor();
    } catch (const NException&) {
        // The clipboard refused: nothing was copied, nothing else changes.
    }
}

bool NColorEditor::SavePresetValue(NXMLItem& preset) {
    preset.SetAttribute(NString("value"), GetColor().ToHexString());
    return true;
}

bool NColorEditor::LoadPresetValue(NXMLItem& preset) {
    const NColor colour = NColor::FromHexString(preset.GetAttributeOrDefault(NString("value"), NString()));
    auto hold = LockExclusive();
    SetColor(NValueLink<NColor>(colour), true);
    return true;
}

void NColorEditor::MakePresetPicture(const NXMLItem& preset, NSharedContent& content, NControl* styleSource) {
    int32_t width = 48, height = 24;
    if (NStyle* style = styleSource != nullptr ? styleSource->GetStyle() : nullptr) {
        width = style->ScaleX(width);
        height = style->ScaleY(height);
    }
    // A hostile style scale must not give a bitmap without pixels or a huge one.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    const NColor colour = NColor::FromHexString(preset.GetAttributeOrDefault(NString("value"), NString()));
    auto picture = std::make_unique<NBitmap>(NVector2DT<int>{width, height}, false);
    {
        NDrawerToNBitmap drawer(*picture);
        drawer.FillRectangle({0, 0, width - 1, height - 1}, colour, NColorOp::Copy);
    }
    if (!content) content = NSharedContent::Create();
    content.Edit().SetOwnedBitmap(std::move(picture));
}

void NColorEditor::PasteFromClipboard(NOnItemParams<NCaptionButton*>*) { PasteColor(); }

void NColorEditor::LoadFromXML(NXMLItem* element) {
    NPanel::LoadFromXML(element);
    if (element != nullptr && element->HasAttribute(NString("color")))
        SetColor(NValueLink<NColor>(NColor::FromHexString(element->GetAttribute())), true);
}

void NColorEditor::GetMinimalContentSize(int32_t& w, int32_t& h) {
    NStyle* style = GetStyle();
    w = style != nullptr ? style->ScaleX(32) : 32;
    h = style != nullptr ? style->ScaleY(32) : 32;
}

void NColorEditor::Paint(NDrawer& drawer) {
    repaintPending = 0;
    drawer.FillRectangle(clientRect, GetColor(), NColorOp::Alphablend);
}

bool NColorEditor::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NPanel::SaveState(element);
    element->SetAttribute(NString("color"), GetColor().ToHexString());
    return true;
}

void NColorEditor::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NPanel::LoadState(element);
    if (element == nullptr || !GetFlag(NControlFlag::SaveSubControlState)) return;
    const NString text = element->GetAttributeOrDefault(NString("color"), GetColor().ToHexString());
    SetColor(NValueLink<NColor>(NColor::FromHexString(text)), true);
    for (int32_t i = 0; i < 3; ++i) {
        if (modeBoxes[i]->GetState() == 1) {
            field->SetMode(i);
            break;
        }
    }
}

void RegisterColorCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NColorEditor>>(NString("coloreditor")));
    Loader::Register(std::make_unique<Loader::Control<NColorSelectButton>>(NString("colorselectbutton")));
}
