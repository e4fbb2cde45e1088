#include "plugin/parameters/NValueCallback.h"

void InvokeValueCallback(const NValueCallback& owner, int32_t value) {
    if (owner.function == nullptr) return;
    NHostCallArgs args;
    args.SetValue(0, value);
    owner.function(owner.userData, 4, args, 0);
}
