#pragma once
// NValue: the typed value behind a parameter, a setting or an editable
// control.
//
// Every value has an id (the XML attribute it is saved under), a "modified"
// mark, an optional text hook with its context object, and a table of
// virtual operations whose first 21 entries keep the order below; controls,
// settings and definition loaders reach every value type through them.
// Values are used by one thread at a time (the GUI thread under the window
// lock, or the owner of a settings object).

#include <cstdint>

#include "core/NObject.h"
#include "core/text/NCharFilter.h"
#include "core/text/NString.h"
#include "core/containers/NTag.h"

class NXMLItem;
class NValue;
// Shared display content of the GUI; values only hand it through.
class NContentData;

// Text hook of a value. With an empty input it writes the display text of the
// value's current state into out; with a non-empty input it sets the value
// from that text (out is then left empty). The context object, if any, is the
// value's tag object.
using NValueTextHook = void (*)(NString& out, NValue& value, const NString& in);

// What text entry needs to know about a value's type: which of the library's
// character filters suits typing it.
struct NValueTypeInfo {
    enum Filter : int32_t {
        All = 0,      // enumerations and lists: any character
        Integer = 1,  // digits and "-"
        Float = 2,    // digits, "-" and "."
    };
    Filter filter;

    // The shared character filter of the kind: the All, Integer or Float filter.
    const NCharFilter::Interface* CharFilter() const noexcept;

    static const NValueTypeInfo AllText;
    static const NValueTypeInfo IntegerNumber;
    static const NValueTypeInfo FloatNumber;
};

// Makes a new shared display content (one reference) holding a text with an
// alignment value. The GUI library installs it at start-up; without it (the
// audio road, tests) the content operations answer null.
using NValueContentFactory = NContentData* (*)(const NString& text, int32_t alignment);
void SetValueContentFactory(NValueContentFactory factory) noexcept;
NValueContentFactory GetValueContentFactory() noexcept;

class NValue : public NObject {
public:
    // Alignment value of the display contents a value makes.
    static constexpr int32_t ContentAlignment = 24;

    // XML attribute name of the value ("value" unless a definition says otherwise).
    NString id{"value"};
    // Context object of the text hook; an owned object (kind 2) dies with the
    // value or when the hook is replaced.
    NTag tag;
    NValueTextHook textHook = nullptr;
    // Set by every change of the stored value and by every setting operation.
    bool modified = true;

    NValue() = default;
    NValue(const NValue&) = delete;
    NValue& operator=(const NValue&) = delete;

    // ---- The table of operations, in this order --------------------------

    // 0. Deletes the tag's object when the value owns it.
    ~NValue() override;
    // 1. The stored value as the text it is saved under (numbers with the
    //    shortest exact form, enumerations by name).
    virtual NString GetText() const = 0;
    // 2. Reads a text of GetText's form; false (value untouched) when the text
    //    is not of that form. Clamps; marks modified when accepted.
    virtual bool SetText(const NString& text) = 0;
    // 3. Takes over the value of another value of the same kind (through
    //    its saved text); true when the stored value changed.
    virtual bool SetValue(const NValue& source);
    // 4. Writes GetText as the item's attribute named id; true (it wrote).
    virtual bool SaveValue(NXMLItem& item) const;
    // 5. Reads the attribute named id when present; false when absent or not
    //    readable, leaving the value as it was.
    virtual bool LoadValue(NXMLItem& item);
    // 6. Reads the value's definition keys from an element ("id" here; the
    //    value kinds add theirs).
    virtual void LoadDefinition(NXMLItem& element);
    // 7. The character filter for typing the value.
    virtual const NValueTypeInfo& GetTypeInfo() const;
    // 8. The text shown for the value: the text hook's when one is set,
    //    otherwise FormatValue.
    virtual NString GetDisplayText();
    // 9. The value's own text of its current state.
    virtual NString FormatValue() const = 0;
    // 10. New shared content with the display text (alignment 24), or null
    //     without a content factory.
    virtual NContentData* GetDisplayContent();
    // 11. New shared content with the text the value would show at the
    //     normalised position (GetDisplayTextAt), or null.
    virtual NContentData* GetDisplayContentAt(double position);
    // 12. Sets the value from a display text (the text hook when set, else
    //     ParseText), then clamps; false when the text could not be read, and
    //     the value is then unchanged.
    virtual bool SetFromDisplayText(const NString& text);
    // 13. Reads a display text into the value, marks it modified and clamps;
    //     true when the stored value changed. A text that cannot be read
    //     changes nothing and gives false.
    virtual bool ParseText(const NString& text) = 0;
    // 14. Brings the stored value into the value's range; every change marks it modified.
    virtual void Clamp() = 0;
    // 15. Adds count x min(maximal increment, increment x 2^acceleration), clamps;
    //     true when changed.
    virtual bool Increment(int32_t count, int32_t acceleration) = 0;
    // 16. Adds count x increment (enumerations and lists: count items), clamps;
    //     true when changed.
    virtual bool IncrementLinear(int32_t count) = 0;
    // 17. Position of the value in its range, 0 to 1.
    virtual double GetNormalized() const = 0;
    // 18. Sets the value from a position 0 to 1; true when changed.
    virtual bool SetNormalized(double position) = 0;
    // 19. Number of discrete steps: integers max - min + 1, enumerations and
    //     lists their item count, continuous values 0.
    virtual int32_t GetStepCount() const;
    // 20. Content of step s: GetDisplayContentAt(s / (n - 1)) with n steps,
    //     position 0 when n is 1 or less.
    virtual NContentData* GetStepContent(int32_t step);

    // ---- Further operations ------------------------------------------------

    // Sets the definition's default, marks modified, clamps; true when changed.
    virtual bool SetDefault() = 0;
    // Preferred number of menu columns; 0 for every value kind here.
    virtual int32_t GetMenuColumnCount() const;
    // The text the value would show at a normalised position (what
    // GetDisplayContentAt shows).
    virtual NString GetDisplayTextAt(double position) const = 0;

    // The value becomes step i of its n steps: position i / (n - 1), 0 when
    // n is 1 or less; true when changed.
    bool SetNormalizedStep(int32_t step);

    // Installs a text hook with its context object (owned: the value deletes
    // it); the previous context is deleted when it was owned. A null hook
    // removes the hook.
    void SetTextHook(NValueTextHook hook, NObject* context = nullptr, bool owned = true);

protected:
    // Whether ParseText would accept the text; SetFromDisplayText asks it
    // first so that it can report a text it cannot read. Accepts everything
    // unless a value kind says otherwise.
    virtual bool IsParsable(const NString& text) const;
};

// Makes content through the installed factory; null without one.
NContentData* MakeValueContent(const NString& text);
