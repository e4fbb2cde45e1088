#include "styles/NBaseStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/control/NControl.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NResourceLibrary.h"

namespace {

NBaseStyle::ModuleSourceReader moduleSourceReader = nullptr;

// A font whose every size is refused is given up after this many tries, each at 90 % of the last: more
// than a float's largest value needs to come down to the largest size a font accepts.
constexpr int32_t MaxFontSizeAttempts = 1000;

// trunc(value * factor), kept inside the int32 range whatever a definition's factor is.
int32_t Scaled(int32_t value, double factor) noexcept {
    const double v = std::trunc(double(value) * factor);
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Attribute readers of the definition: integers stop at the first other character (empty text 0), numbers
// are decimal fractions (no number 0); an absent attribute gives the default. A null item has no
// attributes.
bool HasAttribute(const NXMLItem* item, const NString& name) {
    return item != nullptr &&
           NXMLItem::FindAttributeIndex(0, item->AttributeCount() - 1, item->Attributes(), name) >= 0;
}

int32_t IntegerOf(const NXMLItem* item, const NString& name, int32_t fallback) {
    if (!HasAttribute(item, name)) return fallback;
    return int32_t(item->GetAttributeOrDefault(name, NString()).ToInteger(10));
}

double NumberOf(const NXMLItem* item, const NString& name, double fallback) {
    if (!HasAttribute(item, name)) return fallback;
    return item->GetAttributeOrDefault(name, NString()).ToDouble();
}

NXMLItem& RequiredSubItem(const NXMLItem& item, const NString& name) {
    NXMLItem* found = item.FindSubItem(name);
    if (found == nullptr)
        NThrowGeneral(NStream::FillMessage(TranslateText("Could not find required subitem ({0})."), name));
    return *found;
}

NString IndexedName(const char* prefix, int32_t i) {
    NString digits;
    return NString(prefix) + NString::FromInteger(digits, i, 10);
}

// Blue, green and red become 255 minus their value; alpha stays. An indexed picture has its palette
// inverted instead.
void InvertColours(NBitmap& bitmap) noexcept {
    NColor* colours = bitmap.IsIndexed() ? bitmap.Palette() : bitmap.Pixels();
    const int32_t count = bitmap.IsIndexed() ? NBitmap::PaletteSize : bitmap.Width() * bitmap.Height();
    if (colours == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        colours[i].blue = uint8_t(255 - colours[i].blue);
        colours[i].green = uint8_t(255 - colours[i].green);
        colours[i].red = uint8_t(255 - colours[i].red);
    }
}

bool HasCaption(const NControl* control) noexcept { return control->captionType != NCaptionType::None; }

// A number outside a table (a role or index taken from a definition or a drawer call) would read past
// it: the lookups answer null or 0 for it instead.
template <class T, int32_t N>
T* RowOf(T (&table)[N], int32_t i) noexcept {
    return i >= 0 && i < N ? &table[i] : nullptr;
}

}  // namespace

void NBaseStyle::SetModuleSourceReader(ModuleSourceReader reader) noexcept { moduleSourceReader = reader; }

NBaseStyle::Definition::Definition() = default;
NBaseStyle::Definition::~Definition() = default;

NBaseStyle::NBaseStyle() {
    for (auto& f : fonts_) f = std::make_unique<NFont>();
    for (auto& b : icons_) b = std::make_unique<NBitmap>();
    for (auto& b : messageBitmaps_) b = std::make_unique<NBitmap>();
}

NBaseStyle::~NBaseStyle() {
    resources_.reset();
    for (auto& b : messageBitmaps_) b.reset();
    for (auto& b : icons_) b.reset();
    for (auto& f : fonts_) f.reset();
    // The cursors go with the members, then the NStyle part.
}

// ---- Library ------------------------------------------------------------------------------------------

NResourceLibrary& NBaseStyle::GetResources() {
    if (!resources_) NThrowGeneral(TranslateText("Style resources have not been loaded."));
    return *resources_;
}

void NBaseStyle::LoadResources(NStream& stream) {
    auto library = std::make_unique<NResourceLibrary>();
    library->Load(stream);
    resources_ = std::move(library);
}

std::unique_ptr<NResourceLibrary> NBaseStyle::ExchangeResources(std::unique_ptr<NResourceLibrary> library) noexcept {
    resources_.swap(library);
    return library;
}

void NBaseStyle::SaveResources(NStream& stream) { GetResources().Save(stream); }

void NBaseStyle::LoadDefaultResources() {
    ModuleSource source;
    if (moduleSourceReader != nullptr) moduleSourceReader(root_, source);
    if (LoadBuiltInResources(source)) return;
    const NString path = CombinePaths(NFile::GetCurrentDirectory(), NString("nstyle.nrf"));
    if (!NFile::Exists(path)) NThrowGeneral(NString("No style definition has been found."));
    NStdFileStream file(path, NStdFileStream::OpenRead);
    LoadResources(file);
}

bool NBaseStyle::LoadBuiltInResources(const ModuleSource& source) {
    if (source.resources != nullptr) {
        try {
            NResourceEntry& entry = source.resources->GetResource(NString("nstyle"));
            LoadResources(entry.OpenForReading());
            return true;
        } catch (const NException&) {
            // Not built in: the file beside the module is tried.
        }
    }
    if (source.modulePath.IsEmpty()) return false;
    const NString path = CombinePaths(NFile::GetDirectory(source.modulePath), NString("nstyle.nrf"));
    if (!NFile::Exists(path)) return false;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    LoadResources(file);
    return true;
}

// ---- Configuration ------------------------------------------------------------------------------------

double NBaseStyle::SizeFactorFromText(const NString& text) {
    const double v = text.ToDouble();
    // Any positive finite factor stands, also one outside the range the configuration window offers, so that
    // a save writes back what the user put in "Style.cfg". 0, negative, no number and not a number read as 1
    // (as 0 they would collapse every size), and so does infinity, which would overflow them.
    if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
    return v;
}

void NBaseStyle::LoadConfiguration(NStyleConfigurationItem& item) {
    NXMLItem& root = GetResources().Index();
    for (int32_t i = 0; i < MainColorCount; ++i) {
        const NString name = IndexedName("maincolor", i);
        if (item.HasAttribute(name)) root.SetAttribute(name, item.GetAttribute());
    }
    NString one;
    NString::FromDouble(one, 1.0, 6);
    for (const char* name : {"ResizeX", "ResizeY"}) {
        NString text;
        NString::FromDouble(text, SizeFactorFromText(item.GetAttributeOrDefault(NString(name), one)), 12);
        root.SetAttribute(NString(name), text);
    }
}

void NBaseStyle::SaveConfiguration(NStyleConfigurationItem& item) {
    NXMLItem& root = GetResources().Index();
    for (int32_t i = 0; i < MainColorCount; ++i) {
        const NString name = IndexedName("maincolor", i);
        item.SetAttribute(name, root.GetRequiredAttribute(name));
    }
    NString text;
    item.SetAttribute(NString("ResizeX"), NString::FromDouble(text, resizeX_, 12));
    item.SetAttribute(NString("ResizeY"), NString::FromDouble(text, resizeY_, 12));
}

// ---- Definition ---------------------------------------------------------------------------------------

bool (*NBaseStyle::configurationWindow)(NBaseStyle& style, NControl* owner, bool textured) = nullptr;

bool NBaseStyle::ShowConfiguration(NControl* owner) {
    return configurationWindow != nullptr && configurationWindow(*this, owner, false);
}

void NBaseStyle::LoadDefinition(NWindows* root) {
    NResourceLibrary& library = BeginDefinitionLoad(root);
    auto definition = std::make_unique<Definition>();
    ReadDefinition(library, *definition);
    AddMissingDefinitionItems(library.Index());
    CommitDefinition(*definition);
}

NResourceLibrary& NBaseStyle::BeginDefinitionLoad(NWindows* root) {
    NStyle::LoadDefinition(root);
    if (!resources_) LoadDefaultResources();
    return GetResources();
}

NStyleImageSource NBaseStyle::ImageSourceFor(const Definition& definition, NResourceLibrary& library) const noexcept {
    NStyleImageSource source;
    source.resources = &library;
    source.resizeX = definition.resizeX;
    source.resizeY = definition.resizeY;
    for (int32_t i = 0; i < MainColorCount; ++i) source.mainColors[i] = definition.mainColors[i];
    source.renderer = renderer_;
    return source;
}

NStyleImageSource NBaseStyle::ImageSource() const noexcept {
    NStyleImageSource source;
    source.resources = resources_.get();
    source.resizeX = resizeX_;
    source.resizeY = resizeY_;
    for (int32_t i = 0; i < MainColorCount; ++i) source.mainColors[i] = mainColors_[i];
    source.renderer = renderer_;
    return source;
}

namespace {

// Metrics scaled after reading: 1 by the horizontal factor, 2 by the vertical one.
constexpr uint8_t MetricScaling[NStyleMetricCount] = {0, 0, 1, 0, 1, 0, 2, 0, 2, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 1, 2, 1, 2, 2, 1, 1, 0};

void ReadControlSizes(const NXMLItem& root, NBaseStyle::Definition& d) {
    const NXMLItem& defaults = RequiredSubItem(root, NString("defaultcontrolsizes"));
    const NXMLItem& minimals = RequiredSubItem(root, NString("minimalcontrolsizes"));
    const int32_t defaultX = IntegerOf(&defaults, NString("x"), 12);
    const int32_t defaultY = IntegerOf(&defaults, NString("y"), 12);
    const int32_t minimalX = IntegerOf(&minimals, NString("x"), 12);
    const int32_t minimalY = IntegerOf(&minimals, NString("y"), 12);
    for (int32_t t = int32_t(NControlType::Panel); t < NControlTypeCount; ++t) {
        const NString name = NControlTypeNames.GetName(t);
        NBaseStyle::ControlSize& minimal = d.minimalSizes[t];
        NBaseStyle::ControlSize& def = d.defaultSizes[t];
        minimal.x = IntegerOf(&minimals, name + NString("x"), defaultX);
        minimal.y = IntegerOf(&minimals, name + NString("y"), defaultY);
        def.x = Scaled(IntegerOf(&defaults, name + NString("x"), std::max(minimal.x, minimalX)), d.resizeX);
        def.y = Scaled(IntegerOf(&defaults, name + NString("y"), std::max(minimal.y, minimalY)), d.resizeY);
    }
}

void ReadMetrics(const NXMLItem& root, NBaseStyle::Definition& d) {
    for (int32_t i = 0; i < NStyleMetricCount; ++i) d.metrics[i] = IntegerOf(&root, NStyleMetricNames.GetName(i), 0);
    const int32_t iconSize = d.metrics[int32_t(NStyleMetric::CheckBoxIconSize)];
    NBaseStyle::ControlSize& def = d.defaultSizes[int32_t(NControlType::CheckBox)];
    NBaseStyle::ControlSize& minimal = d.minimalSizes[int32_t(NControlType::CheckBox)];
    def.x = std::max(def.x, iconSize);
    def.y = std::max(def.y, 0);
    minimal.x = std::max(minimal.x, iconSize);
    minimal.y = std::max(minimal.y, 0);
    for (int32_t i = 0; i < NStyleMetricCount; ++i)
        if (MetricScaling[i] == 1) d.metrics[i] = Scaled(d.metrics[i], d.resizeX);
    for (int32_t i = 0; i < NStyleMetricCount; ++i)
        if (MetricScaling[i] == 2) d.metrics[i] = Scaled(d.metrics[i], d.resizeY);
}

// One standard font: its face (a system font named by a "face" sub-item, else the library entry named by
// "id"), its size and its spacing.
std::unique_ptr<NFont> ReadFont(const NXMLItem& item, float factor, const NBaseStyle::Definition& d,
                                NResourceLibrary& library) {
    auto font = std::make_unique<NFont>();
    // The height defaults to 12; the font's factor and the size factor apply once. Applying them again (to
    // a default already multiplied by the factor, or to the item's scaled height for a face without one)
    // gives plainly wrong sizes growing with their square: a "large4" taken from "large3" 9 times its
    // size instead of 3, a face at size factor 1.5 drawn at 2.25 times its height.
    float height = float(NumberOf(&item, NString("height"), 12.0)) * factor * float(d.resizeY);
    float width = float(NumberOf(&item, NString("width"), 0.0)) * factor * float(d.resizeX);

    bool faceSet = false;
    for (int32_t i = 0; i < item.SubItemCount() && !faceSet; ++i) {
        const NXMLItem* face = item.SubItem(i);
        if (face->GetName().CompareNoCase(NString("face")) != 0) continue;
        const NString name = face->GetAttributeOrDefault(NString("name"), NString());
        if (name.IsEmpty()) continue;
        NFont::ReScanSystemFonts();
        const bool bold = uint8_t(IntegerOf(face, NString("bold"), 0)) != 0;
        const bool italic = uint8_t(IntegerOf(face, NString("italic"), 0)) != 0;
        try {
            font->LoadSystemFont(name, bold, italic, true);
        } catch (const NException&) {
            continue;  // not installed: the next face
        }
        faceSet = true;
        // A face's own size replaces the item's; without one the item's (already scaled) size stays, as
        // scaling it a second time would give the squared size above.
        if (HasAttribute(face, NString("height")))
            height = float(NumberOf(face, NString("height"), 0.0)) * factor * float(d.resizeY);
        if (HasAttribute(face, NString("width")))
            width = float(NumberOf(face, NString("width"), 0.0)) * factor * float(d.resizeX);
    }
    if (!faceSet) {
        const NString id = item.GetRequiredAttribute(NString("id"));
        NMemoryStream& bytes = library.GetResource(id).GetMemoryStream();
        // The font copies the bytes: it outlives this library.
        font->LoadFromMemory(bytes.GetCurrentData(), int32_t(bytes.GetSize()));
        font->SynthesizeStyle(uint8_t(IntegerOf(&item, NString("bold"), 0)) != 0,
                              uint8_t(IntegerOf(&item, NString("italic"), 0)) != 0);
    }

    // A refused size is tried again at 90 %, a bounded number of times (enough to bring any finite size
    // into the accepted range); the width shrinks with the height, so a width the face refuses cannot keep
    // the loop going. A size that is never accepted fails the load rather than leave the font unsized: an
    // unsized font draws no text, a failure the load would report as success. An infinite size would
    // never shrink and so never end the loop; it fails at once.
    if (!std::isfinite(height) || !std::isfinite(width))
        NThrowGeneral(TranslateText("Unable to accept required font size."));
    const bool sizeWanted = height >= 1.0f || width >= 1.0f;
    bool sized = false;
    for (int32_t attempt = 0; !sized && (height >= 1.0f || width >= 1.0f); ++attempt) {
        try {
            font->SetSize(double(height), double(width));
            sized = true;
        } catch (const NException&) {
            if (attempt + 1 >= MaxFontSizeAttempts) throw;
            height *= 0.9f;
            width *= 0.9f;
        }
    }
    if (sizeWanted && !sized) NThrowGeneral(TranslateText("Unable to accept required font size."));
    font->SetSpacing(IntegerOf(&item, NString("spacebetweenchars"), 0));
    return font;
}

void ReadFonts(const NXMLItem& root, NBaseStyle::Definition& d, NResourceLibrary& library) {
    const NXMLItem& fonts = RequiredSubItem(root, NString("fonts"));
    for (int32_t k = 0; k < NStdFontCount; ++k) {
        const NXMLItem* item;
        float factor = 1.0f;
        if (k == int32_t(NStdFont::Large4)) {
            item = fonts.FindSubItem(NString("large4"));
            if (item == nullptr) {
                item = &RequiredSubItem(fonts, NString("large3"));
                factor = 3.0f;
            }
        } else {
            item = &RequiredSubItem(fonts, NStdFontNames.GetName(k));
        }
        d.fonts[k] = ReadFont(*item, factor, d, library);
    }
}

void ReadCursors(NBaseStyle::Definition& d, NResourceLibrary& library) {
    for (int32_t c = 0; c < NStdCursorCount; ++c) {
        NResourceEntry& entry = library.GetResource(NString("cursor") + NStdCursorNames.GetName(c));
        NBaseStyle::CursorPicture& cursor = d.cursors[c];
        cursor.hotSpotX = int16_t(IntegerOf(entry.element, NString("hotx"), 0));
        cursor.hotSpotY = int16_t(IntegerOf(entry.element, NString("hoty"), 0));
        cursor.minimalAlpha = uint8_t(IntegerOf(entry.element, NString("minalpha"), 50));
        cursor.picture = std::make_unique<NBitmap>();
        LoadTGAFromResource(*cursor.picture, entry, true);
    }
}

void ReadColors(const NXMLItem& root, NBaseStyle::Definition& d) {
    const NXMLItem empty(NString("colors"));
    const NXMLItem* colors = root.FindSubItem(NString("colors"));
    if (colors == nullptr) colors = &empty;
    for (int32_t j = 0; j < NStdColorCount; ++j)
        d.colors[j] = NColor::FromHexString(colors->GetRequiredAttribute(NStdColorNames.GetName(j)));
    d.disabledAlpha = float(NumberOf(colors, NString("disabledalpha"), 1.0));
    d.focusedAlpha = float(NumberOf(colors, NString("focusedalpha"), 1.0));
    d.highlightedAlpha = float(NumberOf(colors, NString("highlightedalpha"), 1.0));
    d.clickedAlpha = float(NumberOf(colors, NString("clickedalpha"), 1.0));
}

void ReadContentRendering(const NXMLItem& root, NBaseStyle::Definition& d) {
    const NXMLItem* rendering = root.FindSubItem(NString("contentrendering"));
    for (int32_t t = 0; t < NControlTypeCount; ++t) {
        const NXMLItem* kind = rendering != nullptr ? rendering->FindSubItem(NControlTypeNames.GetName(t)) : nullptr;
        d.contentRendering[t].invert = int8_t(uint8_t(IntegerOf(kind, NString("invert"), -1)));
        d.contentRendering[t].textShadowAlpha = uint8_t(IntegerOf(kind, NString("textshadowalpha"), 100));
    }
}

}  // namespace

void NBaseStyle::ReadDefinition(NResourceLibrary& library, Definition& d) {
    const NXMLItem& root = library.Index();

    for (int32_t i = 0; i < MainColorCount; ++i)
        d.mainColors[i] =
            NColor::FromHexString(root.GetAttributeOrDefault(IndexedName("maincolor", i), NString("FFFFFFFF")));
    d.iconColor = NColor::FromHexString(root.GetRequiredAttribute(NString("iconcolor")));
    d.resizeX = SizeFactorFromText(root.GetAttributeOrDefault(NString("ResizeX"), NString("1")));
    d.resizeY = SizeFactorFromText(root.GetAttributeOrDefault(NString("ResizeY"), NString("1")));

    ReadControlSizes(root, d);
    ReadMetrics(root, d);

    const NStyleImageSource images = ImageSourceFor(d, library);
    const bool invertIcons = IntegerOf(&root, NString("inverticons"), 0) != 0;
    for (int32_t i = 0; i < IconCount; ++i) {
        d.icons[i] = std::make_unique<NBitmap>();
        LoadStyleImage(images, *d.icons[i], NString("icon") + NStdIconNames.GetName(i), true);
        if (invertIcons) InvertColours(*d.icons[i]);
    }
    const bool invertBitmaps = IntegerOf(&root, NString("invertbitmaps"), 0) != 0;
    for (int32_t i = 0; i < NStdBitmapCount; ++i) {
        d.messageBitmaps[i] = std::make_unique<NBitmap>();
        LoadStyleImage(images, *d.messageBitmaps[i], NString("bitmap") + NStdBitmapNames.GetName(i), true);
        if (invertBitmaps) InvertColours(*d.messageBitmaps[i]);
    }

    ReadFonts(root, d, library);
    ReadCursors(d, library);
    ReadColors(root, d);
    ReadContentRendering(root, d);
}

void NBaseStyle::AddMissingDefinitionItems(NXMLItem& root) {
    root.GetOrAddSubItem(NString("colors"));
    NXMLItem* rendering = root.GetOrAddSubItem(NString("contentrendering"));
    for (int32_t t = 0; t < NControlTypeCount; ++t) rendering->GetOrAddSubItem(NControlTypeNames.GetName(t));
}

void NBaseStyle::CommitDefinition(Definition& d) noexcept {
    for (int32_t c = 0; c < NStdCursorCount; ++c) {
        cursors_[c].SetPicture(d.cursors[c].picture.release());
        cursors_[c].hotSpotX = d.cursors[c].hotSpotX;
        cursors_[c].hotSpotY = d.cursors[c].hotSpotY;
        cursors_[c].alphaThreshold = d.cursors[c].minimalAlpha;
    }
    for (int32_t k = 0; k < NStdFontCount; ++k) fonts_[k].swap(d.fonts[k]);
    for (int32_t i = 0; i < IconCount; ++i) icons_[i].swap(d.icons[i]);
    for (int32_t i = 0; i < NStdBitmapCount; ++i) messageBitmaps_[i].swap(d.messageBitmaps[i]);
    std::copy(std::begin(d.colors), std::end(d.colors), colors_);
    std::copy(std::begin(d.metrics), std::end(d.metrics), metrics_);
    disabledAlpha_ = d.disabledAlpha;
    focusedAlpha_ = d.focusedAlpha;
    highlightedAlpha_ = d.highlightedAlpha;
    clickedAlpha_ = d.clickedAlpha;
    std::copy(std::begin(d.mainColors), std::end(d.mainColors), mainColors_);
    iconColor_ = d.iconColor;
    resizeX_ = d.resizeX;
    resizeY_ = d.resizeY;
    std::copy(std::begin(d.defaultSizes), std::end(d.defaultSizes), defaultSizes_);
    std::copy(std::begin(d.minimalSizes), std::end(d.minimalSizes), minimalSizes_);
    std::copy(std::begin(d.contentRendering), std::end(d.contentRendering), contentRendering_);
    definitionLoaded_ = true;
}

// ---- Lookups ------------------------------------------------------------------------------------------

NBitmap* NBaseStyle::GetStdIcon(NStdIcon icon, NControl*, uint8_t) {
    auto* row = RowOf(icons_, int32_t(icon));
    return row != nullptr ? row->get() : nullptr;
}

NBitmap* NBaseStyle::GetStdBitmap(NStdBitmap bitmap, NControl*, uint8_t) {
    auto* row = RowOf(messageBitmaps_, int32_t(bitmap));
    return row != nullptr ? row->get() : nullptr;
}

NFont* NBaseStyle::GetFont(NStdFont font, NControl*, uint8_t) {
    auto* row = RowOf(fonts_, int32_t(font));
    return row != nullptr ? row->get() : nullptr;
}

NCursor* NBaseStyle::GetCursor(NStdCursor cursor) { return RowOf(cursors_, int32_t(cursor)); }

int32_t NBaseStyle::GetMetric(NStyleMetric metric) {
    const int32_t* row = RowOf(metrics_, int32_t(metric));
    return row != nullptr ? *row : 0;
}

const NBaseStyle::ControlSize* NBaseStyle::DefaultSizeOf(NControlType type) const noexcept {
    const int32_t t = int32_t(type);
    // A kind outside the size tables would read past them (see RowOf).
    return t >= 0 && t < NControlTypeCount ? &defaultSizes_[t] : nullptr;
}

const NBaseStyle::ControlSize* NBaseStyle::MinimalSizeOf(NControlType type) const noexcept {
    const int32_t t = int32_t(type);
    return t >= 0 && t < NControlTypeCount ? &minimalSizes_[t] : nullptr;
}

const NBaseStyle::ContentRendering* NBaseStyle::ContentRenderingOf(NControlType type) const noexcept {
    const int32_t t = int32_t(type);
    return t >= 0 && t < NControlTypeCount ? &contentRendering_[t] : nullptr;
}

uint8_t NBaseStyle::GetTextShadowAlpha(NControl* control) {
    const ContentRendering* row = control != nullptr ? ContentRenderingOf(control->controlType) : nullptr;
    return row != nullptr ? row->textShadowAlpha : 0;
}

NColor& NBaseStyle::GetColor(NColor& colour, NStdColor role, NControl* control, uint8_t state) {
    const int32_t r = int32_t(role);
    // A role outside the colour table would read past it: transparent black instead.
    if (r < 0 || r >= NStdColorCount) return colour = NColor{};
    colour = colors_[r];
    if (control == nullptr) return colour;

    float factor = (state & NVisualState::Enabled) != 0 ? 1.0f : disabledAlpha_;
    if ((state & NVisualState::Focused) != 0) factor *= focusedAlpha_;
    if ((state & NVisualState::Highlighted) != 0) factor *= highlightedAlpha_;
    if ((state & NVisualState::Clicked) != 0) factor *= clickedAlpha_;
    const float alpha = float(colour.alpha) * factor;
    // A factor that is not a number from a definition gives transparent, never an undefined conversion.
    colour.alpha = !(alpha > 0.0f) ? 0 : alpha >= 255.0f ? 255 : uint8_t(alpha);

    if (r < int32_t(NStdColor::Red) &&
        control->GetFlag(NControlFlag::InvertBackground) != control->GetFlag(NControlFlag::InvertedColours)) {
        // Brightness inverted, hue and saturation kept.
        const uint8_t value = colour.Value();
        colour.FromHSV(colour.Hue(), colour.Saturation(), uint8_t(255 - value));
    }
    return colour;
}

// ---- Geometry -----------------------------------------------------------------------------------------

void NBaseStyle::BordersOf(NControl* control, bool inner, int32_t& x, int32_t& y) {
    if (control->GetFlag(NControlFlag::SystemBorder)) {
        x = metrics_[int32_t(NStyleMetric::WindowBorderSizeX)];
        y = metrics_[int32_t(NStyleMetric::WindowBorderSizeY)];
        return;
    }
    x = y = 0;
    GetBorders(control->controlType, inner, x, y);
}

int32_t NBaseStyle::CaptionHeightOf(NControl* control, bool withSystemBorder) {
    return GetCaptionHeight(control->controlType, control->captionType,
                            withSystemBorder && control->GetFlag(NControlFlag::SystemBorder));
}

void NBaseStyle::ApplyCaptionToRect(NControl* control, NRect& rect) {
    if (HasCaption(control)) rect.top = CaptionHeightOf(control, true);
}

int32_t NBaseStyle::AddBorders(NControl* control, bool vertical, int32_t size) {
    int32_t bx, by;
    BordersOf(control, false, bx, by);
    return size + 2 * (vertical ? by : bx);
}

int32_t NBaseStyle::RemoveBorders(NControl* control, bool vertical, int32_t size) {
    int32_t bx, by;
    BordersOf(control, false, bx, by);
    return size - 2 * (vertical ? by : bx);
}

void NBaseStyle::GetClientRects(NControl* control, NRect& frame, NRect& client) {
    const int32_t w = control->ShownWidth();
    const int32_t h = control->ShownHeight();
    int32_t bx, by;
    BordersOf(control, false, bx, by);
    frame = NRect{bx, by, w - bx - 1, h - by - 1};
    ApplyCaptionToRect(control, frame);
    BordersOf(control, true, bx, by);
    client = NRect{bx, by, w - bx - 1, h - by - 1};
    ApplyCaptionToRect(control, client);
}

bool NBaseStyle::HitTest(NControl* control, int32_t x, int32_t y) {
    // The point is relative to the control and its visible part is kept in window coordinates: compare
    // them in window coordinates, since the point taken as it stands would miss every control away from
    // the window's origin (int64: a point far outside must not wrap into the rectangle).
    const NRect& clip = control->clipRect;
    const int64_t wx = int64_t{x} + control->windowX;
    const int64_t wy = int64_t{y} + control->windowY;
    return wx >= clip.left && wx <= clip.right && wy >= clip.top && wy <= clip.bottom;
}

bool NBaseStyle::IsInCaption(NControl* control, int32_t, int32_t y) {
    if (HasCaption(control)) return y < CaptionHeightOf(control, false);
    // Without a caption the drag band is the inner top border as the rectangles measure it: the window
    // border metric for a system-bordered window, so the band ends where its client rectangle begins.
    int32_t bx, by;
    BordersOf(control, true, bx, by);
    return y < by;
}

void NBaseStyle::GetMinimalClientSize(NControl* control, int32_t& width, int32_t& height) {
    const ControlSize* minimal = MinimalSizeOf(control->controlType);
    if (minimal == nullptr) {
        width = height = 0;
        return;
    }
    int32_t bx, by;
    BordersOf(control, false, bx, by);
    width = minimal->x - 2 * bx;
    height = minimal->y - 2 * by;
}

void NBaseStyle::GetDefaultSize(NControl* control, int32_t& width, int32_t& height) {
    const ControlSize* def = DefaultSizeOf(control->controlType);
    const ControlSize* minimal = MinimalSizeOf(control->controlType);
    if (def == nullptr || minimal == nullptr) {
        width = height = 0;
        return;
    }
    width = std::max(def->x, minimal->x);
    height = std::max(def->y, minimal->y);
}

void NBaseStyle::GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) {
    width = 0;
    if (HasCaption(control)) {
        height = CaptionHeightOf(control, true);
        return;
    }
    int32_t bx, by;
    BordersOf(control, true, bx, by);
    height = 2 * by;
}

void NBaseStyle::AddFrame(NControl* control, int32_t contentWidth, int32_t contentHeight, int32_t& width,
                          int32_t& height, bool inner) {
    int32_t bx, by;
    BordersOf(control, inner, bx, by);
    width = contentWidth + 2 * bx;
    height = HasCaption(control) ? contentHeight + CaptionHeightOf(control, true) + by : contentHeight + 2 * by;
}

NObject* NBaseStyle::GetContentPicture(NControl*, NCaptionButton*, int32_t) { return nullptr; }

int32_t NBaseStyle::ScaleX(int32_t value) { return Scaled(value, resizeX_); }

int32_t NBaseStyle::ScaleY(int32_t value) { return Scaled(value, resizeY_); }

void NBaseStyle::PrepareControl(NControl* control) {
    bool inverted = false;
    for (NControl* c = control; c != nullptr; c = c->parent) {
        const ContentRendering* row = ContentRenderingOf(c->controlType);
        if (row == nullptr) continue;
        if (row->invert == 1) {
            inverted = true;
            break;
        }
        if (row->invert == 0) break;
    }
    control->SetFlag(NControlFlag::InvertedColours, inverted);
}

int32_t NBaseStyle::PreprocessEvent(NControl*, NSystemEvent*) { return 0; }

void NBaseStyle::ReleaseControl(NControl*) {}
