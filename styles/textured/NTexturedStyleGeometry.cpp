// NTexturedStyle: construction, the class description, the style file of the configuration, and the geometry the elements give: borders,
// captions, client rectangles, trackers and scroll bars; releasing a control's caption state.

#include <cmath>

#include "gui/control/NControl.h"
#include "styles/NStyleFiles.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"

NTexturedStyle::NTexturedStyle() : defaultStyleName("Default"), tables_(std::make_unique<Tables>()) {}

NTexturedStyle::~NTexturedStyle() = default;

float NTexturedStyle::StateFactor(uint8_t state) const noexcept {
    float factor = (state & NVisualState::Enabled) != 0 ? 1.0f : disabledAlpha_;
    if ((state & NVisualState::Focused) != 0) factor *= focusedAlpha_;
    if ((state & NVisualState::Highlighted) != 0) factor *= highlightedAlpha_;
    if ((state & NVisualState::Clicked) != 0) factor *= clickedAlpha_;
    return factor;
}

void NTexturedStyle::GetInfo(NStyleInfo& info) {
    info.first = 0;
    info.second = 1;
    info.className = NString("NTexturedStyle");
    info.description = NString("Universal textured style using XML definition");
    info.author = NString("Quindrel GUI library");
}

NString NTexturedStyle::GetStylesDirectory() { return TexturedStylesDirectory(stylesFolder_); }

void NTexturedStyle::LoadConfiguration(NStyleConfigurationItem& item) {
    LoadStyleFileConfiguration(*this, item, GetStylesDirectory(), defaultStyleName, styleName);
}

bool NTexturedStyle::ShowConfiguration(NControl* owner) {
    return configurationWindow != nullptr && configurationWindow(*this, owner, true);
}

void NTexturedStyle::SaveConfiguration(NStyleConfigurationItem& item) {
    NBaseStyle::SaveConfiguration(item);
    item.SetAttribute(NString("Style"), styleName);
}

// ---- Element sets of a kind ---------------------------------------------------------------------------

const NTexturedStyle::WindowElements* NTexturedStyle::Tables::WindowElementsOf(NControlType type) const noexcept {
    switch (type) {
    case NControlType::Window: return &window;
    case NControlType::Panel: return &panel;
    case NControlType::Control:
    case NControlType::ListBox:
    case NControlType::TreeControl: return &control;
    case NControlType::Edit:
    case NControlType::Switcher: return &edit;
    case NControlType::Menu: return &menu;
    default: return nullptr;
    }
}

const NTexturedStyle::CaptionElement* NTexturedStyle::GetWindowElement(NControlType type,
                                                                       NCaptionType caption) const noexcept {
    const int32_t c = static_cast<int32_t>(caption);
    if (c < 1 || c > 3) return nullptr;
    const WindowElements* set = tables_->WindowElementsOf(type);
    return set == nullptr ? nullptr : &set->captions[c - 1];
}

namespace {
NTexturedStyle::KindFrame FrameOf(const NTexturedStyle::Tables& tables, NControlType type) noexcept {
    const int32_t t = static_cast<int32_t>(type);
    return t >= 0 && t < NControlTypeCount ? tables.kindFrames[t] : NTexturedStyle::KindFrame{};
}

// The size a control shows: its collapsed size while collapsed, where that is set.
NVector2DT<int> ShownSize(const NControl& control) noexcept { return {control.ShownWidth(), control.ShownHeight()}; }

NRect Moved(const NRect& r, int32_t dx, int32_t dy) noexcept {
    return NRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The tracker's value box: shown with the value button enabled, the control's value-box flag set and
// room for 1.3 box widths. c is the box's natural width.
bool ValueBoxShown(const NTexturedStyle::TrackerElements& tracker, const NControl& control, int32_t width,
                   int32_t& c) noexcept {
    c = NTexturedStyle::NaturalSize(tracker.valueButton).x;
    return tracker.valueButtonEnabled != 0 && control.GetFlag(NControlFlag::TrackerValueBox) &&
           double(width) >= 1.3 * double(c);
}
}  // namespace

// ---- Borders, captions, rectangles -------------------------------------------------------------------

int32_t NTexturedStyle::GetCaptionHeight(NControlType type, NCaptionType caption, bool systemBorder) {
    // A switcher paints with the edit's elements but has no caption element of its own: its caption takes
    // no height, so its client and drag areas stay where they are.
    if (type == NControlType::Switcher) return 0;
    const CaptionElement* element = GetWindowElement(type, caption);
    if (element == nullptr) return 0;
    return systemBorder ? element->captionHeight : element->captionHeight + element->topBorder;
}

void NTexturedStyle::GetBorders(NControlType type, bool, int32_t& x, int32_t& y) {
    const KindFrame frame = FrameOf(*tables_, type);
    x = frame.borderX;
    y = frame.borderY;
}

void NTexturedStyle::GetClientRects(NControl* control, NRect& frame, NRect& client) {
    const NVector2DT<int> size = ShownSize(*control);
    bool done = false;
    if (control->controlType == NControlType::Tracker && tables_->tracker.valueButtonEnabled != 0 &&
        control->GetFlag(NControlFlag::TrackerValueBox)) {
        NRect box;
        GetTrackerValueRect(box, control);
        if (box.right >= box.left && box.bottom >= box.top) {
            frame = client = box;
            done = true;
        }
    } else if (control->controlType == NControlType::Rotator) {
        frame = client = NRect{0, 0, size.x - 1, size.y - 1};
        done = true;
    }
    if (!done) NBaseStyle::GetClientRects(control, frame, client);
    const KindFrame offset = FrameOf(*tables_, control->controlType);
    frame = Moved(frame, offset.contentOffsetX, offset.contentOffsetY);
    client = Moved(client, offset.contentOffsetX, offset.contentOffsetY);
}

void NTexturedStyle::GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) {
    const KindFrame frame = FrameOf(*tables_, control->controlType);
    const CaptionElement* caption = GetWindowElement(control->controlType, control->captionType);
    width = 0;
    height = caption != nullptr ? frame.borderY + caption->captionHeight : 2 * frame.borderY;
}

void NTexturedStyle::OffsetPressedContent(NControl* control, NRect& rect, int32_t) {
    const ButtonElement* set = control->controlType == NControlType::Button          ? &tables_->button
                               : control->controlType == NControlType::CaptionButton ? &tables_->captionButton
                                                                                     : nullptr;
    if (set == nullptr || (control->GetVisualState() & NVisualState::Clicked) == 0) return;
    rect = Moved(rect, set->contentMoveX, set->contentMoveY);
}

// ---- Trackers and scroll bars -------------------------------------------------------------------------

NRect& NTexturedStyle::GetTrackerValueRect(NRect& rect, NControl* control) {
    const NVector2DT<int> size = ShownSize(*control);
    int32_t c = 0;
    if (ValueBoxShown(tables_->tracker, *control, size.x, c))
        rect = NRect{size.x - c > 0 ? size.x - c : 0, 0, size.x - 1, size.y - 1};
    else
        rect = NRect{};
    return rect;
}

double NTexturedStyle::GetTrackerPosition(NControl* control, int32_t x) {
    const NVector2DT<int> size = ShownSize(*control);
    int32_t c = 0;
    const int64_t usable = ValueBoxShown(tables_->tracker, *control, size.x, c) ? int64_t(size.x) - c - 1 : size.x;
    const int64_t span = usable - 2 * int64_t(tables_->tracker.borderSize);
    // A tracker exactly twice its border wide has no scale to divide by: the quotient would be an
    // infinite or undefined position.
    if (span == 0) return 0.0;
    return double(int64_t(x) - tables_->tracker.borderSize) / double(span);
}

namespace {
const NTexturedStyle::ScrollBarElements& ScrollBarOf(const NTexturedStyle::Tables& tables,
                                                     const NControl& control) noexcept {
    return control.controlType == NControlType::VScrollBar ? tables.vScrollBar : tables.hScrollBar;
}
}  // namespace

int32_t NTexturedStyle::HandleScrollBarMouse(NControl* control, NSystemEvent* event, int32_t) {
    auto* bar = dynamic_cast<NScrollBarView*>(control);
    return bar == nullptr ? 0 : bar->HandleMouse(ScrollBarOf(*tables_, *control).arrowSize, event);
}

NStdCursor NTexturedStyle::GetScrollBarCursor(NControl* control, int32_t x, int32_t y, int32_t) {
    auto* bar = dynamic_cast<NScrollBarView*>(control);
    if (bar != nullptr && bar->IsDraggingLocator()) return NStdCursor::Move;
    const bool vertical = control->controlType == NControlType::VScrollBar;
    const int32_t p = vertical ? y : x;
    const int32_t length = vertical ? control->ShownHeight() : control->ShownWidth();
    const int32_t a = ScrollBarOf(*tables_, *control).arrowSize;
    if (p < a || int64_t(p) > int64_t(length) - a) return NStdCursor::Link;
    if (bar == nullptr || p < bar->GetLocatorFirst() || p > bar->GetLocatorLast()) return NStdCursor::Arrow;
    return NStdCursor::Move;
}
