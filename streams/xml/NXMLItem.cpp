#include "streams/xml/NXMLItem.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringArena.h"
#include "core/text/NString.h"
#include "streams/xml/NXMLPages.h"
#include "streams/xml/NXMLStack.h"
#include "core/NRandom.h"

namespace {

[[noreturn]] void ThrowIteratorNotInitialized() { NThrowGeneral("XML item iterator has not been initialized."); }

// The binding of MixRandomly to the module's shared random generator.
uint32_t DrawShared(void*) { return NextRandom(); }

}  // namespace

// ---- Pages of items and pairs ------------------------------------------------
//
// Every object is preceded by one word: null for an object allocated alone,
// else the page it was taken from.

namespace NLibraryInternals {

struct NXMLPages::Page {
    // Counts down from Bias: one for each object deleted, and Bias less the
    // objects handed out once the reader has left the page. The page goes at
    // zero, whichever comes last.
    std::atomic<int32_t> live;
};

namespace {

constexpr int32_t Bias = 0x40000000;
// The word before each object; objects need no more than pointer alignment.
constexpr size_t WordSize = sizeof(void*);
// Pages grow from 16 KB to 64 KB, each somewhat below its size so that the
// C heap's own header keeps the block within it: a small document takes
// little, and a large one makes a quarter of the calls to the C heap (whose
// time for a block, not for its bytes, grows with the blocks freed before).
constexpr size_t FirstPageBytes = 16384;
constexpr int32_t PageDoublings = 2;
constexpr size_t PageBytes(int32_t made) noexcept {
    return (FirstPageBytes << (made < PageDoublings ? made : PageDoublings)) - 64;
}
// The page's header, before the first object's word.
constexpr size_t HeaderBytes = sizeof(void*);
static_assert(sizeof(NXMLPages::Page) <= HeaderBytes);

NXMLPages::Page*& PageOf(void* object) noexcept {
    return *reinterpret_cast<NXMLPages::Page**>(static_cast<unsigned char*>(object) - WordSize);
}

}  // namespace

NXMLPages::~NXMLPages() { Leave(); }

void NXMLPages::Leave() noexcept {
    if (page_ == nullptr) return;
    const int32_t give = Bias - handed_;
    if (page_->live.fetch_sub(give, std::memory_order_acq_rel) == give) {
        page_->~Page();
        std::free(page_);
    }
    page_ = nullptr;
    next_ = end_ = nullptr;
    handed_ = 0;
}

void NXMLPages::NewPage() {
    Leave();
    const size_t bytes = PageBytes(pagesMade_);
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    page_ = ::new (memory) Page{Bias};
    next_ = static_cast<unsigned char*>(memory) + HeaderBytes;
    end_ = static_cast<unsigned char*>(memory) + bytes;
    if (pagesMade_ < PageDoublings) ++pagesMade_;
}

void* NXMLPages::AllocateOnNewPage(size_t size) {
    const size_t slot = WordSize + (size + WordSize - 1) / WordSize * WordSize;
    if (slot > PageBytes(pagesMade_) - HeaderBytes) return AllocateAlone(size);
    NewPage();
    return Allocate(size);
}

void* NXMLPages::AllocateAlone(size_t size) {
    void* object = TryAllocateAlone(size);
    if (object == nullptr) throw std::bad_alloc();
    return object;
}

void NXMLPages::Free(void* object) noexcept {
    if (object == nullptr) return;
    Page* page = PageOf(object);
    if (page == nullptr) {
        std::free(static_cast<unsigned char*>(object) - WordSize);
        return;
    }
    if (page->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        page->~Page();
        std::free(page);
    }
}

void* NXMLPages::TryAllocateAlone(size_t size) noexcept {
    void* memory = std::malloc(WordSize + size);
    if (memory == nullptr) return nullptr;
    void* object = static_cast<unsigned char*>(memory) + WordSize;
    PageOf(object) = nullptr;
    return object;
}

void NXMLPages::FreeBatch::FreeOther(void* object) noexcept {
    if (object == nullptr) return;
    Page* page = PageOf(object);
    if (page == nullptr) {
        std::free(static_cast<unsigned char*>(object) - WordSize);
        return;
    }
    if (page != page_) {
        Flush();
        page_ = page;
    }
    ++count_;
}

void NXMLPages::FreeBatch::Flush() noexcept {
    if (page_ == nullptr) return;
    if (page_->live.fetch_sub(count_, std::memory_order_acq_rel) == count_) {
        page_->~Page();
        std::free(page_);
    }
    page_ = nullptr;
    count_ = 0;
}

}  // namespace NLibraryInternals

static_assert(alignof(NXMLItem) <= sizeof(void*) && alignof(NAttribute) <= sizeof(void*),
              "objects in pages are aligned for pointers only");

void* NXMLListArrayMemory::Allocate(size_t bytes) noexcept {
    return NLibraryInternals::NXMLPages::TryAllocateAlone(bytes);
}

void NXMLListArrayMemory::FreeArray(void* array) noexcept { NLibraryInternals::NXMLPages::Free(array); }

void* NXMLItem::operator new(size_t size) { return NLibraryInternals::NXMLPages::AllocateAlone(size); }

void NXMLItem::operator delete(void* item) noexcept { NLibraryInternals::NXMLPages::Free(item); }

void NXMLItem::operator delete(void* item, NLibraryInternals::NXMLPages&) noexcept {
    NLibraryInternals::NXMLPages::Free(item);
}

// ---- Construction and destruction -------------------------------------------

// Items are made by the thousand when a document is read: at 120 bytes they
// stay in the C heap's quickest size class.
static_assert(sizeof(void*) != 8 || sizeof(NXMLItem) <= 120, "an item outgrew its allocation class");

NXMLItem::~NXMLItem() {
    // The items of a tree being destroyed come here with empty lists.
    if (!subItems_.IsEmpty()) DestroySubItems();
    if (attributes_.Items() != nullptr) DeleteAttributes();
    attachment_.reset();
}

void NXMLItem::DestroySubItems() {
    cachedSubItem_ = nullptr;
    if (subItems_.IsEmpty()) return;
    // Each item's sub-items are taken over before the item is deleted, so no
    // destructor below ever has sub-items of its own: the depth of the tree
    // costs heap, not stack. The stack holds the items taken out of their
    // lists; each is owned again by a holder just before it goes.
    NXMLStack<NXMLItem*> pending;
    for (int32_t i = subItems_.Count() - 1; i >= 0; --i) pending.Push(subItems_[i].release());
    subItems_.Clear();
    // A read document's items, pairs and texts lie in shared pages and text
    // blocks: their counts change once per run instead of once per object.
    NLibraryInternals::NXMLPages::FreeBatch memory;
    NStringArena::ReleaseBatch texts;
    while (!pending.IsEmpty()) {
        NXMLItem* item = pending.Top();
        pending.Pop();
        NXMLItemList& subs = item->subItems_;
        if (item->attachment_ == nullptr) {
            // Nothing else of the item needs its destructor: what it holds
            // is given back here and its memory freed as it is, without a
            // write into it (in a large tree, writing would make the
            // memory of every item and pair dirty just before it is freed).
            for (int32_t i = subs.Count() - 1; i >= 0; --i) pending.Push(subs[i].get());
            memory.Free(subs.Items());
            for (const NAttribute& pair : item->attributes_) {
                texts.Forget(pair.name);
                texts.Forget(pair.value);
            }
            memory.Free(item->attributes_.Items());
            texts.Forget(item->name);
            texts.Forget(item->text);
            memory.Free(item);
            continue;
        }
        for (int32_t i = subs.Count() - 1; i >= 0; --i) pending.Push(subs[i].release());
        // The arrays, emptied holders only, go with the objects.
        memory.Free(subs.DetachArray());
        item->cachedSubItem_ = nullptr;
        item->cachedAttribute_ = -1;
        // The pairs' texts are given back here, so the pairs' destructors
        // find only empty texts.
        for (NAttribute& pair : item->attributes_) {
            texts.Release(pair.name);
            texts.Release(pair.value);
            pair.~NAttribute();
        }
        memory.Free(item->attributes_.DetachArray());
        texts.Release(item->name);
        texts.Release(item->text);
        item->~NXMLItem();
        memory.Free(item);
    }
}

void NXMLItem::DeleteAttributes() {
    cachedAttribute_ = -1;
    attributes_.Clear();
}

void NXMLItem::SetAttachment(int32_t kind, NObject* attachment) {
    if (attachment_ == nullptr) {
        if (kind == 0 && attachment == nullptr) return;  // nothing held, nothing to hold
        try {
            attachment_ = std::make_unique<AttachmentRecord>();
        } catch (...) {
            NOwnerPointer<NObject> handedIn(attachment, kind == 2);  // an owned object is not lost
            throw;
        }
    }
    // The object held now and handed in again is kept, whatever its new kind.
    NOwnerPointer<NObject>& held = attachment_->object;
    if (attachment == held.Get()) held.Disown();
    held.Set(attachment, kind == 2);
    attachment_->kind = kind;
}

// ---- Attributes ---------------------------------------------------------------

int32_t NXMLItem::FindAttributeIndex(int32_t first, int32_t last, const NAttributeList& list, const NString& name) {
    return list.FindSortedByName(first, last, name);
}

NAttributeList& NXMLItem::CopyAttributeList(NAttributeList& target, const NAttributeList& source) {
    // Built aside first, so that a failure leaves the target as it was.
    NAttributeList copy(source);
    target = std::move(copy);
    return target;
}

void NXMLItem::SetAttribute(const NString& attributeName, const NString& value) {
    int32_t index = FindAttributeIndex(0, attributes_.Count() - 1, attributes_, attributeName);
    if (index >= 0) {
        attributes_[index].value = value;
        return;
    }
    // The pair is made before the list changes: the texts handed in may be
    // this list's own.
    const NAttribute pair(attributeName, value);
    const int32_t at = attributes_.InsertSortedByName(pair);
    if (cachedAttribute_ >= at) ++cachedAttribute_;
}

void NXMLItem::SetIntegerAttribute(const NString& attributeName, int32_t value) {
    SetAttribute(attributeName, NString::FormatInteger(value, 10));
}

void NXMLItem::RemoveAttribute(const NString& attributeName) {
    int32_t index = FindAttributeIndex(0, attributes_.Count() - 1, attributes_, attributeName);
    if (index < 0) return;
    attributes_.RemoveAt(index);
    if (cachedAttribute_ == index)
        cachedAttribute_ = -1;
    else if (cachedAttribute_ > index)
        --cachedAttribute_;
}

bool NXMLItem::HasAttribute(const NString& attributeName) {
    int32_t index = FindAttributeIndex(0, attributes_.Count() - 1, attributes_, attributeName);
    cachedAttribute_ = index;
    return index >= 0;
}

NString NXMLItem::GetAttribute() const {
    if (cachedAttribute_ < 0)
        NThrowGeneral("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return attributes_[cachedAttribute_].value;
}

NString NXMLItem::GetAttributeOrDefault(const NString& attributeName, const NString& defaultValue) const {
    int32_t index = FindAttributeIndex(0, attributes_.Count() - 1, attributes_, attributeName);
    return index >= 0 ? attributes_[index].value : defaultValue;
}

NString NXMLItem::GetRequiredAttribute(const NString& attributeName) const {
    int32_t index = FindAttributeIndex(0, attributes_.Count() - 1, attributes_, attributeName);
    if (index < 0)
        NThrowGeneral(
            NFormatter(TranslateText("Could not find required attribute ({0}).")).AddString(attributeName).GetResult());
    return attributes_[index].value;
}

// ---- Sub-items ------------------------------------------------------------------

NXMLItem* NXMLItem::AppendSubItem(std::unique_ptr<NXMLItem> made) {
    subItems_.Add(std::move(made));
    NXMLItem* item = subItems_[subItems_.Count() - 1].get();
    item->parent_ = this;
    item->level_ = level_ + 1;
    int32_t count = subItems_.Count();
    if (count > 1) {
        NXMLItem* last = subItems_[count - 2].get();
        last->nextSibling_ = item;
        item->previousSibling_ = last;
    }
    return item;
}

int32_t NXMLItem::IndexOfSubItem(const NXMLItem* sub) const {
    for (int32_t i = 0; i < subItems_.Count(); ++i)
        if (subItems_[i].get() == sub) return i;
    return -1;
}

NXMLItem* NXMLItem::FindSubItem(const NString& subName) const {
    for (const auto& sub : subItems_)
        if (sub->name.CompareNoCase(subName) == 0) return sub.get();
    return nullptr;
}

bool NXMLItem::HasSubItem(const NString& subName) {
    cachedSubItem_ = FindSubItem(subName);
    return cachedSubItem_ != nullptr;
}

NXMLItem* NXMLItem::GetSubItem() const {
    if (cachedSubItem_ == nullptr)
        NThrowGeneral("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return cachedSubItem_;
}

NXMLItem* NXMLItem::GetOrAddSubItem(const NString& subName) {
    NXMLItem* found = FindSubItem(subName);
    return found != nullptr ? found : AppendNewSubItem(subName);
}

NXMLItem* NXMLItem::FindSubItemByAttribute(const NString& subName, const NString& attributeName, const NString& value) {
    for (const auto& sub : subItems_) {
        if (sub->name.CompareNoCase(subName) != 0) continue;
        if (sub->HasAttribute(attributeName) && sub->attributes_[sub->cachedAttribute_].value.CompareNoCase(value) == 0)
            return sub.get();
    }
    return nullptr;
}

void NXMLItem::DeleteSubItems() { ClearSubItems(false); }

void NXMLItem::ClearSubItems(bool detach) {
    if (!detach) {
        DestroySubItems();
        return;
    }
    cachedSubItem_ = nullptr;
    for (auto& sub : subItems_) sub.release();  // the caller's now, links untouched
    subItems_.Clear();
}

void NXMLItem::RemoveSubItem(int32_t index, bool detach) {
    // Checked before the neighbours are relinked: relinking first would leave,
    // after the throw, sibling links that skip an item still in the list.
    if (index < 0 || index >= subItems_.Count()) NThrowIndexOutOfRange();
    std::unique_ptr<NXMLItem> held = std::move(subItems_[index]);
    NXMLItem* item = held.get();
    if (item->previousSibling_ != nullptr) item->previousSibling_->nextSibling_ = item->nextSibling_;
    if (item->nextSibling_ != nullptr) item->nextSibling_->previousSibling_ = item->previousSibling_;
    if (cachedSubItem_ == item) cachedSubItem_ = nullptr;
    subItems_.RemoveAt(index);
    item->parent_ = nullptr;
    item->previousSibling_ = nullptr;
    item->nextSibling_ = nullptr;
    if (detach) held.release();  // the caller's now
}

// ---- Copying ------------------------------------------------------------------------

void NXMLItem::RemoveSubItems(const NString& subName) {
    for (int32_t i = subItems_.Count() - 1; i >= 0; --i)
        if (subItems_[i]->name.CompareNoCase(subName) == 0) RemoveSubItem(i, false);
}

void NXMLItem::AppendSubItemCopies(const NXMLItem& source) {
    // Counted first: copies appended to this item itself are not copied again.
    const int32_t count = source.subItems_.Count();
    for (int32_t i = 0; i < count; ++i) {
        const NXMLItem& sub = *source.subItems_[i];
        AppendNewSubItem(sub.name)->CopyFrom(sub);
    }
}

NXMLItem& NXMLItem::CopyFrom(const NXMLItem& source) {
    if (&source == this) return *this;
    // The copy is built in a detached item first: the source may lie inside
    // this item's subtree, which is deleted only once the copy is complete.
    NXMLItem copy(source.name);
    copy.level_ = level_;
    copy.text = source.text;
    CopyAttributeList(copy.attributes_, source.attributes_);
    struct Pair {
        const NXMLItem* from;
        NXMLItem* to;
    };
    NXMLStack<Pair> pending;
    pending.Push({&source, &copy});
    while (!pending.IsEmpty()) {
        Pair p = pending.Top();
        pending.Pop();
        for (const auto& sub : p.from->subItems_) {
            NXMLItem* made = p.to->AppendNewSubItem(sub->name);
            made->text = sub->text;
            CopyAttributeList(made->attributes_, sub->attributes_);
            if (!sub->subItems_.IsEmpty()) pending.Push({sub.get(), made});
        }
    }

    DestroySubItems();
    DeleteAttributes();
    name = std::move(copy.name);
    text = std::move(copy.text);
    attributes_ = std::move(copy.attributes_);
    subItems_ = std::move(copy.subItems_);
    for (const auto& sub : subItems_) sub->parent_ = this;
    return *this;
}

// ---- Random mixing ------------------------------------------------------------------

void NXMLItem::MixRandomly(NXMLItem& other, bool recursive) { MixRandomly(other, recursive, &DrawShared, nullptr); }

void NXMLItem::MixRandomly(NXMLItem& other, bool recursive, RandomDraw draw, void* context) {
    // One frame per pair of items being mixed; a recursive mix of a sub-item
    // pair runs to its end (all its draws) before the parent goes on, as a
    // recursive call would, but on a heap stack.
    struct Frame {
        NXMLItem* self;
        NXMLItem* other;
        int32_t index;         // next sub-item of self to match
        int32_t matchedIndex;  // counterpart in other to delete before going on, or -1
    };
    NXMLStack<Frame> frames;
    auto begin = [&](NXMLItem* self, NXMLItem* from) {
        if ((draw(context) & 1) != 0) self->text = from->text;
        frames.Push({self, from, 0, -1});
    };
    begin(this, &other);
    while (!frames.IsEmpty()) {
        Frame& f = frames.Top();
        if (f.matchedIndex >= 0) {
            f.other->RemoveSubItem(f.matchedIndex, false);
            f.matchedIndex = -1;
            ++f.index;
            continue;
        }
        if (f.index < f.self->subItems_.Count()) {
            NXMLItem* s = f.self->subItems_[f.index].get();
            int32_t o = -1;
            for (int32_t i = 0; i < f.other->subItems_.Count(); ++i)
                if (f.other->subItems_[i]->name.CompareNoCase(s->name) == 0) {
                    o = i;
                    break;
                }
            if (o < 0) {
                ++f.index;
                continue;
            }
            NXMLItem* counterpart = f.other->subItems_[o].get();
            uint32_t k = draw(context) & 7;
            f.matchedIndex = o;
            if (k == 1)
                s->CopyFrom(*counterpart);
            else if (k >= 2 && recursive)
                begin(s, counterpart);  // f is not used after this push
            continue;
        }
        NXMLItem* self = f.self;
        NXMLItem* from = f.other;
        frames.Pop();
        for (int32_t i = 0; i < from->subItems_.Count(); ++i) {
            if ((draw(context) & 1) == 0) continue;
            const NXMLItem* o = from->subItems_[i].get();
            NXMLItem* made = self->AppendNewSubItem(o->name);
            made->text = o->text;
            CopyAttributeList(made->attributes_, o->attributes_);
        }
        for (int32_t i = 0; i < from->attributes_.Count(); ++i) {
            if ((draw(context) & 1) == 0) continue;
            const NAttribute& a = from->attributes_[i];
            self->SetAttribute(a.name, a.value);
        }
    }
}

// ---- Iterators ------------------------------------------------------------------------

void NXMLItem::Iterator::Start(NXMLItem* item, const NString& itemName) {
    item_ = item;
    name_ = itemName;
    position_ = -1;
    current_ = nullptr;
}

NXMLItem* NXMLItem::Iterator::Next() {
    current_ = nullptr;
    if (item_ == nullptr) return nullptr;
    int32_t count = item_->subItems_.Count();
    for (int32_t i = position_ + 1; i < count; ++i) {
        NXMLItem* sub = item_->subItems_[i].get();
        if (sub->name.CompareNoCase(name_) == 0) {
            position_ = i;
            current_ = sub;
            return sub;
        }
    }
    position_ = count;
    return nullptr;
}

NXMLItem* NXMLItem::Iterator::GetItem() const {
    if (current_ == nullptr) ThrowIteratorNotInitialized();
    return current_;
}

void NXMLItem::TreeIterator::Reset(NXMLItem* top) {
    stack_.Clear();
    removed_ = false;
    current_ = top;
    if (top != nullptr) stack_.Push(Position{top, -1});
}

NXMLItem* NXMLItem::TreeIterator::Next() {
    // After a removal the slot of the removed item holds the one that
    // followed it: the first pass looks at that slot again.
    bool raise = !removed_;
    removed_ = false;
    while (!stack_.IsEmpty()) {
        Position& top = stack_.Top();
        if (raise) ++top.position;
        raise = true;
        if (top.position < top.item->SubItemCount()) {
            NXMLItem* sub = top.item->SubItem(top.position);
            current_ = sub;
            if (sub->AttributeCount() > 0 || sub->SubItemCount() > 0) stack_.Push(Position{sub, -1});
            return sub;
        }
        stack_.Pop();
    }
    current_ = nullptr;
    return nullptr;
}

void NXMLItem::TreeIterator::RemoveCurrent() {
    NXMLItem* item = current_;
    if (item == nullptr) ThrowIteratorNotInitialized();
    // The removed item's own pair goes now, and the current item becomes
    // none rather than keeping the removed item's address until the next
    // step: GetItem would hand out an item that is already deleted.
    if (!stack_.IsEmpty() && stack_.Top().item == item) stack_.Pop();
    current_ = nullptr;
    NXMLItem* parent = item->parent_;
    if (parent == nullptr) {
        stack_.Clear();
        removed_ = false;
        return;
    }
    int32_t index = -1;
    if (!stack_.IsEmpty()) {
        const Position& top = stack_.Top();
        if (top.item == parent && top.position >= 0 && top.position < parent->SubItemCount() &&
            parent->SubItem(top.position) == item)
            index = top.position;
    }
    if (index < 0) index = parent->IndexOfSubItem(item);
    removed_ = true;
    parent->RemoveSubItem(index, false);
}

NXMLItem* NXMLItem::TreeIterator::GetItem() const {
    if (current_ == nullptr) ThrowIteratorNotInitialized();
    return current_;
}
