#pragma once
// NLayout: places a control's sub-controls inside its client rectangle. The layout kinds and their size
// computation build on this base; the control base needs only the operations below.

#include <cstdint>

#include "core/NObject.h"
#include "graphics/NRect.h"

class NControl;

class NLayout : public NObject {
public:
    NLayout() = default;
    NLayout(const NLayout&) = delete;
    NLayout& operator=(const NLayout&) = delete;
    ~NLayout() override = default;

    // Lets a control go that is being deleted: it is no longer placed by this layout.
    virtual void ReleaseControl(NControl* control);
    // Bit 0: the layout can use more width; bit 1: more height.
    virtual int32_t GetGrowDirections();
};
