// Every value kind reading any text, as saved text, as display text and as typed text: the value
// keeps a finite number, and the saved text it then gives reads back into a fresh value of the
// same kind as the same text.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzValueKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    const NString text = FuzzSupport::TextOf(data, size);
    auto values = FuzzValueKinds::Make();
    auto fresh = FuzzValueKinds::Make();
    for (size_t k = 0; k < values.size(); ++k) {
        NValue& value = *values[k];
        const bool accepted = value.SetText(text);
        FuzzSupport::Check(FuzzValueKinds::HoldsFiniteNumber(value), "SetText stored no finite number");
        if (accepted) {
            const NString saved = value.GetText();
            FuzzSupport::Check(fresh[k]->SetText(saved), "a saved text is refused");
            FuzzSupport::Check(fresh[k]->GetText() == saved, "a saved text reads back differently");
        }
        value.ParseText(text);
        FuzzSupport::Check(FuzzValueKinds::HoldsFiniteNumber(value), "ParseText stored no finite number");
        value.SetFromDisplayText(text);
        FuzzSupport::Check(FuzzValueKinds::HoldsFiniteNumber(value), "SetFromDisplayText stored no finite number");
        value.GetDisplayText();
        value.GetDisplayTextAt(0.5);
        value.Increment(1, 3);
    }
    return 0;
}
