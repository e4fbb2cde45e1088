#pragma once
// The side of a host built on this class library that talks to an effect it loaded through the
// effect's interface function: the function and the effect instance it belongs to.

#include <cstdint>

struct NPluginHost {
    using InterfaceFunction = int64_t (*)(void* instance, int32_t opcode, intptr_t argument);

    InterfaceFunction function = nullptr;
    void* instance = nullptr;

    // function(instance, opcode, argument), or -1 while no function is set.
    static int64_t Dispatch(const NPluginHost& host, int32_t opcode, intptr_t argument) {
        return host.function != nullptr ? host.function(host.instance, opcode, argument) : -1;
    }
};
