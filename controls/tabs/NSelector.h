#pragma once
// NSelector: a row (or column) of equally shared cells, one per item, of which exactly one is selected: a
// compact choice for a small enumeration such as a mode or a unit. Each item is a shared content. A selector
// may mirror a value object: its items are then the value's steps and the selected cell follows the value
// (the value is set to the chosen step, and Actualise reads it back).
//
// The selected index lives in an NValueLink: the selector's own integer or an owner's variable. Once a value
// has been set it lies in [0, item count - 1], 0 for an empty selector; code that reads it checks it all the
// same, since an owner's variable may be changed behind the selector's back.
//
// GUI thread only; geometry and painting read under the window's shared lock, changes take it exclusively.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/containers/NOwnerPointer.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "values/NValueLink.h"

class NValue;

class NSelector : public NControl {
public:
    // Bits of selectorFlags.
    static constexpr uint8_t OwnsValue = 0x01;          // the value object is deleted with the selector
    static constexpr uint8_t Vertical = 0x02;           // cells stacked top to bottom, else left to right
    static constexpr uint8_t GradientHighlight = 0x04;  // the selected cell is a vertical gradient
    static constexpr uint8_t FaintBackground = 0x08;    // the faint background even without the focus

    // No items, index 0 (own storage, assigned), no hovered cell, type "nobackground", hover look on; then
    // the value object (may be null) is bound (SetValueObject) and owns decides whether it dies with the
    // selector. The layout bits are cleared: the code that builds the selector sets them.
    NSelector(NControl* parent, const NString& id, NValue* value = nullptr, bool owns = false);
    // The same with the value in a holder: an owned value stays with the holder until the selector is made,
    // so a constructor that throws deletes it.
    NSelector(NControl* parent, const NString& id, NOwnerPointer<NValue> value);
    // Deletes an owned value object; the items' references go with the list.
    ~NSelector() override;

    // Replaces the items by the value's step contents and selects its current step (rounded half up); a
    // null value removes every item and keeps the index. An owned previous value object is deleted.
    void SetValueObject(NValue* value);
    // Appends an item: a private copy of caption (the caller's keeps its alignment), centred. An empty
    // holder gives an empty item.
    void AddItem(const NSharedContent& caption);
    // The binding rule of NValueLink::Apply; when something changed the index is clamped into the items,
    // a bound value is set to that step, the selector is invalidated and, with notify, the change event is
    // posted.
    void SetValue(const NValueLink<int32_t>& link, bool notify);
    // Invalidates and re-reads a bound value's step (rounded half up); no change event.
    // Also known as NSelector::UpdateFromValue.
    virtual void Actualise();

    // Cell index of the item, control coordinates, inclusive: the length shared out so that later cells take
    // the remainder pixels; the empty rectangle outside the items.
    NRect GetItemRect(int32_t index) const;
    // The first cell holding the point (edges inclusive), else -1.
    int32_t GetItemAt(int32_t x, int32_t y) const;
    // Read under the shared lock.
    int32_t GetSelected() const;
    int32_t GetCount() const;
    NValue* GetValueObject() const;
    void SetSelectorFlags(uint8_t bits, bool on);

    // ---- Overrides ---------------------------------------------------------------------------------------

    // The largest item plus 2 in both directions, times the count along the axis.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // Actualise, then the control's layout update.
    void UpdateLayout() override;
    void Paint(NDrawer& drawer) override;
    // Left press selects the cell under the pointer (notifying); moves and leaving track the hovered cell;
    // Left and Right arrows select the neighbours (also in a vertical selector).
    int32_t OnEvent(NSystemEvent* event) override;
    // Buttons, check boxes and selectors are clicked anywhere on them: the link cursor over the whole control,
    // and their help is built in. The immediate change notice (NotifyChanged) stays the base's: a family
    // whose notice did nothing would have its change handlers miss every change announced at once.
    bool HasBuiltInHelp() override { return true; }
    int32_t GetCursorAt(int32_t, int32_t, NCursor** = nullptr) override { return int32_t(NStdCursor::Link); }
    // The control state, then "selected".
    bool SaveState(NXMLItem* element) override;
    // The control state, then "selected" (default: the current index) clamped into the items, without a
    // change event.
    void LoadState(NXMLItem* element) override;

    // ---- Fields --------------------------------------------------------------------------------------------

    NList<NSharedContent> items;
    NValueLink<int32_t> selected{0};
    int32_t hovered = -1;
    NValue* valueObject = nullptr;
    uint8_t selectorFlags = 0;

private:
    // The selected index when it names an item, else -1.
    int32_t ValidSelected() const noexcept;
    // Clamps the index in use into the items and marks it assigned.
    void ClampSelected() noexcept;
    // The hovered cell follows the point (window coordinates).
    void TrackHover(int32_t windowPointX, int32_t windowPointY);
};
