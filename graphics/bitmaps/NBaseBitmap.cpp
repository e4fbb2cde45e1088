#include "graphics/bitmaps/NBaseBitmap.h"

NBaseBitmap::~NBaseBitmap() { cached_.Clear(); }

NTag* NBaseBitmap::FindCachedObject(int32_t key) noexcept { return cached_.Find(key); }

bool NBaseBitmap::AttachCachedObject(int32_t key, NObject* object, bool owned) {
    if (key < 0) {
        NOwnerPointer<NObject> refused(object, owned);  // an owned object is deleted
        return false;
    }
    cachedUsed_ = true;
    return cached_.Attach(key, object, owned);
}

bool NBaseBitmap::ReleaseCachedObject(int32_t key) noexcept { return cached_.Release(key); }
