#pragma once
// NEffectHostingPlugin: a plug-in that hosts effects through their dispatch
// (the effect adapters derive from it). Every effect it hosts shares its
// processing lock and its processing state; CreateEffectParameters makes that
// link while it registers the effect's host parameters. The effect hosts call
// back through the callbacks below, which find the plug-in under key 0 of
// the host's user slots.

#include <cstdint>

#include "plugin/NAudioPlugin.h"
#include "plugin/NPlugin.h"

class NEffectHostingPlugin : public NAudioPlugin {
public:
    // Sets the maximum sub-block length again from the block limits the
    // hosted effects declare (at least 1) and returns 1; the base has no
    // effects of its own and only answers 1.
    virtual int64_t UpdateProcessingLimit() { return 1; }

    // Shared by every hosted effect (their descriptions point at it).
    NProcessingState processingState;
    // The block preparation copies the host's transport before each block.
    bool copyHostTransport = false;
    // Some hosted effect lists its descriptions through pointers: its host
    // parameters are temporary and the parameter set can change.
    bool temporaryParameters = false;

    // Connects every host parameter to its editor control again, in list
    // order: after the list changed.
    void ConnectEditors();
};

// Callbacks of the effect hosts (opcodes 4, 6 and 7 of the host callback).
// Each finds the plug-in under key 0 of the host's user slots and does
// nothing (answering 0) without one. None throws.
namespace NEffectHostCallbacks {
// The plug-in registered in the host, or null.
NEffectHostingPlugin* PluginOf(NPluginHost& host) noexcept;
// 4: the effect released its temporary parameters; so does the plug-in.
int64_t TemporaryParametersReleased(NPluginHost* host, int32_t opcode, NHostCallArgs& args) noexcept;
// 6: while some effect has temporary parameters, every host parameter is
// connected to its editor again, in list order.
int64_t ConnectEditors(NPluginHost* host, int32_t opcode, NHostCallArgs& args) noexcept;
// 7: the plug-in's UpdateProcessingLimit.
int64_t UpdateProcessingLimit(NPluginHost* host, int32_t opcode, NHostCallArgs& args) noexcept;
// Registers the plug-in under key 0 and installs the three callbacks above
// (opcode 5, the parameter list changed, belongs to the modulation layer's
// owner). False when every user slot is taken.
bool Attach(NPluginHost& host, NEffectHostingPlugin& plugin) noexcept;
}  // namespace NEffectHostCallbacks
