#pragma once
// NLayout: places some of a control's sub-controls inside the rectangle its owner hands it and returns what
// is left for the next layout. An owner applies its layouts in creation order to a shrinking rectangle;
// the same layouts, in the same order, tell it how large it must be (current and minimal sizes), through
// eight accumulators that pass from layout to layout.
//
// A layout never owns the controls it places: they belong to their parent control. Arrangement and size
// passes run under the owner window's lock and allocate nothing.
//
// Ratios from definitions are shares; a negative ratio counts as 0 (the control keeps its own size): as a
// share it would give controls negative sizes, and ratios summing to 0 would divide by zero.
// Products of ratios and lengths are formed in 64 bits.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "graphics/NRect.h"

class NControl;
class NXMLItem;

// The accumulators of a size pass, in the order the layouts take them. All start at 0.
struct NLayoutSizes {
    int32_t consumedWidth = 0;   // strips laid side by side, each with the spacing after it
    int32_t consumedHeight = 0;  // strips stacked vertically
    int32_t neededWidth = 0;     // still required of the area that remains
    int32_t neededHeight = 0;
    int32_t trailingLeft = 0;  // spacing of a strip that nothing after it needs
    int32_t trailingTop = 0;
    int32_t trailingRight = 0;
    int32_t trailingBottom = 0;

    void ClearTrailing() noexcept { trailingLeft = trailingTop = trailingRight = trailingBottom = 0; }
};

class NLayout : public NObject {
public:
    // How a size pass measures a control, border included.
    class SizeComputer {
    public:
        virtual int32_t GetWidth(NControl* control) const = 0;
        virtual int32_t GetHeight(NControl* control) const = 0;

    protected:
        ~SizeComputer() = default;
    };
    // The size the control has now (a plastic control: its minimal size).
    class CurrentSizeComputer final : public SizeComputer {
    public:
        int32_t GetWidth(NControl* control) const override;
        int32_t GetHeight(NControl* control) const override;
    };
    // The least size the control accepts; a collapsed control takes no height.
    class MinimalSizeComputer final : public SizeComputer {
    public:
        int32_t GetWidth(NControl* control) const override;
        int32_t GetHeight(NControl* control) const override;
    };

    // Empty list, layout space 0, default borders unset (-1). With an owner the layout is appended to the
    // owner's layouts (which then own it); without one it stands alone, embedded in another layout.
    explicit NLayout(NControl* owner = nullptr);
    NLayout(const NLayout&) = delete;
    NLayout& operator=(const NLayout&) = delete;

    // ---- The virtual operations, in their fixed order ---------------------------------------------------

    // Takes every control out of the list; deletes none.
    ~NLayout() override;
    // "layoutspace", "deflayoutborderx", "deflayoutbordery"; an absent attribute keeps its field.
    virtual void LoadFromXML(NXMLItem* element);
    // Reads what this kind of layout keeps per control from the control's element. Base: nothing.
    virtual void LoadControlAttributes(NControl* control, NXMLItem* element);
    // Marks the control placed by a layout, applies the default borders that are set, records this layout
    // as the control's and appends it.
    virtual void AttachControl(NControl* control);
    // Takes the control out of the list; throws "Index out of range." (changing nothing) when it is not in
    // it.
    virtual void RemoveControl(NControl* control);
    // Adds at the layout's insertion point. Base: AttachControl, then the control's layout space 0.
    virtual void AddControl(NControl* control);
    // A control being destroyed leaves its layout.
    virtual void ReleaseControl(NControl* control);
    // Places controls in rect and returns the rest. Base: rect unchanged.
    virtual NRect Arrange(NControl* owner, const NRect& rect);
    // Base: nothing.
    virtual void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer);
    virtual void ComputeMinimalSize(NControl* owner, NLayoutSizes& sizes);
    virtual void ComputeCurrentSize(NControl* owner, NLayoutSizes& sizes);
    // Bit 0: the layout can use more width; bit 1: more height. Base: 0.
    virtual int32_t GetGrowDirections();

    // ---- Shared rules -----------------------------------------------------------------------------------

    // 0 without controls; else the style's layout spacing for the first control's window plus the layout
    // space.
    int32_t GetSpacing() const;
    const NList<NControl*>& Controls() const noexcept { return controls_; }

    // Ratios below 0 count as 0.
    static int32_t RatioX(const NControl* control) noexcept;
    static int32_t RatioY(const NControl* control) noexcept;
    // a * b / c, truncating toward zero, bounded to the 32-bit range; 0 when c is 0. Products beyond 64 bits
    // are formed in floating point.
    static int32_t MulDiv(int64_t a, int64_t b, int64_t c) noexcept;
    // A 64-bit value bounded to the 32-bit range.
    static int32_t Bound(int64_t value) noexcept;
    // Where the rest begins after a strip that ends just before edge, on an axis running toward limit (the
    // rest's far edge + 1): the spacing s after the strip is taken only as far as limit, the strip always.
    // (Mirror the axis to use it from the far side.)
    static int64_t TakeSpacing(int64_t edge, int64_t s, int64_t limit) noexcept {
        return edge + s <= limit ? edge + s : (edge > limit ? edge : limit);
    }
    // The empty rectangle that layouts consuming everything return.
    static constexpr NRect Empty() noexcept { return NRect{0, 0, -1, -1}; }

    int32_t layoutSpace = 0;
    int32_t defaultBorderX = -1;
    int32_t defaultBorderY = -1;

protected:
    // The removal every layout shares: list, placement flag, owning layout.
    void RemoveFromList(NControl* control);

    NList<NControl*> controls_;
};

// Reads an attribute as a decimal integer (optional "-", digits up to the first other character; no
// digits read as 0); false, value untouched, when the attribute is absent.
bool NLayoutReadInteger(NXMLItem* element, const char* name, int32_t& value);

// The owner's size from its layouts (minimal or current size computer; only with LayoutsGiveSize), its
// scaled minimal client size, its visible client control (a plastic one in the cheaper of its two shapes)
// with the control's layout borders and, with ChildrenExtendSize, its visible children that no layout
// places; the trailing spacing is dropped when nothing fills the remaining area. Unless the owner fits
// itself to the screen (PlasticAdaptSize), its own content counts: GetMinimalContentSize for the minimal
// size, GetContentSize for the current one. Never below the style's least client size of the owner's
// kind. The result is the client size, before the style adds the frame.
void NLayoutComputeOwnerSize(NControl* owner, bool minimal, int32_t& width, int32_t& height);
