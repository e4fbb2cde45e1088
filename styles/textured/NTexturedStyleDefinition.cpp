// NTexturedStyle: reading the textured part of a style definition: one item per control family on the
// library's index root, each holding elements of up to seven looks.

#include <numbers>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "streams/resources/NResourceLibrary.h"
#include "styles/NStyleAttributeReading.h"
#include "styles/NStyleImages.h"
#include "styles/textured/NTexturedStyle.h"

using namespace NStyleAttributeReading;

namespace {

// The first sub-item of that name (without regard to case); throws "Could not find required subitem
// ({0})." without one.
const NXMLItem& RequiredSubItem(const NXMLItem& item, const char* name) {
    const NXMLItem* found = item.FindSubItem(NString(name));
    if (found == nullptr)
        NThrowGeneral(
            NFormatter(TranslateText("Could not find required subitem ({0}).")).AddString(NString(name)).GetResult());
    return *found;
}

int32_t RequiredInteger(const NXMLItem& item, const char* name) {
    return int32_t(item.GetRequiredAttribute(NString(name)).ToInteger(10));
}

uint8_t ReadAlpha(const NXMLItem& item, const char* name) { return uint8_t(ReadInteger(item, name, 255)); }

using Tables = NTexturedStyle::Tables;
using Element = NTexturedStyle::Element;

// Also known as NTexturedStyle::LoadWindowElements.
void LoadWindowElements(NTexturedStyle::WindowElements& set, const NXMLItem& item, const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.frame, RequiredSubItem(item, "image"), style);
    static const char* const captions[3] = {"smallcaption", "normalcaption", "largecaption"};
    for (int32_t i = 0; i < 3; ++i)
        NTexturedStyle::LoadCaptionElement(set.captions[i], RequiredSubItem(item, captions[i]), style);
}

// Also known as NTexturedStyle::LoadButtonElement.
void LoadButtonElement(NTexturedStyle::ButtonElement& set, const NXMLItem& item, const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.element, RequiredSubItem(item, "image"), style);
    set.contentMoveX = ReadInteger(item, "contentmovex", 0);
    set.contentMoveY = ReadInteger(item, "contentmovey", 0);
}

// Also known as NTexturedStyle::LoadTrackerElements.
void LoadTrackerElements(NTexturedStyle::TrackerElements& set, const NXMLItem& item, const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.image, RequiredSubItem(item, "image"), style);
    NTexturedStyle::LoadElement(set.selector, RequiredSubItem(item, "selector"), style);
    set.selectorOverlay = ReadInteger(item, "selectoroverlay", 0);
    set.borderSize = ReadInteger(item, "bordersize", 0);
    set.valueButtonEnabled = ReadInteger(item, "enablevaluebutton", 0);
    if (set.valueButtonEnabled == 0) return;  // the value button keeps what it held
    NTexturedStyle::LoadElement(set.valueButton, RequiredSubItem(item, "valuebutton"), style);
    auto& pictures = set.valueButton.looks[NTexturedStyle::Normal].pictures;
    if (!pictures.empty())
        pictures.front()->minWidth = TruncatedInteger(double(pictures.front()->minWidth) * style.resizeX);
}

// Also known as NTexturedStyle::LoadScrollBarElements.
void LoadScrollBarElements(NTexturedStyle::ScrollBarElements& set, const NXMLItem& item,
                           const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.image, RequiredSubItem(item, "image"), style);
    NTexturedStyle::LoadElement(set.locator, RequiredSubItem(item, "locator"), style);
    set.arrowSize = RequiredInteger(item, "arrowsize");
    set.minimalLocatorLength = set.locator.looks[NTexturedStyle::Normal].height;
}

// Also known as NTexturedStyle::LoadItemElements.
void LoadItemElements(NTexturedStyle::ItemElements& set, const NXMLItem& item, const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.image, RequiredSubItem(item, "image"), style);
    NTexturedStyle::LoadElement(set.item, RequiredSubItem(item, "item"), style);
    NTexturedStyle::LoadElement(set.selectedItem, RequiredSubItem(item, "selecteditem"), style);
}

void LoadCheckElements(NTexturedStyle::CheckElements& set, const NXMLItem& item, const NStyleImageSource& style) {
    NTexturedStyle::LoadElement(set.image, RequiredSubItem(item, "image"), style);
    NTexturedStyle::LoadElement(set.on, RequiredSubItem(item, "on"), style);
    NTexturedStyle::LoadElement(set.off, RequiredSubItem(item, "off"), style);
    NTexturedStyle::LoadElement(set.grayed, RequiredSubItem(item, "grayed"), style);
}

void CopyDial(NTexturedStyle::DialElements& target, const NTexturedStyle::DialElements& source) {
    NTexturedStyle::CopyElement(target.image, source.image);
    NTexturedStyle::CopyElement(target.selector, source.selector);
    NTexturedStyle::CopyElement(target.valueButton, source.valueButton);
    target.baseAngle = source.baseAngle;
    target.selectorRatio = source.selectorRatio;
}

// The present parts of a "rotator" or "knob" item over dial, which holds the previous load's parts.
void LoadDialElements(NTexturedStyle::DialElements& dial, const NXMLItem& root, const char* name,
                      const NStyleImageSource& style) {
    const NXMLItem& item = RequiredSubItem(root, name);
    if (const NXMLItem* sub = item.FindSubItem(NString("image"))) NTexturedStyle::LoadElement(dial.image, *sub, style);
    if (const NXMLItem* sub = item.FindSubItem(NString("selector")))
        NTexturedStyle::LoadElement(dial.selector, *sub, style);
    if (const NXMLItem* sub = item.FindSubItem(NString("valuebutton")))
        NTexturedStyle::LoadElement(dial.valueButton, *sub, style);
    // pi / 4 as the definition's text of six decimals.
    dial.baseAngle = ReadNumber(item, "baseangle", 0.785398);
    dial.selectorRatio = ReadNumber(item, "selectorratio", 0.5);
}

}  // namespace

void NTexturedStyle::LoadElement(Element& element, const NXMLItem& item, const NStyleImageSource& style) {
    Settings settings;
    settings.entry.colorizeWithSaturation = 1;
    ReadBitmapEntry(settings.entry, item, settings.entry);
    const LookFields prototype = settings.look;
    ReadLook(settings.look, item, prototype);

    static const char* const looks[LookCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                 "clicked", "clickedhl", "disabled"};
    static const char* const alphas[LookCount] = {"normalalpha",  "Focusedalpha",   "HLalpha",      "FocusedHLalpha",
                                                  "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};
    for (int32_t i = 0; i < LookCount; ++i) {
        const NXMLItem* sub = i == Normal ? &RequiredSubItem(item, looks[i]) : item.FindSubItem(NString(looks[i]));
        Look& look = element.looks[i];
        if (sub != nullptr) {
            Settings copy = settings;
            LoadLook(look, *sub, style, copy);
        } else {
            look.pictures.clear();
            look.defined = 0;
        }
        element.stateAlphas[i] = ReadAlpha(item, alphas[i]);
    }
    element.borderX = ReadInteger(item, "borderx", 0);
    element.borderY = ReadInteger(item, "bordery", 0);
    element.contentOffsetX = ReadInteger(item, "contentoffsetx", 0);
    element.contentOffsetY = ReadInteger(item, "contentoffsety", 0);
}

void NTexturedStyle::LoadCaptionElement(CaptionElement& element, const NXMLItem& item, const NStyleImageSource& style) {
    LoadElement(element, item, style);
    element.captionTextColor = ReadPresentColor(item, "captiontextcolor", NColor{255, 255, 255, 255});
    const NString* op = NonEmptyAttribute(item, "captiontextop");
    element.captionTextOp = op == nullptr ? NColorOp::Alphablend : NColorOp(NEnumTraits<NColorOp>::Parse(*op));
    const NString* font = Attribute(item, "captionfont");
    element.captionFont = font == nullptr ? NStdFont::Normal : NStdFont(NEnumTraits<NStdFont>::Parse(*font));
    const int32_t height = RequiredInteger(item, "captionheight");
    element.captionHeight = TruncatedInteger(double(height) * style.resizeY);
    element.topBorder = ReadInteger(item, "topborder", 0);
    // The picture height defaults to the caption height as written, so that it is scaled once like an
    // explicit one: the band then matches the scaled caption.
    element.captionImageHeight =
        TruncatedInteger(double(ReadInteger(item, "captionimageheight", height)) * style.resizeY);
    element.contentTopBorder = ReadInteger(item, "contenttopborder", 0);
    element.contentBottomBorder = ReadInteger(item, "contentbottomborder", 0);
    element.contentLeftBorder = ReadInteger(item, "contentleftborder", 0);
    element.contentRightBorder = ReadInteger(item, "contentrightborder", 0);
    element.captionTextOffset = ReadInteger(item, "captiontextoffset", 0);
    element.backgroundUnderCaption = ReadInteger(item, "backgroundundercaption", 0);
    element.centerText = ReadInteger(item, "centertext", 1);
}

void NTexturedStyle::RaiseControlSize(const Element& element, Definition& definition, NControlType type) {
    const int32_t t = static_cast<int32_t>(type);
    if (t < 0 || t >= NControlTypeCount) return;
    const NVector2DT<int> size = NaturalSize(element);
    for (ControlSize* row : {&definition.defaultSizes[t], &definition.minimalSizes[t]}) {
        if (row->x < size.x) row->x = size.x;
        if (row->y < size.y) row->y = size.y;
    }
}

void NTexturedStyle::ReadTables(Tables& t, const NXMLItem& root, const NStyleImageSource& source,
                                Definition& definition) {
    // What absent optional items keep: the previous load's value buttons and dials.
    const Tables& previous = *tables_;
    CopyElement(t.tracker.valueButton, previous.tracker.valueButton);
    CopyElement(t.progressBar.valueButton, previous.progressBar.valueButton);

    struct WindowItem {
        const char* name;
        WindowElements Tables::*set;
        NControlType type;  // raised from the frame, except for "window"
    };
    static const WindowItem windows[] = {{"window", &Tables::window, NControlType::Empty},
                                         {"panel", &Tables::panel, NControlType::Panel},
                                         {"control", &Tables::control, NControlType::Control},
                                         {"edit", &Tables::edit, NControlType::Edit},
                                         {"menu", &Tables::menu, NControlType::Menu}};
    for (const WindowItem& w : windows) {
        LoadWindowElements(t.*w.set, RequiredSubItem(root, w.name), source);
        if (w.type != NControlType::Empty) RaiseControlSize((t.*w.set).frame, definition, w.type);
    }

    LoadButtonElement(t.button, RequiredSubItem(root, "button"), source);
    RaiseControlSize(t.button.element, definition, NControlType::Button);
    LoadButtonElement(t.captionButton, RequiredSubItem(root, "captionbutton"), source);
    RaiseControlSize(t.captionButton.element, definition, NControlType::CaptionButton);

    LoadCheckElements(t.checkBox, RequiredSubItem(root, "checkbox"), source);
    if (const NXMLItem* radio = root.FindSubItem(NString("radiobutton"))) {
        LoadCheckElements(t.radioButton, *radio, source);
    } else {
        CopyElement(t.radioButton.image, t.checkBox.image);
        CopyElement(t.radioButton.on, t.checkBox.on);
        CopyElement(t.radioButton.off, t.checkBox.off);
        CopyElement(t.radioButton.grayed, t.checkBox.grayed);
    }

    LoadTrackerElements(t.tracker, RequiredSubItem(root, "tracker"), source);
    RaiseControlSize(t.tracker.image, definition, NControlType::Tracker);
    LoadTrackerElements(t.progressBar, RequiredSubItem(root, "progressbar"), source);
    RaiseControlSize(t.progressBar.image, definition, NControlType::ProgressBar);

    // The dial sections may fail without ending the load: each reads into a copy of the previous dial and
    // takes it only when the whole section succeeded. Keeping what a failed section read would corrupt the
    // dial: a new frame with the old selector, or knob parts without the knob sizes that go with them.
    CopyDial(t.rotator, previous.rotator);
    CopyDial(t.knob, previous.knob);
    NCatchAll("Load rotator", [&] {
        DialElements dial;
        CopyDial(dial, previous.rotator);
        LoadDialElements(dial, root, "rotator", source);
        CopyDial(t.rotator, dial);
    });
    NCatchAll("Load knob", [&] {
        DialElements dial;
        CopyDial(dial, previous.knob);
        LoadDialElements(dial, root, "knob", source);
        const auto& pictures = dial.valueButton.looks[Normal].pictures;
        const NVector2DT<int> s = pictures.empty() ? NVector2DT<int>{0, 0} : pictures.front()->bitmap.Size();
        const ControlSize size{s.x, TruncatedInteger(double(s.y) * source.resizeY)};
        CopyDial(t.knob, dial);
        definition.minimalSizes[int32_t(NControlType::Knob)] = size;
        definition.defaultSizes[int32_t(NControlType::Knob)] = size;
    });

    LoadScrollBarElements(t.hScrollBar, RequiredSubItem(root, "hscrollbar"), source);
    RaiseControlSize(t.hScrollBar.image, definition, NControlType::HScrollBar);
    LoadScrollBarElements(t.vScrollBar, RequiredSubItem(root, "vscrollbar"), source);
    RaiseControlSize(t.vScrollBar.image, definition, NControlType::VScrollBar);

    LoadItemElements(t.tabSet, RequiredSubItem(root, "tabset"), source);
    RaiseControlSize(t.tabSet.image, definition, NControlType::TabSet);
    RaiseControlSize(t.tabSet.item, definition, NControlType::TabSet);
    LoadItemElements(t.menuBar, RequiredSubItem(root, "menubar"), source);
    RaiseControlSize(t.menuBar.image, definition, NControlType::MenuBar);
    RaiseControlSize(t.menuBar.item, definition, NControlType::MenuBar);

    const NXMLItem& checks = RequiredSubItem(root, "controlcheckbox");
    LoadStyleImage(source, t.itemCheckBox.on, checks.GetRequiredAttribute(NString("iconon")), false);
    LoadStyleImage(source, t.itemCheckBox.off, checks.GetRequiredAttribute(NString("iconoff")), false);
    LoadStyleImage(source, t.itemCheckBox.grayed, checks.GetRequiredAttribute(NString("icongrayed")), false);
    t.itemCheckBox.alpha = ReadAlpha(checks, "alpha");

    const NXMLItem& list = RequiredSubItem(root, "listcontrol");
    LoadElement(t.listItems.selector, RequiredSubItem(list, "selector"), source);
    LoadElement(t.listItems.selectedItem, RequiredSubItem(list, "selecteditem"), source);
    const NXMLItem& menu = RequiredSubItem(root, "menu");
    LoadElement(t.menuItems.selector, RequiredSubItem(menu, "selector"), source);
    LoadElement(t.menuItems.selectedItem, RequiredSubItem(menu, "selecteditem"), source);

    const NXMLItem& tree = RequiredSubItem(root, "treecontrol");
    t.tree.lineColor = ReadPresentColor(tree, "linecolor", NColor::FromHexString(NString("000000A0")));
    t.tree.fillColor = ReadPresentColor(tree, "fillcolor", NColor::FromHexString(NString("C0C0C0C0")));
    t.tree.parentCrossOffset = ReadInteger(tree, "parentcrossoffset", 3);

    const NXMLItem& splitter = RequiredSubItem(root, "splitter");
    LoadElement(t.splitter.vImage, RequiredSubItem(splitter, "vimage"), source);
    LoadElement(t.splitter.hImage, RequiredSubItem(splitter, "himage"), source);

    // Borders and client offsets of every kind, from the element that paints it.
    const Element* frames[NControlTypeCount] = {nullptr,
                                                nullptr,
                                                &t.window.frame,
                                                &t.panel.frame,
                                                &t.control.frame,
                                                nullptr,
                                                &t.button.element,
                                                &t.captionButton.element,
                                                &t.checkBox.image,
                                                &t.tracker.image,
                                                &t.rotator.image,
                                                &t.knob.image,
                                                &t.hScrollBar.image,
                                                &t.vScrollBar.image,
                                                &t.edit.frame,
                                                &t.edit.frame,
                                                &t.progressBar.image,
                                                &t.control.frame,
                                                &t.control.frame,
                                                &t.tabSet.image,
                                                &t.menu.frame,
                                                &t.menuBar.image};
    for (int32_t kind = 0; kind < NControlTypeCount; ++kind) {
        const Element* e = frames[kind];
        t.kindFrames[kind] =
            e == nullptr ? KindFrame{} : KindFrame{e->borderX, e->borderY, e->contentOffsetX, e->contentOffsetY};
    }
}

void NTexturedStyle::LoadDefinition(NWindows* root) {
    NResourceLibrary& library = BeginDefinitionLoad(root);
    auto definition = std::make_unique<Definition>();
    ReadDefinition(library, *definition);
    if (renderer_ == nullptr) {
        renderer_ = new NRenderer_NBitmap(false, true);
        renderer_->SetOwner(this);
    }
    NStyleImageSource source = ImageSourceFor(*definition, library);
    source.renderer = renderer_;
    auto tables = std::make_unique<Tables>();
    ReadTables(*tables, library.Index(), source, *definition);
    AddMissingDefinitionItems(library.Index());
    CommitDefinition(*definition);
    tables_ = std::move(tables);
}
