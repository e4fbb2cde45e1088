#pragma once
// NXMLItem: the library's XML element. Every settings, preset, style,
// definition and state document is held in memory as a tree of items and read
// and written through this class (NXMLItem::Load, NXMLItem::Save).
//
// An item has a name, a text (its character content), attributes kept sorted
// by name and matched without regard to case or accents, and an ordered list
// of owned sub-items linked to their parent and siblings.
//
// The usual access pattern looks a name up and then fetches what the look-up
// left in the item's one-entry cache:
//   if (item.HasAttribute("volume")) v = item.GetAttribute();
//   if (item.HasSubItem("band")) band = item.GetSubItem();
// A failed look-up clears its cache; removing or deleting the entry a cache
// refers to clears it too, so a cache never hands out a removed entry.
//
// Destruction, copying, writing and random mixing work without recursion, so
// arbitrarily deep trees (such as a hostile document nesting 100000 elements)
// cannot exhaust the stack.
//
// An item tree belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/containers/NList.h"
#include "core/NObject.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"
#include "streams/xml/NXMLPages.h"
#include "streams/xml/NXMLStack.h"

class NStream;
struct NTextStream;
class NEntityTable;
namespace NLibraryInternals {
class NXMLParser;
}  // namespace NLibraryInternals

// A name/value pair, kept by value in attribute lists (32 bytes on 64-bit
// systems): a document's pairs are moved into their items' arrays, never made
// one by one.
struct NAttribute {
    NString name;
    NString value;

    NAttribute() = default;
    NAttribute(const NString& n, const NString& v) : name(n), value(v) {}
    NAttribute(NString&& n, NString&& v) noexcept : name(std::move(n)), value(std::move(v)) {}
    // The pair of the texts makeName() and makeValue() return, each made
    // where it stays (for a reader that builds pairs in place).
    template <class MakeName, class MakeValue>
    NAttribute(std::in_place_t, MakeName&& makeName, MakeValue&& makeValue) : name(makeName()), value(makeValue()) {}
};

class NXMLItem;

// The arrays of attribute and sub-item lists: the reader takes a document's
// arrays from its pages, at their final sizes, and other arrays come one to
// a block of their own (streams/xml/NXMLPages.h); either kind is freed on
// its own, so that a list changed later moves from one kind to the other
// like any list growing.
struct NXMLListArrayMemory {
    static constexpr bool Heap = false;
    static void* Allocate(size_t bytes) noexcept;
    // Most lists of a tree being destroyed hold no array: no call for them.
    static void Free(void* array) noexcept {
        if (array != nullptr) FreeArray(array);
    }
    static void FreeArray(void* array) noexcept;
};
template <>
struct NListArrayMemory<NAttribute> : NXMLListArrayMemory {};
template <>
struct NListArrayMemory<std::unique_ptr<NXMLItem>> : NXMLListArrayMemory {};

// Attribute pairs, sorted by name (NString::CompareNoCase).
// Also known as NList<NAttribute,2>.
using NAttributeList = NList<NAttribute>;

// Owned sub-items, in document order.
using NXMLItemList = NList<std::unique_ptr<NXMLItem>>;

class NXMLItem {
public:
    // A new top item: no parent, level 0, the given name, empty text, no
    // attributes, no sub-items, empty caches, no attachment.
    explicit NXMLItem(const NString& itemName = NString()) : name(itemName) {}
    // Deletes the sub-items (the whole subtree), the attribute pairs and an
    // owned attachment (kind 2). The parent is not told.
    ~NXMLItem();
    NXMLItem(const NXMLItem&) = delete;
    NXMLItem& operator=(const NXMLItem&) = delete;

    // Items made with new come one to a block of their own; the reader takes
    // a document's items from its pages (streams/xml/NXMLPages.h). Either way
    // each item is deleted on its own.
    static void* operator new(size_t size);
    static void* operator new(size_t size, NLibraryInternals::NXMLPages& pages) { return pages.Allocate(size); }
    static void operator delete(void* item) noexcept;
    static void operator delete(void* item, NLibraryInternals::NXMLPages& pages) noexcept;

    // The name and the text are read and assigned directly.
    NString name;
    NString text;

    // ---- Tree links ------------------------------------------------------

    NXMLItem* Parent() const noexcept { return parent_; }
    NXMLItem* NextSibling() const noexcept { return nextSibling_; }
    NXMLItem* PreviousSibling() const noexcept { return previousSibling_; }
    // Depth in its tree: a created sub-item gets its parent's level plus one.
    int32_t Level() const noexcept { return level_; }
    int32_t SubItemCount() const noexcept { return subItems_.Count(); }
    // The sub-item at index (unchecked: 0 <= index < SubItemCount()).
    NXMLItem* SubItem(int32_t index) const noexcept { return subItems_[index].get(); }
    const NXMLItemList& SubItems() const noexcept { return subItems_; }

    // ---- Names and attributes --------------------------------------------

    // A copy of the name.
    NString GetName() const { return name; }

    int32_t AttributeCount() const noexcept { return attributes_.Count(); }
    // The pair at index in name order (unchecked).
    const NAttribute& AttributeAt(int32_t index) const noexcept { return attributes_[index]; }
    const NAttributeList& Attributes() const noexcept { return attributes_; }

    // Replaces the value of an equal name (the name keeps its spelling), or
    // inserts a new pair in name order. Caches are not touched.
    void SetAttribute(const NString& name, const NString& value);
    // SetAttribute with the value's decimal text.
    void SetIntegerAttribute(const NString& name, int32_t value);
    // Removes and deletes the named pair, if any.
    void RemoveAttribute(const NString& name);
    // Found: the pair becomes the cached attribute, true. Else the cache is
    // cleared, false.
    bool HasAttribute(const NString& name);
    // A copy of the cached attribute's value; throws "There is no attribute in
    // the cache. Previous call to HasAttribute probably did not succeed."
    NString GetAttribute() const;
    // The named value, or the default. Caches are not touched.
    NString GetAttributeOrDefault(const NString& name, const NString& defaultValue) const;
    // The named value; throws "Could not find required attribute ({0})."
    // with the name. Caches are not touched.
    NString GetRequiredAttribute(const NString& name) const;

    // Binary search of a name-sorted attribute list between first and last
    // inclusive; the index of an equal name (without regard to case) or -1.
    static int32_t FindAttributeIndex(int32_t first, int32_t last, const NAttributeList& list, const NString& name);
    // Gives the empty target new copies of the source's pairs, in order.
    // Also known as CopyStringPairList.
    static NAttributeList& CopyAttributeList(NAttributeList& target, const NAttributeList& source);

    // ---- Sub-items -------------------------------------------------------

    // The first sub-item with an equal name becomes the cached sub-item:
    // true. None: the cache is cleared, false.
    bool HasSubItem(const NString& name);
    // The cached sub-item itself; throws "There is no subitem in the cache.
    // Previous call to HasSubItem probably did not succeed."
    NXMLItem* GetSubItem() const;
    // The first sub-item with an equal name, or none. Caches are not touched.
    NXMLItem* FindSubItem(const NString& name) const;
    // The first sub-item with an equal name; without one a new sub-item of
    // that name is appended and returned. Caches are not touched.
    NXMLItem* GetOrAddSubItem(const NString& name);
    // A new sub-item with the name and the empty text, appended after the
    // last sub-item (also when one of that name exists); returns it.
    NXMLItem* AddSubItem(const NString& name) { return AppendNewSubItem(name); }
    // The first sub-item with an equal name whose attribute attributeName has
    // a value equal to value (both without regard to case), or none. Every
    // sub-item of that name tested has its attribute cache set or cleared as
    // HasAttribute does.
    NXMLItem* FindSubItemByAttribute(const NString& name, const NString& attributeName, const NString& value);
    // Deletes every sub-item with its subtree and empties the list.
    void DeleteSubItems();
    // Empties the sub-item list: the sub-items are deleted, or with detach
    // only dropped from the list (their links are left as they were; whoever
    // kept their pointers owns them from then on).
    void ClearSubItems(bool detach);
    // Removes the sub-item at index and relinks its neighbours; it is
    // deleted, or with detach only dropped (then it has no parent and no
    // siblings any more, and whoever kept its pointer owns it). A bad index throws "Index out of range.".
    void RemoveSubItem(int32_t index, bool detach);
    // An item is deleted from its tree by its parent's RemoveSubItem at IndexOfSubItem (-1, thrown at, when
    // the item is not in the list). Also known as Delete.
    // Deletes every sub-item with an equal name (without regard to case) and
    // relinks the others; nothing when there is none.
    void RemoveSubItems(const NString& name);
    // Appends deep copies of source's sub-items, in order, after this item's
    // own. The source may be this item (its sub-items are copied once) or lie
    // in its subtree. This item keeps its parent and level: they belong to the
    // tree that holds it, and set from here they would disagree with it.
    // Also known as CopySubItems.
    void AppendSubItemCopies(const NXMLItem& source);

    // Makes this item a deep copy of source (name, text, attributes, whole
    // subtree); this item keeps its parent, siblings and level. The source
    // may lie anywhere, even inside this item's own subtree. Also known as
    // Reset (target, source).
    NXMLItem& CopyFrom(const NXMLItem& source);

    // Mixes other into this item with the shared random generator: the text,
    // then each sub-item with a counterpart of the same name (kept, copied
    // over, or mixed recursively when recursive is set; the counterpart is
    // then deleted from other), then other's remaining sub-items (a shallow
    // copy appended, or not), then other's attributes (set here, or not).
    // other must not be this item or belong to its tree.
    void MixRandomly(NXMLItem& other, bool recursive);
    // The same, drawing from draw(context), which returns the generator's new
    // state shifted right by 16 bits.
    using RandomDraw = uint32_t (*)(void* context);
    void MixRandomly(NXMLItem& other, bool recursive, RandomDraw draw, void* context);

    // ---- Attachment --------------------------------------------------------

    int32_t AttachmentKind() const noexcept { return attachment_ != nullptr ? attachment_->kind : 0; }
    NObject* Attachment() const noexcept { return attachment_ != nullptr ? attachment_->object.Get() : nullptr; }
    // Kind 2: the item owns the object and deletes it when destroyed or when
    // another attachment is set. Kind 0: no attachment.
    void SetAttachment(int32_t kind, NObject* attachment);

    // ---- Reading and writing XML ------------------------------------------

    // Reads one XML document from the stream's current position into this
    // item (its attributes, text and sub-items are replaced; its name is set
    // from the document). The stream is read a line at a time through a
    // 1024-byte buffer, up to the top element's end tag: what follows it is
    // left in the stream, but for what that buffer took. True when a
    // document was read, false when the input held no markup. Syntax failures throw code 256 with a message
    // beginning "Invalid file contents. "; the item then holds what was
    // built so far. A tag that repeats an attribute name keeps the pair read
    // last; invalid UTF-8 reads as U+FFFD (core/text/NUnicode.h), so whatever is
    // read is written back by Save so that it reads the same. Input that
    // begins with the byte-order mark FF FE (what Save writes for UTF-16) is
    // read as UTF-16; other input as UTF-8 until a declaration names another
    // encoding.
    bool Load(NStream& stream);

    // Writes "<?xml version="1.0" encoding="..."?>" and the tree through the
    // named codec: indented (tabs, long texts wrapped) or compact. Throws
    // "XML entity cannot have empty name." for an item without a name (the
    // output before it is written), the codec lookup's failure for an unknown
    // encoding, and the stream's write failures.
    void Save(NStream& stream, bool compact, const NString& encoding) const;
    // One element with its subtree, at the given depth (0 for the top).
    void WriteIndented(NTextStream& stream, const NEntityTable& table, int32_t depth) const;
    void WriteCompact(NTextStream& stream, const NEntityTable& table, int32_t depth) const;

    // ---- Documents: files, streams, the clipboard, binary values ----------
    //
    // Item trees where documents live (files, streams, memory, the
    // clipboard), plain or zlib-compressed, and binary values kept in an
    // item's text.
    //
    // Compressed document: the zlib format (level 9) of the whole compact output
    // of NXMLItem::Save, declaration line included.
    // Binary value: two upper-case hexadecimal digits per byte, high digit
    // first, nothing between; the compressed form is the same text of the
    // level-9 zlib form of the bytes. The text does not say which form it
    // holds: callers keep that themselves. Reading accepts 0-9, A-F and a-f.
    //
    // Every operation builds its streams on the stack and ends them before it
    // returns; files are closed on the way out, also on failure. Reader,
    // writer, stream and zlib failures pass through.

    // Files.

    // Replaces the file at path by the document (NXMLItem::Save).
    static void SaveToFile(const NXMLItem& item, const NString& path, bool compact, const NString& encoding);
    // Writes the document (NXMLItem::Save) to a new file in path's folder,
    // puts it on the disk and moves it over path in one step: readers and a
    // crash at any moment find the old file or the whole new one, never a
    // part. Concurrent savers each write their own new file; the last move
    // wins. On failure the new file is removed and path is left as it was.
    static void SaveToFileAtomically(const NXMLItem& item, const NString& path, bool compact, const NString& encoding);
    // Reads the file at path into item; a file without markup leaves the item
    // emptied, unreported.
    static void LoadFromFile(NXMLItem& item, const NString& path);
    // Replaces the file at path by the compressed document.
    static void SaveCompressedToFile(const NXMLItem& item, const NString& path, const NString& encoding);

    // Streams.

    // Writes the compressed document at the stream's position. A writer
    // failure propagates as it is; the output is then incomplete (no zlib end).
    static void SaveCompressed(const NXMLItem& item, NStream& stream, const NString& encoding);
    // Reads a compressed document from the stream's position; when that
    // fails or finds no markup, reads the same bytes again as plain XML. Only
    // the plain attempt's failures reach the caller. A compressed document
    // cut short between two tags loads up to the break. Needs GetPosition and
    // a backward Seek.
    static void LoadCompressedOrPlain(NXMLItem& item, NStream& stream);

    // Clipboard.

    // Puts the indented UTF-8 document (no terminating zero) on the
    // clipboard under format.
    static void SaveToClipboard(uint32_t format, const NXMLItem& item);
    // Reads the clipboard data of format into item; a document without
    // markup leaves the item emptied, unreported. Clipboard failures pass
    // through ("No data present in clipboard. ").
    static void LoadFromClipboard(uint32_t format, NXMLItem& item);

    // Binary values.

    // item.text becomes the binary value of the whole stream, from its start.
    static void WriteBinary(NXMLItem& item, NStream& stream, bool compressed);
    // Decodes item.text into the stream at its position, then seeks the
    // stream back there. Plain: a last odd digit is ignored; a character that
    // is no digit throws "Invalid character to be converted to a number."
    // after the bytes before it were written. Compressed: the zlib failures.
    static void ReadBinary(const NXMLItem& item, NStream& stream, bool compressed);
    // item.text becomes the binary value of the length bytes.
    static void WriteBinaryBlock(NXMLItem& item, const void* bytes, int32_t length, bool compressed);
    // Decodes item.text into buffer, never past length bytes. Plain: the
    // first length bytes of a longer value are kept, a shorter one fills
    // what it has (every digit of the text is still checked). Compressed: a
    // value that inflates to fewer than length bytes throws "Value doesn't
    // have correct format."; a longer one fills the buffer.
    static void ReadBinaryBlock(const NXMLItem& item, void* buffer, int32_t length, bool compressed);
    // target.text becomes the binary value of the indented UTF-8 document of
    // source (a document kept inside another document).
    // Also known as SaveXmlToMemory.
    static void WriteXMLAsBinary(NXMLItem& target, const NXMLItem& source, bool compressed);

    // ---- Iterators ---------------------------------------------------------

    // Walks the sub-items of one item that have a given name.
    //   NXMLItem::Iterator it;
    //   it.Start(&item, "band");
    //   while (it.Next() != nullptr) Use(it.GetItem());
    class Iterator {
    public:
        Iterator() = default;
        // Sets item and name; the walk starts before the first sub-item.
        void Start(NXMLItem* item, const NString& name);
        // The next sub-item with an equal name, or none at the end.
        NXMLItem* Next();
        // The current sub-item; throws "XML item iterator has not been
        // initialized." when there is none.
        NXMLItem* GetItem() const;

    private:
        NXMLItem* item_ = nullptr;
        NXMLItem* current_ = nullptr;
        NString name_;
        int32_t position_ = -1;
    };

    // Walks a whole tree depth first, an item before its sub-items. Items
    // without attributes and sub-items are not pushed on the stack.
    //   NXMLItem::TreeIterator it;
    //   it.Reset(&top);                 // current: top itself
    //   while (NXMLItem* i = it.Next()) ...
    // The tree must not change above the current item during a walk; the
    // current item's own attributes, text and sub-items may change.
    class TreeIterator {
    public:
        TreeIterator() = default;
        void Reset(NXMLItem* top);
        NXMLItem* Next();
        // Deletes the current item from its parent's list; the walk goes on
        // with the item that followed it. The current item is none until the
        // next step. An item without a parent is not deleted (it is not the
        // tree's to delete: its owner would free it a second time); the walk
        // ends. Also known as DeleteCurrent.
        void RemoveCurrent();
        // The current item; throws "XML item iterator has not been
        // initialized." when there is none.
        NXMLItem* GetItem() const;

    private:
        struct Position {
            NXMLItem* item;
            int32_t position;
        };
        // Never shrinks during a walk: a walk that goes up and down around
        // one depth costs no reallocation.
        NXMLStack<Position> stack_;
        NXMLItem* current_ = nullptr;
        bool removed_ = false;
    };

private:
    friend class NLibraryInternals::NXMLParser;

    // A new sub-item with the name and the empty text, appended after the
    // last sub-item; returns it.
    NXMLItem* AppendNewSubItem(const NString& name) { return AppendSubItem(std::make_unique<NXMLItem>(name)); }
    // Appends a new item (no parent, no siblings, no sub-items) after the
    // last sub-item and links it; returns it.
    NXMLItem* AppendSubItem(std::unique_ptr<NXMLItem> item);
    // Deletes the attribute pairs (the attribute cache is cleared).
    void DeleteAttributes();
    // The index of sub, or -1.
    int32_t IndexOfSubItem(const NXMLItem* sub) const;
    // Takes the sub-items out of the list (caches cleared) and deletes them
    // with their subtrees, without recursion.
    void DestroySubItems();

    // An attachment and its kind. Few items ever get one, so it is kept
    // beside the item, made when first set: a document's items are read by
    // the thousand, and 120 bytes or less keep them in the C heap's quickest
    // size class.
    struct AttachmentRecord {
        int32_t kind = 0;
        NOwnerPointer<NObject> object;
    };

    NXMLItem* parent_ = nullptr;
    NXMLItem* nextSibling_ = nullptr;
    NXMLItem* previousSibling_ = nullptr;
    NXMLItemList subItems_;
    NAttributeList attributes_;
    NXMLItem* cachedSubItem_ = nullptr;
    std::unique_ptr<AttachmentRecord> attachment_;
    int32_t level_ = 0;
    // The cached attribute's index, or -1; kept in step when pairs before it
    // are inserted or removed (the pairs move within their array).
    int32_t cachedAttribute_ = -1;
};
