#pragma once
// NCursor: a mouse cursor: its picture, hot spot and alpha threshold, and eight slots in which a window
// system keeps the native cursor it made from the picture.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NOwnerPointer.h"
#include "core/containers/NSystemDataTable.h"
#include "graphics/bitmaps/NBitmap.h"

class NCursor : public NObject {
public:
    // The empty cursor: no picture, every slot free; whoever fills the cursor sets the hot spot and the
    // threshold.
    NCursor() = default;
    NCursor(const NCursor&) = delete;
    NCursor& operator=(const NCursor&) = delete;
    // Frees the slots, then deletes the picture (members go in reverse order).
    ~NCursor() override = default;

    // Frees every slot (owned native cursors destroyed).
    void ClearSlots() noexcept { systemData.Clear(); }
    // Takes the picture (owned); the native cursors made from the old one are dropped first.
    void SetPicture(NBitmap* picture) noexcept {
        ClearSlots();
        picture_.Set(picture, true);
    }
    NBitmap* Picture() const noexcept { return picture_.Get(); }

private:
    NOwnerPointer<NBitmap> picture_;

public:
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    // Pixels with a smaller alpha are transparent in the native cursor.
    uint8_t alphaThreshold = 0;
    NSystemDataTable<8> systemData;
};
