#include "graphics/NBaseBitmap.h"

NBaseBitmap::~NBaseBitmap() {
    for (CachedObject& slot : cached_) {
        slot.key = -1;
        slot.tag.Reset();
    }
}

NTag* NBaseBitmap::FindCachedObject(int32_t key) noexcept {
    for (CachedObject& slot : cached_) {
        if (slot.key == key && key != -1) return &slot.tag;
    }
    return nullptr;
}

bool NBaseBitmap::AttachCachedObject(int32_t key, NObject* object, bool owned) {
    // Deletes an owned object that finds no slot.
    NOwnerPointer<NObject> held(object, owned);
    if (key < 0) return false;
    NTag* tag = FindCachedObject(key);
    for (int32_t i = 0; tag == nullptr && i < CachedObjectSlots; ++i) {
        if (cached_[i].key == -1) {
            cached_[i].key = key;
            tag = &cached_[i].tag;
        }
    }
    if (tag == nullptr) return false;
    if (owned) {
        tag->SetOwned(held.Disown());
    } else {
        tag->SetNotOwned(held.Disown());
    }
    return true;
}

bool NBaseBitmap::ReleaseCachedObject(int32_t key) noexcept {
    NTag* tag = FindCachedObject(key);
    if (tag == nullptr) return false;
    for (CachedObject& slot : cached_) {
        if (&slot.tag == tag) slot.key = -1;
    }
    tag->Reset();
    return true;
}
