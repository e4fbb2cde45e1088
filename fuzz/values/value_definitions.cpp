// Value definitions from any XML: every value kind reads the document's root as its definition,
// then its saved value from the same element. The value then keeps a finite number, and its
// display and step operations work on whatever range the definition gave.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzValueKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return -1;
    NXMLItem element;
    if (!FuzzSupport::LoadDocument(element, data, size)) return 0;
    auto values = FuzzValueKinds::Make();
    for (auto& v : values) {
        NValue& value = *v;
        if (!FuzzSupport::Refusable([&] { value.LoadDefinition(element); })) continue;
        value.LoadValue(element);
        FuzzSupport::Check(FuzzValueKinds::HoldsFiniteNumber(value), "a definition left no finite number");
        value.GetDisplayText();
        value.GetDisplayTextAt(0.25);
        value.SetNormalized(0.75);
        value.Increment(-2, 5);
        value.IncrementLinear(3);
        value.SetDefault();
        FuzzSupport::Check(FuzzValueKinds::HoldsFiniteNumber(value), "a definition's default is no finite number");
        NXMLItem saved("saved");
        value.SaveValue(saved);
    }
    return 0;
}
