#pragma once
// NBaseStyle: the style that holds the tables every style answers from: standard cursors, fonts, icons,
// message bitmaps and colours, the style metrics, the state alpha factors, the default and minimal size
// of each control kind, the per-kind content rendering and the size factors, all read from the style
// definition on the index root of the style's resource library. It computes colours for a control in a
// visual state, border, caption and client geometry, default and collapsed sizes, hit tests and scaling,
// and moves the style configuration (main colours, size factors) in and out of the library.
//
// Painting, the class description and the caption and border sizes of each kind come from the derived
// textured style.
//
// A definition is read whole into a fresh set of tables (Definition) and put in place only when the whole
// load succeeded: a damaged or hostile definition leaves the previous one in use, unchanged. Cursors keep
// their identity across loads (window systems keep pointers to them); fonts and pictures are new objects
// after every successful load, valid until the next one.

#include <cstdint>
#include <memory>

#include "graphics/NColor.h"
#include "gui/control/NCursor.h"
#include "gui/style/NStyle.h"
#include "streams/xml/NXMLItem.h"
#include "styles/NStyleImages.h"

class NBitmap;
class NFont;
class NResourceLibrary;
class NXMLItem;

// The style configuration: the attributes "Style", "maincolor0" to "maincolor3", "ResizeX" and "ResizeY".
// Kept in "Style.cfg" under the element "StyleConfiguration"; readers ignore the element's name.
struct NStyleConfigurationItem : public NXMLItem {
    NStyleConfigurationItem() : NXMLItem(NString("StyleConfiguration")) {}
};

class NBaseStyle : public NStyle {
public:
    static constexpr int32_t IconCount = 53;  // the style's icons: "left" to "phone"
    static constexpr int32_t MainColorCount = NStyleImageSource::MainColorCount;

    struct ControlSize {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct ContentRendering {
        // 1: controls of the kind use inverted colours; 0: they do not; other values leave it to the
        // enclosing control.
        int8_t invert = -1;
        uint8_t textShadowAlpha = 100;
    };
    struct CursorPicture {
        std::unique_ptr<NBitmap> picture;
        int16_t hotSpotX = 0;
        int16_t hotSpotY = 0;
        uint8_t minimalAlpha = 50;
    };

    // Everything one definition load fills, read before any of it is put in place.
    struct Definition {
        Definition();
        ~Definition();
        Definition(const Definition&) = delete;
        Definition& operator=(const Definition&) = delete;

        CursorPicture cursors[NStdCursorCount];
        std::unique_ptr<NFont> fonts[NStdFontCount];
        std::unique_ptr<NBitmap> icons[IconCount];
        std::unique_ptr<NBitmap> messageBitmaps[NStdBitmapCount];
        NColor colors[NStdColorCount] = {};
        int32_t metrics[NStyleMetricCount] = {};
        float disabledAlpha = 1.0f;
        float focusedAlpha = 1.0f;
        float highlightedAlpha = 1.0f;
        float clickedAlpha = 1.0f;
        NColor mainColors[MainColorCount] = {};
        NColor iconColor;
        double resizeX = 1.0;
        double resizeY = 1.0;
        ControlSize defaultSizes[NControlTypeCount] = {};
        ControlSize minimalSizes[NControlTypeCount] = {};
        ContentRendering contentRendering[NControlTypeCount] = {};
    };

    // Where the built-in style library is looked for: the resource library of the GUI root's module
    // (null when unknown) and the full path of the module's file (empty when unknown).
    struct ModuleSource {
        NResourceLibrary* resources = nullptr;
        NString modulePath;
    };
    // Fills the module source of a GUI root (which may be null); installed by the module layer, which the
    // GUI does not link. Without one, only the current folder is searched.
    using ModuleSourceReader = void (*)(NWindows* root, ModuleSource& source);
    static void SetModuleSourceReader(ModuleSourceReader reader) noexcept;

    // Empty cursors, fonts and pictures, no library, main and icon colours 0, size factors 1; the tables
    // are zero until the first definition load, after which lookups are meaningful.
    NBaseStyle();
    // Deletes the library, then the message bitmaps, icons, fonts and cursors, then the NStyle part.
    ~NBaseStyle() override;
    NBaseStyle(const NBaseStyle&) = delete;
    NBaseStyle& operator=(const NBaseStyle&) = delete;

    // ---- NStyle operations --------------------------------------------------------------------------

    // Reads a new library from the stream; it replaces the old one only when the whole read succeeded.
    void LoadResources(NStream& stream) override;
    // Writes the library (index compressed, then the data). Throws without a library.
    void SaveResources(NStream& stream) override;
    // Copies "maincolor0" to "maincolor3" (when present) and "ResizeX", "ResizeY" (default 1) from the item
    // onto the library's index root; the definition is not reloaded. Throws without a library.
    void LoadConfiguration(NStyleConfigurationItem& item) override;
    // Writes the root's "maincolor0" to "maincolor3" (each required) and the size factors onto the item.
    void SaveConfiguration(NStyleConfigurationItem& item) override;
    // Stores the GUI root, takes the built-in library when none is loaded, and reads the whole definition;
    // on any failure the previous definition stays in place and the exception passes on: keeping what was
    // read before the failure would corrupt the style, with colours, sizes and fonts of two definitions.
    void LoadDefinition(NWindows* root) override;
    // Runs the vector style's configuration window through the installed window maker; false without one.
    bool ShowConfiguration(NControl* owner) override;
    // Numbers outside the tables answer null.
    NBitmap* GetStdIcon(NStdIcon icon, NControl* control, uint8_t state) override;
    NBitmap* GetStdBitmap(NStdBitmap bitmap, NControl* control, uint8_t state) override;
    NFont* GetFont(NStdFont font, NControl* control, uint8_t state) override;
    NCursor* GetCursor(NStdCursor cursor) override;
    // The role's colour; for a control, its alpha scaled by the state alphas and its brightness inverted
    // for roles below "red" when exactly one of the control's invert-background and inverted-colours
    // flags is set. A role outside the table gives transparent black.
    NColor& GetColor(NColor& colour, NStdColor role, NControl* control, uint8_t state) override;
    // A metric outside the table is 0.
    int32_t GetMetric(NStyleMetric metric) override;
    // The text-shadow alpha of the control's kind; 0 for a kind outside the table.
    uint8_t GetTextShadowAlpha(NControl* control) override;
    void ApplyCaptionToRect(NControl* control, NRect& rect) override;
    int32_t AddBorders(NControl* control, bool vertical, int32_t size) override;
    int32_t RemoveBorders(NControl* control, bool vertical, int32_t size) override;
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override;
    // Inside the control's clip rectangle.
    bool HitTest(NControl* control, int32_t x, int32_t y) override;
    bool IsInCaption(NControl* control, int32_t x, int32_t y) override;
    // (0, 0) for a kind outside the table.
    void GetMinimalClientSize(NControl* control, int32_t& width, int32_t& height) override;
    void GetDefaultSize(NControl* control, int32_t& width, int32_t& height) override;
    void GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) override;
    // Null.
    NObject* GetContentPicture(NControl* control, NCaptionButton* item, int32_t argument) override;
    // The value times the size factor, truncated toward zero.
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    void AddFrame(NControl* control, int32_t contentWidth, int32_t contentHeight, int32_t& width, int32_t& height,
                  bool inner) override;
    // Sets or clears the control's inverted-colours flag from the invert values of its kind and its
    // ancestors' kinds: the nearest 0 or 1 decides; none clears it.
    void PrepareControl(NControl* control) override;
    // 0: no event is consumed.
    int32_t PreprocessEvent(NControl* control, NSystemEvent* event) override;
    // Nothing is attached to controls here.
    void ReleaseControl(NControl* control) override;

    // ---- Operations of the base style, after those of NStyle -----------------------------------------

    // The caption height of a control kind with a caption type; with the system border the window's own.
    virtual int32_t GetCaptionHeight(NControlType type, NCaptionType caption, bool systemBorder) = 0;
    // The outer (inner false) or inner borders of a control kind.
    virtual void GetBorders(NControlType type, bool inner, int32_t& x, int32_t& y) = 0;

    // ---- Library and definition ------------------------------------------------------------------------

    // The loaded library; throws "Style resources have not been loaded." without one.
    NResourceLibrary& GetResources();
    bool HasResources() const noexcept { return resources_ != nullptr; }
    // Puts library (may be null) in place of the loaded one, which is returned; the definition read from
    // the old one stays in place.
    std::unique_ptr<NResourceLibrary> ExchangeResources(std::unique_ptr<NResourceLibrary> library) noexcept;
    // Loads the built-in library: the module's resource "nstyle", else "nstyle.nrf" beside the module's
    // file, else in the current folder; none throws "No style definition has been found.".
    void LoadDefaultResources();
    // Loads the built-in library of the module the source describes: its resource "nstyle", else
    // "nstyle.nrf" beside its file. False, with the library as it was, when it has neither; a library
    // that cannot be read throws.
    bool LoadBuiltInResources(const ModuleSource& source);
    // True once a definition was put in place.
    bool IsDefinitionLoaded() const noexcept { return definitionLoaded_; }

    // The configuration windows live above the dialogs, which this library is below: the GUI start-up
    // installs the function that builds and runs them (textured: the textured style's window). Null: none.
    static bool (*configurationWindow)(NBaseStyle& style, NControl* owner, bool textured);

    // The size factor a definition or configuration text gives: 0, negative and non-numeric factors read
    // as 1, others are clamped to the configuration's range.
    static double SizeFactorFromText(const NString& text);

    // ---- Reading ---------------------------------------------------------------------------------------

    NColor GetMainColor(int32_t i) const noexcept { return i >= 0 && i < MainColorCount ? mainColors_[i] : NColor{}; }
    void SetMainColor(int32_t i, NColor colour) noexcept {
        if (i >= 0 && i < MainColorCount) mainColors_[i] = colour;
    }
    // The variable of main colour i, which a colour button may be bound to; null outside 0 to 3.
    NColor* MainColorVariable(int32_t i) noexcept { return i >= 0 && i < MainColorCount ? &mainColors_[i] : nullptr; }
    NColor GetIconColor() const noexcept { return iconColor_; }
    double GetResizeX() const noexcept { return resizeX_; }
    double GetResizeY() const noexcept { return resizeY_; }
    // The table rows of a kind (null outside the table).
    const ControlSize* DefaultSizeOf(NControlType type) const noexcept;
    const ControlSize* MinimalSizeOf(NControlType type) const noexcept;
    const ContentRendering* ContentRenderingOf(NControlType type) const noexcept;
    float DisabledAlpha() const noexcept { return disabledAlpha_; }
    float FocusedAlpha() const noexcept { return focusedAlpha_; }
    float HighlightedAlpha() const noexcept { return highlightedAlpha_; }
    float ClickedAlpha() const noexcept { return clickedAlpha_; }
    // What loading pictures needs of the style as it is now.
    NStyleImageSource ImageSource() const noexcept;

protected:
    // The first steps of every definition load: stores the GUI root and takes the built-in library when
    // none is loaded; returns the library.
    NResourceLibrary& BeginDefinitionLoad(NWindows* root);
    // Reads the vector part of the definition from the library's index root into definition; the style
    // and the index are unchanged. Throws on the first failure.
    void ReadDefinition(NResourceLibrary& library, Definition& definition);
    // Adds the empty "colors", "contentrendering" and per-kind items a definition lacks to the index root,
    // as a later SaveResources writes them. Run after a successful read, before CommitDefinition.
    static void AddMissingDefinitionItems(NXMLItem& root);
    // Puts a fully read definition in place; the old fonts and pictures go with the definition object.
    // They are read into fresh objects rather than into the style's own, as refilling those in place
    // would leave a failed load's fonts and pictures half replaced.
    void CommitDefinition(Definition& definition) noexcept;
    // What loading pictures needs of a definition being read (its size factors and main colours).
    NStyleImageSource ImageSourceFor(const Definition& definition, NResourceLibrary& library) const noexcept;

    // Border sizes (outer or inner) and caption height of a control, as the geometry uses them.
    void BordersOf(NControl* control, bool inner, int32_t& x, int32_t& y);
    int32_t CaptionHeightOf(NControl* control, bool withSystemBorder);

    // ---- Fields, in declaration order -------------------------------------------------------------------

    NCursor cursors_[NStdCursorCount];
    std::unique_ptr<NFont> fonts_[NStdFontCount];
    std::unique_ptr<NBitmap> icons_[IconCount];
    std::unique_ptr<NBitmap> messageBitmaps_[NStdBitmapCount];
    NColor colors_[NStdColorCount] = {};
    int32_t metrics_[NStyleMetricCount] = {};
    float disabledAlpha_ = 1.0f;
    float focusedAlpha_ = 1.0f;
    float highlightedAlpha_ = 1.0f;
    float clickedAlpha_ = 1.0f;
    std::unique_ptr<NResourceLibrary> resources_;
    NColor mainColors_[MainColorCount] = {};
    NColor iconColor_;
    double resizeX_ = 1.0;
    double resizeY_ = 1.0;
    ControlSize defaultSizes_[NControlTypeCount] = {};
    ControlSize minimalSizes_[NControlTypeCount] = {};
    ContentRendering contentRendering_[NControlTypeCount] = {};
    bool definitionLoaded_ = false;
};
