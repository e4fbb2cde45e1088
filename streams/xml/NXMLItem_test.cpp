#include "streams/xml/NXMLItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/NRandom.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLTestSupport.h"
#include "streams/xml/NXMLTreeTestSupport.h"

using NXMLTestSupport::Dump;
using NXMLTestSupport::Utf8;

namespace {

std::string AttributeNames(const NXMLItem& item) {
    std::string out;
    for (const auto& a : item.Attributes()) {
        if (!out.empty()) out += ',';
        out += Utf8(a.name);
    }
    return out;
}

template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_TRUE(e.Context().IsEmpty());
        return Utf8(e.Message());
    }
    return "(no exception)";
}

const char* const AttributeCacheMessage =
    "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.";
const char* const SubItemCacheMessage =
    "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.";
const char* const IteratorMessage = "XML item iterator has not been initialized.";

struct Counted : NObject {
    explicit Counted(int* live) : live(live) { ++*live; }
    ~Counted() override { --*live; }
    int* live;
};

}  // namespace

TEST(NXMLItem, NewItem) {
    NXMLItem item("Preset");
    EXPECT_EQ(Utf8(item.GetName()), "Preset");
    EXPECT_TRUE(item.text.IsEmpty());
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_EQ(item.Level(), 0);
    EXPECT_EQ(item.SubItemCount(), 0);
    EXPECT_EQ(item.AttributeCount(), 0);
    EXPECT_EQ(item.AttachmentKind(), 0);
    EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), AttributeCacheMessage);
    EXPECT_EQ(MessageOf([&] { item.GetSubItem(); }), SubItemCacheMessage);
}

TEST(NXMLItem, AttributesStaySortedAndMatchWithoutCase) {
    NXMLItem item("a");
    item.SetAttribute("c", "3");
    item.SetAttribute("A", "1");
    item.SetAttribute("b", "2");
    EXPECT_EQ(AttributeNames(item), "A,b,c");

    item.SetAttribute("Volume", "1");
    item.SetAttribute("VOLUME", "2");
    EXPECT_EQ(AttributeNames(item), "A,b,c,Volume");
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("volume", "")), "2");

    // Accents are folded as well: É matches e.
    item.SetAttribute(NString(u"\u00C9cho"), "x");
    item.SetAttribute("echo", "y");
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("ECHO", "")), "y");
    EXPECT_EQ(item.AttributeCount(), 5);

    item.SetIntegerAttribute("n", -2147483647 - 1);
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("n", "")), "-2147483648");
    item.SetIntegerAttribute("n", 0);
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("n", "")), "0");
    item.SetIntegerAttribute("n", 1234567);
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("n", "")), "1234567");

    item.RemoveAttribute("B");
    item.RemoveAttribute("missing");
    EXPECT_EQ(AttributeNames(item),
              "A,c,\xC3\x89"
              "cho,n,Volume");
}

TEST(NXMLItem, FindAttributeIndexAgreesWithLinearSearch) {
    // Every list size from 0 to 9, every present name and names falling
    // before, between and after them.
    for (int32_t size = 0; size <= 9; ++size) {
        NXMLItem item("a");
        for (int32_t i = 0; i < size; ++i) {
            char name[3] = {static_cast<char>('b' + 2 * i), 0, 0};
            item.SetAttribute(NString::CopyText(name), "v");
        }
        for (char c = 'a'; c <= 'b' + 2 * size; ++c) {
            char name[2] = {c, 0};
            NString probe = NString::CopyText(name);
            int32_t expected = -1;
            for (int32_t i = 0; i < size; ++i)
                if (item.AttributeAt(i).name.CompareNoCase(probe) == 0) expected = i;
            EXPECT_EQ(NXMLItem::FindAttributeIndex(0, size - 1, item.Attributes(), probe), expected)
                << "size " << size << " name " << c;
            char upper[2] = {static_cast<char>(c - 32), 0};
            EXPECT_EQ(NXMLItem::FindAttributeIndex(0, size - 1, item.Attributes(), NString::CopyText(upper)), expected);
        }
    }
}

TEST(NXMLItem, AttributeCache) {
    NXMLItem item("a");
    item.SetAttribute("x", "1");
    item.SetAttribute("y", "2");
    ASSERT_TRUE(item.HasAttribute("X"));
    EXPECT_EQ(Utf8(item.GetAttribute()), "1");
    // The storage context reads by name and leaves the cache alone: a missing name gives "".
    EXPECT_EQ(Utf8(NStorage{false, &item}.GetAttribute(NString("y"))), "2");
    EXPECT_EQ(Utf8(NStorage{false, &item}.GetAttribute(NString("missing"))), "");
    EXPECT_EQ(Utf8(item.GetAttribute()), "1");
    EXPECT_EQ(Utf8(NStorage{false, &item}.GetCachedAttribute()), "1");
    // Neither the default look-up nor setting touches the cache.
    EXPECT_EQ(Utf8(item.GetAttributeOrDefault("missing", "dflt")), "dflt");
    item.SetAttribute("x", "3");
    EXPECT_EQ(Utf8(item.GetAttribute()), "3");
    // A failed look-up leaves nothing behind.
    EXPECT_FALSE(item.HasAttribute("z"));
    EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), AttributeCacheMessage);

    // Removing the cached pair clears the cache; removing another keeps it.
    ASSERT_TRUE(item.HasAttribute("y"));
    item.RemoveAttribute("x");
    EXPECT_EQ(Utf8(item.GetAttribute()), "2");
    item.RemoveAttribute("Y");
    EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), AttributeCacheMessage);

    EXPECT_EQ(MessageOf([&] { item.GetRequiredAttribute("id"); }), "Could not find required attribute (id).");
    item.SetAttribute("ID", "7");
    EXPECT_EQ(Utf8(item.GetRequiredAttribute("id")), "7");
}

// Pairs before the cached one are inserted and removed, in built and in read
// lists (whose arrays then leave the document's pages): the cache keeps
// handing out its own pair's value.
TEST(NXMLItem, AttributeCacheFollowsItsPairWhileOthersComeAndGo) {
    struct Step {
        bool remove;
        const char* name;
    };
    const Step steps[] = {{false, "a"}, {false, "z"}, {false, "b"}, {true, "a"}, {false, "A"}, {true, "z"},
                          {false, "c"}, {false, "d"}, {true, "b"},  {true, "c"}, {true, "a"},  {true, "d"}};
    for (bool read : {false, true}) {
        NXMLItem item("t");
        if (read)
            ASSERT_TRUE(NXMLTestSupport::LoadBytes(item, "<t n=\"1\" m=\"cached\" y=\"2\"/>"));
        else
            item.SetAttribute("m", "cached");
        ASSERT_TRUE(item.HasAttribute("M"));
        for (const Step& step : steps) {
            if (step.remove)
                item.RemoveAttribute(step.name);
            else
                item.SetAttribute(step.name, "other");
            EXPECT_EQ(Utf8(item.GetAttribute()), "cached") << (step.remove ? "removed " : "set ") << step.name;
        }
        item.SetAttribute("m", "changed");
        EXPECT_EQ(Utf8(item.GetAttribute()), "changed");
        item.RemoveAttribute("m");
        EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), AttributeCacheMessage);
    }
}

TEST(NXMLItem, SubItems) {
    NXMLItem top("top");
    NXMLItem* a = top.GetOrAddSubItem("a");
    EXPECT_EQ(top.GetOrAddSubItem("A"), a);
    EXPECT_EQ(top.SubItemCount(), 1);
    EXPECT_EQ(a->Level(), 1);
    EXPECT_EQ(a->Parent(), &top);
    NXMLItem* b = top.GetOrAddSubItem("b");
    NXMLItem* c = b->GetOrAddSubItem("c");
    EXPECT_EQ(c->Level(), 2);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
    EXPECT_EQ(top.FindSubItem("B"), b);
    EXPECT_EQ(top.FindSubItem("c"), nullptr);

    ASSERT_TRUE(top.HasSubItem("B"));
    EXPECT_EQ(top.GetSubItem(), b);
    EXPECT_FALSE(top.HasSubItem("c"));
    EXPECT_EQ(MessageOf([&] { top.GetSubItem(); }), SubItemCacheMessage);

    // Removing the cached sub-item clears the cache and relinks the others.
    NXMLItem* d = top.GetOrAddSubItem("d");
    ASSERT_TRUE(top.HasSubItem("b"));
    top.RemoveSubItem(1, false);
    EXPECT_EQ(MessageOf([&] { top.GetSubItem(); }), SubItemCacheMessage);
    EXPECT_EQ(a->NextSibling(), d);
    EXPECT_EQ(d->PreviousSibling(), a);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");

    // Detaching hands the item over, unlinked.
    top.RemoveSubItem(1, true);
    const std::unique_ptr<NXMLItem> taken(d);
    EXPECT_EQ(d->Parent(), nullptr);
    EXPECT_EQ(d->PreviousSibling(), nullptr);
    EXPECT_EQ(a->NextSibling(), nullptr);

    EXPECT_EQ(MessageOf([&] { top.RemoveSubItem(1, false); }), "Index out of range.");
    EXPECT_EQ(MessageOf([&] { top.RemoveSubItem(-1, false); }), "Index out of range.");

    ASSERT_TRUE(top.HasSubItem("a"));
    top.DeleteSubItems();
    EXPECT_EQ(top.SubItemCount(), 0);
    EXPECT_EQ(MessageOf([&] { top.GetSubItem(); }), SubItemCacheMessage);
}

TEST(NXMLItem, RemoveSubItemsAndAppendSubItemCopies) {
    NXMLItem top("top");
    NXMLItem* group = top.GetOrAddSubItem("group");
    for (const char* name : {"file", "copy", "FILE", "dir", "file"}) group->AddSubItem(name);
    group->RemoveSubItems("File");
    EXPECT_EQ(Dump(*group), "<group>\n  <copy>\n  <dir>\n");
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
    group->RemoveSubItems("none");
    EXPECT_EQ(group->SubItemCount(), 2);

    NXMLItem package("files");
    package.SetAttribute("removelastfilefrompath", "1");
    NXMLItem* file = package.AddSubItem("file");
    file->SetAttribute("name", "a.txt");
    file->AddSubItem("deep")->text = "t";
    package.AddSubItem("dir");
    group->AppendSubItemCopies(package);
    EXPECT_EQ(Dump(*group), "<group>\n  <copy>\n  <dir>\n  <file> [name=a.txt]\n    <deep> {t}\n  <dir>\n");
    EXPECT_EQ(group->SubItem(2)->SubItem(0)->Level(), 3);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
    // Its own sub-items, once.
    NXMLItem* copy = group->SubItem(0);
    copy->AddSubItem("x");
    copy->AppendSubItemCopies(*copy);
    EXPECT_EQ(Dump(*copy), "<copy>\n  <x>\n  <x>\n");
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
}

TEST(NXMLItem, FindSubItemByAttribute) {
    NXMLItem top("top");
    NXMLItem* p = top.GetOrAddSubItem("preset");
    NXMLItem* q = top.GetOrAddSubItem("other");
    p->SetAttribute("name", "Warm");
    q->SetAttribute("name", "Cold");
    ASSERT_TRUE(p->HasAttribute("name"));
    EXPECT_EQ(top.FindSubItemByAttribute("PRESET", "Name", "warm"), p);
    EXPECT_EQ(Utf8(p->GetAttribute()), "Warm");
    EXPECT_EQ(top.FindSubItemByAttribute("preset", "name", "Cold"), nullptr);
    // The look-up on p succeeded for the name, so its cache holds the pair.
    EXPECT_EQ(Utf8(p->GetAttribute()), "Warm");
    EXPECT_EQ(top.FindSubItemByAttribute("preset", "missing", "x"), nullptr);
    EXPECT_EQ(MessageOf([&] { p->GetAttribute(); }), AttributeCacheMessage);
    // q has another name: its cache is not touched.
    EXPECT_EQ(MessageOf([&] { q->GetAttribute(); }), AttributeCacheMessage);
}

TEST(NXMLItem, TreeIteratorWalksDepthFirst) {
    NXMLItem top("top");
    top.GetOrAddSubItem("a")->GetOrAddSubItem("c");
    top.GetOrAddSubItem("b");
    NXMLItem::TreeIterator it;
    EXPECT_EQ(MessageOf([&] { it.GetItem(); }), IteratorMessage);
    it.Reset(&top);
    EXPECT_EQ(it.GetItem(), &top);
    std::string seen;
    while (NXMLItem* item = it.Next()) {
        EXPECT_EQ(it.GetItem(), item);
        seen += Utf8(item->name);
    }
    EXPECT_EQ(seen, "acb");
    EXPECT_EQ(MessageOf([&] { it.GetItem(); }), IteratorMessage);
}

TEST(NXMLItem, TreeIteratorRemoveCurrent) {
    // top: a (x, y (z)), b, c (w), d. Removing y (which has sub-items) and b
    // (which has none) and then the last item d.
    auto build = [](NXMLItem& top) {
        NXMLItem* a = top.GetOrAddSubItem("a");
        a->GetOrAddSubItem("x");
        a->GetOrAddSubItem("y")->GetOrAddSubItem("z");
        top.GetOrAddSubItem("b");
        top.GetOrAddSubItem("c")->GetOrAddSubItem("w");
        top.GetOrAddSubItem("d");
    };
    NXMLItem top("top");
    build(top);
    NXMLItem::TreeIterator it;
    it.Reset(&top);
    std::string seen;
    while (NXMLItem* item = it.Next()) {
        std::string n = Utf8(item->name);
        seen += n;
        if (n == "y" || n == "b" || n == "d") {
            it.RemoveCurrent();
            EXPECT_EQ(MessageOf([&] { it.GetItem(); }), IteratorMessage);
            EXPECT_EQ(MessageOf([&] { it.RemoveCurrent(); }), IteratorMessage);
        }
    }
    EXPECT_EQ(seen, "axybcwd");
    EXPECT_EQ(Dump(top), "<top>\n  <a>\n    <x>\n  <c>\n    <w>\n");
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");

    // The walk may refill the current item: its pair is looked at afresh.
    NXMLItem other("top");
    build(other);
    it.Reset(&other);
    seen.clear();
    while (NXMLItem* item = it.Next()) {
        seen += Utf8(item->name);
        if (Utf8(item->name) == "b") item->GetOrAddSubItem("new");
    }
    EXPECT_EQ(seen, "axyzbcwd");  // b had no pair when it was reached

    // Removing the walk's top item: one without a parent is not deleted.
    it.Reset(&other);
    it.RemoveCurrent();
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(other.SubItemCount(), 4);

    // A walk started below the top may remove its own top item: it ends.
    NXMLItem* c = other.SubItem(2);
    it.Reset(c);
    it.RemoveCurrent();
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(other.SubItemCount(), 3);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(other), "");
}

TEST(NXMLItem, CopyFrom) {
    NXMLItem source("src");
    source.text = "hello";
    source.SetAttribute("k", "v");
    NXMLItem* s1 = source.GetOrAddSubItem("one");
    s1->SetAttribute("a", "1");
    s1->GetOrAddSubItem("deep")->text = "t";
    source.GetOrAddSubItem("two");

    NXMLItem top("top");
    NXMLItem* target = top.GetOrAddSubItem("target");
    target->GetOrAddSubItem("old")->SetAttribute("z", "z");
    ASSERT_TRUE(target->HasSubItem("old"));
    target->SetAttribute("old", "1");
    ASSERT_TRUE(target->HasAttribute("old"));
    target->CopyFrom(source);
    EXPECT_EQ(Dump(*target), Dump(source));
    EXPECT_EQ(target->Parent(), &top);
    EXPECT_EQ(target->Level(), 1);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
    EXPECT_EQ(target->SubItem(0)->SubItem(0)->Level(), 3);
    // The old entries are gone, and so are the caches that referred to them.
    EXPECT_EQ(MessageOf([&] { target->GetSubItem(); }), SubItemCacheMessage);
    EXPECT_EQ(MessageOf([&] { target->GetAttribute(); }), AttributeCacheMessage);

    // A source inside the item's own subtree, and the item's own parent.
    NXMLItem* one = target->SubItem(0);
    target->CopyFrom(*one);
    EXPECT_EQ(Dump(*target), "<one> [a=1]\n  <deep> {t}\n");
    NXMLItem* deep = target->SubItem(0);
    deep->CopyFrom(top);
    EXPECT_EQ(Dump(*deep), "<top>\n  <one> [a=1]\n    <deep> {t}\n");
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
    target->CopyFrom(*target);
    EXPECT_EQ(Dump(top), "<top>\n  <one> [a=1]\n    <top>\n      <one> [a=1]\n        <deep> {t}\n");
}

TEST(NXMLItem, AttachmentOfKindTwoIsOwned) {
    int live = 0;
    {
        NXMLItem item("a");
        NXMLItem* sub = item.GetOrAddSubItem("b");
        sub->SetAttachment(2, new Counted(&live));
        Counted notOwned(&live);
        item.SetAttachment(1, &notOwned);
        EXPECT_EQ(live, 2);
        sub->SetAttachment(2, new Counted(&live));  // replaces and deletes the first
        EXPECT_EQ(live, 2);
        EXPECT_EQ(item.AttachmentKind(), 1);
        EXPECT_EQ(item.Attachment(), &notOwned);
        item.SetAttachment(0, nullptr);
        EXPECT_EQ(item.AttachmentKind(), 0);
        EXPECT_EQ(item.Attachment(), nullptr);
        EXPECT_EQ(sub->AttachmentKind(), 2);
    }
    EXPECT_EQ(live, 0);
    // Items of a read tree, at every depth, with and without pairs.
    {
        NXMLItem read;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(read, "<a><b x=\"1\"><c/><d y=\"2\">t</d></b><e/></a>"));
        read.SubItem(0)->SetAttachment(2, new Counted(&live));
        read.SubItem(0)->SubItem(0)->SetAttachment(2, new Counted(&live));
        read.SubItem(0)->SubItem(1)->SetAttachment(2, new Counted(&live));
        Counted notOwned(&live);
        read.SubItem(1)->SetAttachment(1, &notOwned);
        EXPECT_EQ(live, 4);
        read.SubItem(0)->DeleteSubItems();
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

// A document's pairs are read into shared pages, yet each pair is removed, replaced
// and deleted on its own, and may outlive the others (the sanitizers see any
// pair freed twice or never).
TEST(NXMLItem, PairsReadTogetherLiveAndDieAlone) {
    NXMLItem copy;
    {
        NXMLItem item;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(item, "<a z=\"3\" y=\"2\" Y=\"2b\" x=\"1\" w=\"0\"><b k=\"v\"/></a>"));
        ASSERT_EQ(item.AttributeCount(), 4);  // the repeated name keeps the pair read last
        EXPECT_EQ(item.GetAttributeOrDefault("y", ""), NString("2b"));
        item.RemoveAttribute("x");
        item.SetAttribute("y", "changed");
        item.SetAttribute("v", "new");
        ASSERT_TRUE(item.HasAttribute("z"));
        copy.CopyFrom(item);
        std::unique_ptr<NXMLItem> b(item.SubItem(0));
        item.RemoveSubItem(0, true);
        EXPECT_EQ(b->GetAttributeOrDefault("k", ""), NString("v"));
        item.RemoveAttribute("w");
    }
    EXPECT_EQ(copy.AttributeCount(), 4);
    EXPECT_EQ(copy.GetAttributeOrDefault("y", ""), NString("changed"));
    EXPECT_EQ(copy.SubItem(0)->GetAttributeOrDefault("k", ""), NString("v"));
}

// A document's items and pairs are read into shared pages, yet each lives
// and dies on its own: items detached from a loaded tree outlive it, and are
// deleted on two threads at once (the sanitizers see any page freed while an
// item in it lives, or freed twice).
TEST(NXMLItem, ItemsReadTogetherLiveAndDieAlone) {
    std::string document = "<bank>";
    for (int32_t i = 0; i < 400; ++i)
        document += "<preset n=\"" + std::to_string(i) + "\" kind=\"k\"><p v=\"" + std::to_string(i * 7) + "\"/>text " +
                    std::to_string(i) + "</preset>";
    document += "</bank>";
    std::vector<std::unique_ptr<NXMLItem>> kept;
    {
        NXMLItem bank;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(bank, document));
        ASSERT_EQ(bank.SubItemCount(), 400);
        for (int32_t i = 399; i >= 0; i -= 3) {
            kept.emplace_back(bank.SubItem(i));
            bank.RemoveSubItem(i, true);
        }
        // Some of what stays is replaced or removed piece by piece.
        bank.SubItem(0)->SubItem(0)->SetAttribute("v", "changed");
        bank.SubItem(1)->RemoveSubItem(0, false);
    }
    ASSERT_EQ(kept.size(), 134u);
    for (size_t k = 0; k < kept.size(); ++k) {
        const int32_t i = 399 - 3 * static_cast<int32_t>(k);
        NXMLItem& preset = *kept[k];
        EXPECT_EQ(preset.Parent(), nullptr);
        EXPECT_EQ(preset.GetAttributeOrDefault("n", ""), NString::FormatInteger(i, 10));
        EXPECT_EQ(preset.text, NString::CopyText(("text " + std::to_string(i)).c_str()));
        ASSERT_EQ(preset.SubItemCount(), 1);
        EXPECT_EQ(preset.SubItem(0)->GetAttributeOrDefault("v", ""), NString::FormatInteger(i * 7, 10));
    }
    std::vector<std::unique_ptr<NXMLItem>> other;
    for (size_t k = 0; k < kept.size(); k += 2) other.push_back(std::move(kept[k]));
    std::thread deleter([&] { other.clear(); });
    kept.clear();
    deleter.join();
}

// A read tree's attribute and sub-item lists hold arrays from the document's
// pages; every change afterwards behaves as on a tree built through the API
// (a copy of the read tree), and the arrays go with their items, whether the
// tree goes first or the items taken out of it.
TEST(NXMLItem, ReadListsTakeEveryChangeLikeBuiltOnes) {
    const std::string document =
        "<bank b=\"1\" d=\"2\" f=\"3\"><preset n=\"a\" m=\"x\"><p v=\"1\"/><p v=\"2\"/><q/></preset>"
        "<preset n=\"b\"><p v=\"3\"/></preset><other k=\"v\">text</other></bank>";
    struct Edit {
        const char* what;
        void (*apply)(NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>& kept);
    };
    const Edit edits[] = {
        {"nothing", [](NXMLItem&, std::vector<std::unique_ptr<NXMLItem>>&) {}},
        {"add sub-items", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>&) {
             top.AddSubItem("new")->SetAttribute("z", "1");
             top.SubItem(0)->AddSubItem("p");
             top.SubItem(0)->SubItem(2)->AddSubItem("inner");
             top.SubItem(2)->GetOrAddSubItem("made");
         }},
        {"set and remove attributes", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>&) {
             top.SetAttribute("c", "between");
             top.SetAttribute("A", "first");
             top.SetAttribute("D", "replaced");
             top.RemoveAttribute("f");
             top.SubItem(0)->RemoveAttribute("m");
             top.SubItem(0)->RemoveAttribute("n");
             top.SubItem(0)->SetAttribute("n", "again");
             top.SubItem(0)->SubItem(1)->SetIntegerAttribute("w", 7);
         }},
        {"remove sub-items", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>& kept) {
             top.SubItem(0)->RemoveSubItem(1, false);
             kept.emplace_back(top.SubItem(1));
             top.RemoveSubItem(1, true);
             EXPECT_THROW(top.RemoveSubItem(5, false), NException);
         }},
        {"clear and delete sub-items", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>& kept) {
             NXMLItem* first = top.SubItem(0);
             for (int32_t i = 0; i < first->SubItemCount(); ++i) kept.emplace_back(first->SubItem(i));
             first->ClearSubItems(true);
             top.SubItem(1)->DeleteSubItems();
             top.SubItem(2)->ClearSubItems(false);
             first->AddSubItem("after");
         }},
        {"tree iterator removal", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>&) {
             NXMLItem::TreeIterator it;
             it.Reset(&top);
             while (NXMLItem* item = it.Next())
                 if (item->name == NString("p")) it.RemoveCurrent();
         }},
        {"copies over and from read items", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>&) {
             top.SubItem(1)->CopyFrom(*top.SubItem(0));
             top.SubItem(0)->SubItem(0)->CopyFrom(top);
         }},
        {"loaded again", [](NXMLItem& top, std::vector<std::unique_ptr<NXMLItem>>&) {
             ASSERT_TRUE(NXMLTestSupport::LoadBytes(*top.SubItem(0), "<again x=\"1\"><y/><y/></again>"));
             top.SubItem(0)->SubItem(1)->SetAttribute("y", "2");
         }},
    };
    for (const Edit& edit : edits) {
        for (bool itemsFirst : {false, true}) {
            auto read = std::make_unique<NXMLItem>();
            ASSERT_TRUE(NXMLTestSupport::LoadBytes(*read, document));
            NXMLItem built;
            built.CopyFrom(*read);
            std::vector<std::unique_ptr<NXMLItem>> keptRead;
            std::vector<std::unique_ptr<NXMLItem>> keptBuilt;
            edit.apply(*read, keptRead);
            edit.apply(built, keptBuilt);
            EXPECT_EQ(Dump(*read), Dump(built)) << edit.what;
            EXPECT_EQ(NXMLTestSupport::CheckLinks(*read), "") << edit.what;
            ASSERT_EQ(keptRead.size(), keptBuilt.size()) << edit.what;
            if (itemsFirst) {
                keptRead.clear();
                EXPECT_EQ(Dump(*read), Dump(built)) << edit.what;
                read.reset();
            } else {
                read.reset();
                for (size_t i = 0; i < keptRead.size(); ++i)
                    EXPECT_EQ(Dump(*keptRead[i]), Dump(*keptBuilt[i])) << edit.what;
            }
        }
    }
}

// Lists too long for a page get arrays of their own, and behave the same.
TEST(NXMLItem, ReadListsLongerThanAPage) {
    std::string document = "<big";
    for (int32_t i = 0; i < 2500; ++i) document += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    document += ">";
    for (int32_t i = 0; i < 3000; ++i) document += "<s i=\"" + std::to_string(i) + "\"/>";
    document += "</big>";
    auto big = std::make_unique<NXMLItem>();
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(*big, document));
    ASSERT_EQ(big->AttributeCount(), 2500);
    ASSERT_EQ(big->SubItemCount(), 3000);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(*big), "");
    for (int32_t i = 1; i < big->AttributeCount(); ++i)
        EXPECT_LT(big->AttributeAt(i - 1).name.CompareNoCase(big->AttributeAt(i).name), 0);
    EXPECT_EQ(big->GetAttributeOrDefault("a1234", ""), NString("1234"));
    std::unique_ptr<NXMLItem> kept(big->SubItem(2999));
    big->RemoveSubItem(2999, true);
    big->RemoveSubItem(0, false);
    big->AddSubItem("t");
    big->RemoveAttribute("a0");
    big->SetAttribute("b", "new");
    EXPECT_EQ(big->SubItemCount(), 2999);
    EXPECT_EQ(big->SubItem(0)->GetAttributeOrDefault("i", ""), NString("1"));
    EXPECT_EQ(big->AttributeCount(), 2500);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(*big), "");
    big.reset();
    EXPECT_EQ(kept->GetAttributeOrDefault("i", ""), NString("2999"));
}

// Tags of 1 to 61 pairs (names out of order and repeated, some values with
// entities, some tags in the general form) fill many pages, so that tags
// meet the ends of pages: the tree equals one built pair by pair, and input
// cut anywhere inside such tags fails or loads without harm.
TEST(NXMLItem, ReadPairsCrossingPageEnds) {
    std::string document = "<top>";
    NXMLItem expected("top");
    std::vector<size_t> cuts;
    for (int32_t e = 0; e < 400; ++e) {
        const int32_t count = 1 + (e * 7) % 61;
        const int32_t distinct = count - count / 5;
        const char* equals = e % 5 == 0 ? " = " : "=";
        NXMLItem* sub = expected.AddSubItem("e");
        document += "<e";
        for (int32_t k = 0; k < count; ++k) {
            const std::string name = "k" + std::to_string((k * 37 + e) % distinct);
            std::string value = std::to_string(e * 100 + k);
            std::string written = value;
            if (k % 13 == 0) {
                value += " & <";
                written += " &amp; &lt;";
            }
            document += " " + name + equals + "\"" + written + "\"";
            sub->SetAttribute(NString::CopyText(name.c_str()), NString::CopyText(value.c_str()));
            if (k == count / 2) cuts.push_back(document.size() - 3);
        }
        document += "/>";
    }
    document += "</top>";
    NXMLItem read;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(read, document));
    EXPECT_EQ(NXMLTreeTestSupport::TreeText(read), NXMLTreeTestSupport::TreeText(expected));
    EXPECT_EQ(NXMLTestSupport::CheckLinks(read), "");

    for (size_t i = 0; i < cuts.size(); i += 37) {
        NXMLItem cut;
        try {
            NXMLTestSupport::LoadBytes(cut, document.substr(0, cuts[i]));
        } catch (const NException&) {
        }
        EXPECT_EQ(NXMLTestSupport::CheckLinks(cut), "");
    }
}

// ---- Random mixing ---------------------------------------------------------

namespace {

// A scripted draw source: returns the listed values in turn, counting draws.
struct Script {
    std::vector<uint32_t> values;
    size_t next = 0;
    static uint32_t Draw(void* self) {
        auto* s = static_cast<Script*>(self);
        uint32_t v = s->next < s->values.size() ? s->values[s->next] : 0;
        ++s->next;
        return v;
    }
};

}  // namespace

TEST(NXMLItem, MixRandomlyEmptyItemsDrawOnce) {
    NXMLItem a("a"), b("b");
    b.text = "other";
    SetRandomState(0);
    a.MixRandomly(b, true);
    // From state 0 one draw gives 2531011 (r = 38, bit 0 clear: text kept).
    EXPECT_EQ(GetRandomState(), 2531011u);
    EXPECT_TRUE(a.text.IsEmpty());
    Script s{{1}};
    a.MixRandomly(b, false, &Script::Draw, &s);
    EXPECT_EQ(s.next, 1u);
    EXPECT_EQ(Utf8(a.text), "other");
}

TEST(NXMLItem, MixRandomlyScripted) {
    // this: x (p), y, z        other: y (q), x (r), w [attr k]; attributes m, K
    auto build = [](NXMLItem& self, NXMLItem& other) {
        self.GetOrAddSubItem("x")->GetOrAddSubItem("p");
        self.GetOrAddSubItem("y");
        self.GetOrAddSubItem("z");
        self.SetAttribute("k", "mine");
        other.text = "T";
        NXMLItem* oy = other.GetOrAddSubItem("Y");
        oy->text = "from y";
        oy->GetOrAddSubItem("q");
        NXMLItem* ox = other.GetOrAddSubItem("x");
        ox->GetOrAddSubItem("r");
        ox->text = "from x";
        NXMLItem* ow = other.GetOrAddSubItem("w");
        ow->SetAttribute("k", "1");
        ow->GetOrAddSubItem("dropped");
        other.SetAttribute("m", "M");
        other.SetAttribute("K", "theirs");
    };
    {
        // Draws: text (1: copied); x: k = 2, recursive: text (0), p has no
        // counterpart, r is offered (1: appended), no attributes; y: k = 1
        // (copied); then w offered (1), attributes K (1) and m (0).
        NXMLItem self("s"), other("o");
        build(self, other);
        Script s{{1, 2, 0, 1, 1, 1, 1, 0}};
        self.MixRandomly(other, true, &Script::Draw, &s);
        EXPECT_EQ(s.next, 8u);
        EXPECT_EQ(Dump(self),
                  "<s> [k=theirs] {T}\n"
                  "  <x>\n    <p>\n    <r>\n"
                  "  <Y> {from y}\n    <q>\n"
                  "  <z>\n"
                  "  <w> [k=1]\n");
        EXPECT_EQ(Dump(other), "<o> [K=theirs] [m=M] {T}\n  <w> [k=1]\n    <dropped>\n");
        EXPECT_EQ(NXMLTestSupport::CheckLinks(self), "");
        EXPECT_EQ(NXMLTestSupport::CheckLinks(other), "");
    }
    {
        // Not recursive: k = 7 leaves x alone; k = 0 leaves y alone; draws
        // with bit 0 set still match only bits 0 to 2 (r = 0xFFF8: k = 0).
        NXMLItem self("s"), other("o");
        build(self, other);
        Script s{{0, 7, 0xFFF8, 0, 0, 1}};
        self.MixRandomly(other, false, &Script::Draw, &s);
        EXPECT_EQ(s.next, 6u);
        EXPECT_EQ(Dump(self), "<s> [k=mine] [m=M]\n  <x>\n    <p>\n  <y>\n  <z>\n");
        // Matched counterparts are gone whatever the draws were.
        EXPECT_EQ(Dump(other), "<o> [K=theirs] [m=M] {T}\n  <w> [k=1]\n    <dropped>\n");
    }
}

TEST(NXMLItem, MixRandomlyClearsStaleCaches) {
    NXMLItem self("s"), other("o");
    self.GetOrAddSubItem("a");
    other.GetOrAddSubItem("a");
    ASSERT_TRUE(other.HasSubItem("a"));
    NXMLItem* sa = self.SubItem(0);
    sa->SetAttribute("v", "1");
    ASSERT_TRUE(sa->HasAttribute("v"));
    Script s{{0, 1}};  // a: copied from the counterpart, which is then deleted
    self.MixRandomly(other, false, &Script::Draw, &s);
    EXPECT_EQ(MessageOf([&] { other.GetSubItem(); }), SubItemCacheMessage);
    EXPECT_EQ(MessageOf([&] { sa->GetAttribute(); }), AttributeCacheMessage);
}

// ---- Depth -----------------------------------------------------------------

TEST(NXMLItem, DeepTreesNeedNoStack) {
    // 100000 levels: recursion through destruction, copying or mixing would
    // overflow the stack (the sanitizer build's frames are large).
    const int32_t depth = 100000;
    auto chain = [&](NXMLItem& top) {
        NXMLItem* item = &top;
        for (int32_t i = 0; i < depth; ++i) {
            item = item->GetOrAddSubItem("n");
            item->SetAttribute("i", "1");
        }
        return item;
    };
    auto* top = new NXMLItem("top");
    NXMLItem* bottom = chain(*top);
    EXPECT_EQ(bottom->Level(), depth);

    NXMLItem copy("copy");
    copy.CopyFrom(*top);
    int32_t levels = 0;
    for (const NXMLItem* i = &copy; i->SubItemCount() > 0; i = i->SubItem(0)) ++levels;
    EXPECT_EQ(levels, depth);

    // Recursive mixing all the way down: every draw k = 2.
    NXMLItem other("other");
    chain(other);
    Script s;
    s.values.assign(static_cast<size_t>(depth) * 4 + 8, 2);
    top->MixRandomly(other, true, &Script::Draw, &s);
    EXPECT_EQ(other.SubItemCount(), 0);

    NXMLItem::TreeIterator it;
    it.Reset(top);
    int32_t walked = 0;
    while (it.Next() != nullptr) ++walked;
    EXPECT_EQ(walked, depth);

    delete top;
}

// ---- Random mixing against a plain recursive model -------------------------

namespace {

// A straightforward recursive model of the mixing rules, drawing from its
// own copy of the generator.
struct RefItem {
    NString name;
    NString text;
    std::vector<std::pair<NString, NString>> attributes;
    std::vector<RefItem> subs;
};

RefItem ToRef(const NXMLItem& item) {
    RefItem r{item.name, item.text, {}, {}};
    for (const auto& a : item.Attributes()) r.attributes.emplace_back(a.name, a.value);
    for (const auto& sub : item.SubItems()) r.subs.push_back(ToRef(*sub));
    return r;
}

void RefDump(const RefItem& r, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    // The same lines as NXMLTestSupport::Dump, appended piece by piece for the same reason.
    out.append("<").append(Utf8(r.name)).append(">");
    for (const auto& a : r.attributes)
        out.append(" [").append(Utf8(a.first)).append("=").append(Utf8(a.second)).append("]");
    if (!r.text.IsEmpty()) out.append(" {").append(Utf8(r.text)).append("}");
    out += "\n";
    for (const RefItem& s : r.subs) RefDump(s, depth + 1, out);
}

struct RefRandom {
    uint32_t state;
    uint32_t Draw() {
        state = state * 214013u + 2531011u;
        return state >> 16;
    }
};

void RefMix(RefItem& self, RefItem& other, bool recursive, RefRandom& random) {
    if (random.Draw() & 1) self.text = other.text;
    for (RefItem& s : self.subs) {
        auto o = std::find_if(other.subs.begin(), other.subs.end(),
                              [&](const RefItem& x) { return x.name.CompareNoCase(s.name) == 0; });
        if (o == other.subs.end()) continue;
        uint32_t k = random.Draw() & 7;
        if (k == 1) {
            s.name = o->name;
            s.text = o->text;
            s.attributes = o->attributes;
            s.subs = o->subs;
        } else if (k >= 2 && recursive) {
            RefMix(s, *o, true, random);
        }
        other.subs.erase(o);
    }
    for (const RefItem& o : other.subs)
        if (random.Draw() & 1) self.subs.push_back(RefItem{o.name, o.text, o.attributes, {}});
    for (const auto& a : other.attributes) {
        if ((random.Draw() & 1) == 0) continue;
        auto same = std::find_if(self.attributes.begin(), self.attributes.end(),
                                 [&](const auto& p) { return p.first.CompareNoCase(a.first) == 0; });
        if (same != self.attributes.end()) {
            same->second = a.second;
            continue;
        }
        auto at = std::find_if(self.attributes.begin(), self.attributes.end(),
                               [&](const auto& p) { return p.first.CompareNoCase(a.first) >= 0; });
        self.attributes.insert(at, a);
    }
}

}  // namespace

TEST(NXMLItem, MixRandomlyMatchesRecursiveModel) {
    NXMLTestSupport::RandomTrees trees(7, true);
    for (int round = 0; round < 300; ++round) {
        NXMLItem self, other;
        trees.Make(self, 3);
        trees.Make(other, 3);
        RefItem refSelf = ToRef(self), refOther = ToRef(other);
        bool recursive = round % 3 != 0;
        uint32_t seed = static_cast<uint32_t>(round) * 2654435761u;
        SetRandomState(seed);
        self.MixRandomly(other, recursive);
        RefRandom random{seed};
        RefMix(refSelf, refOther, recursive, random);
        std::string expectedSelf, expectedOther;
        RefDump(refSelf, 0, expectedSelf);
        RefDump(refOther, 0, expectedOther);
        ASSERT_EQ(Dump(self), expectedSelf) << "round " << round;
        ASSERT_EQ(Dump(other), expectedOther) << "round " << round;
        ASSERT_EQ(GetRandomState(), random.state) << "round " << round;
        ASSERT_EQ(NXMLTestSupport::CheckLinks(self), "");
        ASSERT_EQ(NXMLTestSupport::CheckLinks(other), "");
    }
}
