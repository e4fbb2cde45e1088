#pragma once
// Test helpers of the textured style: a style whose vector tables and element tables a test fills in
// code (flat colours a test can predict to the pixel, or small solid pictures), and a sample control that
// shows every kind and answers the style's questions about values, check state and locator.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "gui/control/NControl.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"

namespace NTexturedStyleTestSupport {

inline std::string Text(const NColor& c) {
    return "(" + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha) + ")";
}

// An element whose normal look (and only it) fills its rectangle flat with colour; width and height give
// the look's size, its natural size without pictures.
inline NTexturedStyle::Element FlatElement(NColor colour, int32_t width = 0, int32_t height = 0) {
    NTexturedStyle::Element element;
    NTexturedStyle::Look& look = element.looks[NTexturedStyle::Normal];
    look.color = colour;
    look.gradient = 0;
    look.width = width;
    look.height = height;
    look.defined = 1;
    return element;
}

// An element whose normal look is one solid w x h picture (drawn stretched, no corners).
inline NTexturedStyle::Element PictureElement(int32_t w, int32_t h, NColor colour) {
    NTexturedStyle::Element element;
    NTexturedStyle::Look& look = element.looks[NTexturedStyle::Normal];
    auto entry = std::make_unique<NTexturedStyle::BitmapEntry>();
    entry->bitmap.Resize({w, h}, false);
    std::fill_n(entry->bitmap.Pixels(), w * h, colour);
    look.pictures.push_back(std::move(entry));
    look.width = w;
    look.height = h;
    look.defined = 1;
    return element;
}

// An element with a flat look for every visual state: the colour, lighter when highlighted, darker when
// clicked, bluer when focused, grey when disabled; with a dark frame.
inline NTexturedStyle::Element StateElement(NColor colour) {
    NTexturedStyle::Element element;
    auto shade = [&](int32_t dr, int32_t dg, int32_t db) {
        auto c = [](int32_t v) { return uint8_t(std::clamp(v, 0, 255)); };
        return NColor{c(colour.blue + db), c(colour.green + dg), c(colour.red + dr), 255};
    };
    const NColor looks[NTexturedStyle::LookCount] = {colour,
                                                     shade(0, 0, 60),
                                                     shade(50, 50, 50),
                                                     shade(50, 50, 110),
                                                     shade(-60, -60, -60),
                                                     shade(-30, -30, -30),
                                                     NColor{128, 128, 128, 255}};
    for (int32_t i = 0; i < NTexturedStyle::LookCount; ++i) {
        NTexturedStyle::Look& look = element.looks[i];
        look.color = looks[i];
        look.rectangleColor = NColor{40, 40, 40, 255};
        look.gradient = i == 0 ? 24 : 0;
        look.defined = 1;
    }
    return element;
}

// A style with fixed vector tables (check-box icon size 12, shape colour blue, state alphas 1, disabled
// 0.5), element tables filled by the test and a bitmap renderer as a loaded style has.
class PaintStyle : public NTexturedStyle {
public:
    static constexpr NColor Red{0, 0, 255, 255};
    static constexpr NColor Green{0, 255, 0, 255};
    static constexpr NColor Blue{255, 0, 0, 255};
    static constexpr NColor Grey{160, 160, 160, 255};
    static constexpr NColor Yellow{0, 255, 255, 255};
    static constexpr NColor Cyan{255, 255, 0, 255};
    static constexpr NColor ShapeColor = Blue;

    explicit PaintStyle(const std::function<void(Tables&)>& fill) {
        metrics_[int32_t(NStyleMetric::CheckBoxIconSize)] = 12;
        metrics_[int32_t(NStyleMetric::AlphaEnabled)] = 255;
        metrics_[int32_t(NStyleMetric::AlphaDisabled)] = 128;
        colors_[int32_t(NStdColor::Shape)] = ShapeColor;
        colors_[int32_t(NStdColor::Text)] = NColor{0, 0, 0, 255};
        disabledAlpha_ = 0.5f;
        auto tables = std::make_unique<Tables>();
        fill(*tables);
        SetTables(std::move(tables));
        renderer_ = new NRenderer_NBitmap(false, true);
        renderer_->SetOwner(this);
    }
    // The tables are the test's: a GUI root's load only stores the root.
    void LoadDefinition(NWindows* root) override { NStyle::LoadDefinition(root); }
};

// Fills every element set with state elements of distinct colours, pictures for the dials, caption
// bands for the window sets and the kind frames.
inline void FillEveryKind(NTexturedStyle::Tables& t) {
    int32_t hue = 0;
    auto next = [&] {
        hue += 37;
        return NColor{uint8_t(60 + (hue * 3) % 160), uint8_t(60 + (hue * 7) % 160), uint8_t(60 + (hue * 5) % 160), 255};
    };
    for (NTexturedStyle::WindowElements* set : {&t.window, &t.panel, &t.control, &t.menu, &t.edit}) {
        set->frame = StateElement(next());
        for (NTexturedStyle::CaptionElement& caption : set->captions) {
            static_cast<NTexturedStyle::Element&>(caption) = StateElement(next());
            caption.captionHeight = 10;
            caption.captionImageHeight = 10;
            for (NTexturedStyle::Look& look : caption.looks) look.height = 10;
        }
    }
    t.button.element = StateElement(next());
    t.captionButton.element = StateElement(next());
    for (NTexturedStyle::CheckElements* set : {&t.checkBox, &t.radioButton}) {
        set->image = StateElement(next());
        set->on = StateElement(NColor{0, 160, 0, 255});
        set->off = StateElement(NColor{0, 0, 160, 255});
        set->grayed = StateElement(NColor{120, 120, 120, 255});
    }
    for (NTexturedStyle::TrackerElements* set : {&t.tracker, &t.progressBar}) {
        set->image = StateElement(next());
        set->selector = StateElement(next());
        set->borderSize = 4;
    }
    for (NTexturedStyle::DialElements* set : {&t.rotator, &t.knob}) {
        set->image = PictureElement(24, 24, next());
        set->selector = PictureElement(6, 6, NColor{255, 255, 255, 255});
        set->valueButton = StateElement(next());
        set->valueButton.looks[NTexturedStyle::Normal].height = 8;
        set->baseAngle = 0.785398;
        set->selectorRatio = 0.6;
    }
    // Dial pictures have one look: the disabled state shows through the state alpha.
    for (NTexturedStyle::DialElements* set : {&t.rotator, &t.knob}) {
        set->image.stateAlphas[NTexturedStyle::Disabled] = 96;
        set->selector.stateAlphas[NTexturedStyle::Disabled] = 96;
    }
    for (NTexturedStyle::ScrollBarElements* set : {&t.hScrollBar, &t.vScrollBar}) {
        set->image = StateElement(next());
        set->locator = StateElement(next());
        set->arrowSize = 8;
        set->minimalLocatorLength = 6;
    }
    for (NTexturedStyle::ItemElements* set : {&t.tabSet, &t.menuBar}) {
        set->image = StateElement(next());
        set->item = StateElement(next());
        set->selectedItem = StateElement(next());
    }
    t.tree.lineColor = NColor{0, 0, 0, 160};
    t.tree.fillColor = NColor{192, 192, 192, 192};
    t.tree.parentCrossOffset = 3;
    for (int32_t kind = 2; kind < NControlTypeCount; ++kind)
        if (kind != int32_t(NControlType::Static)) t.kindFrames[kind] = {1, 1, 0, 0};
}

// A control of any kind (top-level unless given a parent) that shows a chosen visual state and answers as
// a tracker, rotator, knob, check box, progress bar and scroll bar would.
class Sample : public NControl,
               public NValueControlView,
               public NCheckBoxView,
               public NProgressBarView,
               public NScrollBarView {
public:
    Sample(NControlType type, int32_t w, int32_t h, NControl* parent = nullptr) : NControl(parent, NString("sample")) {
        controlType = type;
        width = w;
        height = h;
    }

    uint8_t GetVisualState() override { return state; }

    int32_t GetBoundValueCount() override { return int32_t(values.size()); }
    double GetNormalizedValue(int32_t index) override { return values[size_t(index)]; }

    int32_t GetCheckState() override { return checkState; }
    bool IsRadioButton() override { return radio; }
    NBitmap* GetStateImage(int32_t s, uint8_t& alpha) override {
        askedState = s;
        alpha = 255;
        return ownPicture.get();
    }

    double GetFraction() override { return values.empty() ? 0.0 : values.back(); }

    void UpdateLocator(int32_t arrowSize, int32_t minimalLength) override { updatedWith = {arrowSize, minimalLength}; }
    int32_t GetLocatorFirst() override { return locatorFirst; }
    int32_t GetLocatorLast() override { return locatorLast; }
    bool IsDraggingLocator() override { return dragging; }
    int32_t HandleMouse(int32_t arrowSize, NSystemEvent*) override { return arrowSize; }

    uint8_t state = NVisualState::Enabled;
    std::vector<double> values;
    int32_t checkState = 0;
    bool radio = false;
    std::unique_ptr<NBitmap> ownPicture;
    int32_t askedState = -1;
    int32_t locatorFirst = 0;
    int32_t locatorLast = -1;
    bool dragging = false;
    std::pair<int32_t, int32_t> updatedWith{-1, -1};
};

}  // namespace NTexturedStyleTestSupport
