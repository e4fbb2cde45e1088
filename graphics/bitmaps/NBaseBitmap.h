#pragma once
// NBaseBitmap: what bitmaps and alpha masks share: the size, the clip rectangle drawing may touch, and
// eight slots where other parts of the library attach objects derived from the image under a key (the
// keyed per-system data table, found from the key's home slot).

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NSystemDataTable.h"
#include "core/containers/NTag.h"
#include "graphics/NRect.h"

class NBaseBitmap : public NObject {
public:
    static constexpr int32_t CachedObjectSlots = 8;
    // One slot: key -1 while free; an owned object is deleted when the slot is released.
    using CachedObject = NSystemDataSlot;

    NBaseBitmap() = default;
    NBaseBitmap(const NBaseBitmap&) = delete;
    NBaseBitmap& operator=(const NBaseBitmap&) = delete;
    // Releases every used slot in order (owned objects deleted).
    ~NBaseBitmap() override;

    int32_t Width() const noexcept { return width_; }
    int32_t Height() const noexcept { return height_; }
    bool IsEmpty() const noexcept { return width_ <= 0 || height_ <= 0; }

    // The area drawing may touch: 0, 0, -1, -1 while empty; the whole image after every operation that
    // gives the image a size. Drawers narrow it (every drawer of one image shares it).
    const NRect& ClipRect() const noexcept { return clip_; }
    NRect& ClipRect() noexcept { return clip_; }
    // Stores the rectangle as it is (the drawer clamps it to the image first).
    void SetClipRect(const NRect& clip) noexcept { clip_ = clip; }
    // Resets the clip rectangle to 0, 0, width - 1, height - 1.
    void ResetClipRect() noexcept { clip_ = NRect{0, 0, width_ - 1, height_ - 1}; }

    // Slot i (0 to 7), for inspection.
    const CachedObject& CachedSlot(int32_t i) const noexcept { return cached_.Slot(i); }
    // The tag of the slot holding key, or null.
    NTag* FindCachedObject(int32_t key) noexcept;
    // Attaches object under key (a key >= 0): into the slot already holding the key (its previous
    // object released first) or the first free one from the key's home slot on. Owned objects belong to the image from the call on
    // (deleted at once when all eight slots are in use). False when no slot was free.
    bool AttachCachedObject(int32_t key, NObject* object, bool owned);
    // Releases the slot holding key (deleting an owned object); false when no slot holds it.
    bool ReleaseCachedObject(int32_t key) noexcept;
    // Empties every slot (owned objects deleted): what was derived from the image no longer matches it.
    // Run by every operation that changes the pixels (of the bitmap, the mask, a drawer of the bitmap)
    // and by the destructor; a table with nothing attached is not walked.
    void ClearCacheSlots() noexcept {
        if (!cachedUsed_) return;
        cached_.Clear();
        cachedUsed_ = false;
    }

protected:
    int32_t width_ = 0;
    int32_t height_ = 0;
    NRect clip_;

private:
    NSystemDataTable<CachedObjectSlots> cached_;
    bool cachedUsed_ = false;  // an object was attached since the slots were last emptied
};
