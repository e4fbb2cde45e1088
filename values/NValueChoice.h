#pragma once
// NValueChoice: what the enumeration and list values share, an int32 index
// into a fixed set of named items, kept within 0 to count - 1.

#include <cstdint>

#include "values/NValue.h"
#include "values/NValueLink.h"

class NValueChoice : public NValue {
public:
    int32_t defaultValue = 0;

    // The variable in use (own storage or the bound one).
    int32_t* Variable() const noexcept { return pointer_; }
    bool IsBound() const noexcept { return pointer_ != &own_; }
    int32_t Get() const noexcept { return *pointer_; }
    // Stores the index, marks modified, clamps; true when it changed.
    bool Set(int32_t index);
    // Rebinds (a self-referring link: own storage, taking the link's value
    // when assigned) and clamps the variable in use.
    void Bind(const NValueLink<int32_t>& storage);

    // Number of items and the text of one (callers pass 0 to count - 1).
    virtual int32_t ItemCount() const = 0;
    virtual NString ItemText(int32_t index) const = 0;
    // Index of the item whose text equals the text (case and accents
    // ignored, white space around it too), or -1.
    int32_t FindItem(const NString& text) const;
    // Index at a normalised position: trunc(position x (count - 1) + 0.5),
    // kept within the items.
    int32_t IndexAt(double position) const;

    // "id", then "default" and "value" as item texts (see ReadItem).
    void LoadDefinition(NXMLItem& element) override;
    NString FormatValue() const override;
    // Without a text hook: the item the text names (FindItem); a text that
    // names no item changes nothing and gives false.
    bool SetFromDisplayText(const NString& text) override;
    // Keeps the index within 0 to count - 1, the maximum first (no items: 0).
    void Clamp() override;
    // Enumerations and lists move by count items, whatever the acceleration.
    bool Increment(int32_t count, int32_t acceleration) override;
    bool IncrementLinear(int32_t count) override;
    // index / (count - 1); 0 with fewer than two items.
    double GetNormalized() const override;
    // Marks modified; index = trunc(x (count - 1) + 0.5); the same index as
    // now: clamps and gives false; otherwise stores it, clamps, true.
    bool SetNormalized(double position) override;
    int32_t GetStepCount() const override;
    bool SetDefault() override;
    NString GetDisplayTextAt(double position) const override;

protected:
    NValueChoice() = default;
    // Reads an item from a definition or saved text; the kinds decide how
    // an unknown text reads.
    virtual int32_t ReadItem(const NString& text) const = 0;

    int32_t own_ = 0;
    int32_t* pointer_ = &own_;
};
