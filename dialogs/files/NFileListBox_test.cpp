// The file list on the off-screen window system with a temporary folder: listing, order and display texts
// under filters, the item contents, row heights, the definition name, renaming with its prompt and errors,
// choosing entries by keys and mouse, painting, and the saved state matched by name.

#include "dialogs/files/NFileListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scrolling/NScrollBar.h"
#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NStyleTypes.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "values/NAlignment.h"

namespace {

using namespace NGuiTestSupport;
using NFileDialogsTestSupport::Utf8;

NFileFilterList FileListFilter(std::initializer_list<std::initializer_list<const char*>> groups) {
    NFileFilterList filter;
    for (const auto& g : groups) {
        NFileFilter group;
        for (const char* e : g) group.extensions.Add(NString(e));
        group.extensions.Sort();
        filter.Add(group);
    }
    return filter;
}

// A style whose default row is lower than an icon's.
class FileListLowRowStyle : public NTestStyle {
public:
    int32_t GetMetric(NStyleMetric metric) override {
        return metric == NStyleMetric::DefaultListBoxItemHeight ? 12 : NTestStyle::GetMetric(metric);
    }
};

class FileListBoxTest : public NFileDialogsTestSupport::FolderSession {
protected:
    explicit FileListBoxTest(NStyle* style = new NTestStyle) : FolderSession(style) {
        RegisterFileListCreators();
        window = MakeWindow(u"window", 0, 0, 300, 260);
    }
    ~FileListBoxTest() override { window.reset(); }

    NFileListBox* MakeList(bool directories = false, bool icons = true, bool show = true) {
        list = new NFileListBox(window.get(), NString("FileList"), directories, icons);
        list->x = 10;
        list->y = 10;
        list->width = 200;
        list->height = 6 * 18 + 4;
        list->UpdateWindowPosition();
        if (show) {
            window->Show(nullptr);
            EXPECT_TRUE(Drain(system));
        }
        return list;
    }
    // Names in list order, directories marked with a trailing '/', display texts in brackets when they
    // differ from the name.
    std::string Entries() const {
        std::string out;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            const NFileListBoxItem* item = list->GetItemAt(i);
            if (i > 0) out += '|';
            out += Utf8(item->name);
            if (item->IsDirectory()) out += '/';
            if (!(item->displayText == item->name)) out += "(" + Utf8(item->displayText) + ")";
        }
        return out;
    }

    std::unique_ptr<NWindow> window;
    NFileListBox* list = nullptr;
};

TEST_F(FileListBoxTest, ListsFilesBeforeDirectoriesByDisplayText) {
    Make({"list/", "list/kick.wav", "list/Snare.WAV", "list/a.wav", "list/b.txt", "list/.hidden", "list/b/",
          "list/Zed/", "list/alpha/", "list/alpha/inner.wav"});
    const NFileFilterList wav = FileListFilter({{"wav"}});
    const NFileFilterList txt = FileListFilter({{"txt"}});
    const NFileFilterList both = FileListFilter({{"wav"}, {"txt"}});
    struct Case {
        const char* name;
        bool directories;
        const NFileFilterList* filter;
        const char* entries;
    } const cases[] = {
        {"every file, hidden ones too", false, nullptr, ".hidden|a.wav|b.txt|kick.wav|Snare.WAV"},
        {"directories after the files", true, nullptr, ".hidden|a.wav|b.txt|kick.wav|Snare.WAV|alpha/|b/|Zed/"},
        {"one extension: shown without it", false, &wav, "a.wav(a)|kick.wav(kick)|Snare.WAV(Snare)"},
        {"a file before a directory of the same shown name", true, &txt, "b.txt(b)|alpha/|b/|Zed/"},
        {"two extensions: full names", false, &both, "a.wav|b.txt|kick.wav|Snare.WAV"},
    };
    // A folder's own picture, which a directory shows whatever the icon setting says.
    {
        NBitmap picture(NVector2DT<int>{16, 16}, false);
        for (int32_t i = 0; i < 16 * 16; ++i) picture.Pixels()[i] = NColor::FromRGBA(0, 90, 0);
        NStdFileStream png(Path("list/alpha/.directoryicon"), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        picture.SavePNG(png);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without icons, so that every system lists the same files alone.
        MakeList(c.directories, false);
        list->ListDirectory(Path("list"), c.filter);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(list->directory, Path("list"));
        EXPECT_EQ(list->filter, c.filter);
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            const auto* item = static_cast<const NFileListBoxItem*>(list->GetItemAt(i));
            EXPECT_EQ(item->flags, 0x24);  // enabled, with a check box, unchecked, unselected
            if (!item->IsDirectory()) {
                EXPECT_EQ(item->icon.Width(), 0);
            } else if (item->name == NString("alpha")) {
                EXPECT_EQ(item->icon.Width(), 16);
            }
        }
        delete list;
    }
}

TEST_F(FileListBoxTest, LongListsSortWithoutRegardToCase) {
    // More than the small-range sort handles alone.
    Make({"d/", "d/Mu.txt", "d/alpha.txt", "d/Kilo.txt", "d/echo.txt", "d/Bravo.txt", "d/india.txt", "d/Golf.txt",
          "d/charlie.txt", "d/Juliet.txt", "d/hotel.txt", "d/Foxtrot.txt", "d/lima.txt", "d/Delta.txt"});
    MakeList();
    list->ListDirectory(Path("d"), nullptr);
    EXPECT_EQ(Entries(),
              "alpha.txt|Bravo.txt|charlie.txt|Delta.txt|echo.txt|Foxtrot.txt|Golf.txt|hotel.txt|india.txt|"
              "Juliet.txt|Kilo.txt|lima.txt|Mu.txt");
}

TEST_F(FileListBoxTest, EntriesShownAlikeKeepTheirOrder) {
    // Enough entries for the sort to partition; the display texts repeat without regard to case.
    MakeList(true, false);
    const char* const shown[] = {"b", "A", "b", "a", "B", "a", "b", "A", "a", "B", "b", "a", "A", "b", "a", "B"};
    for (int32_t i = 0; i < 16; ++i) {
        auto* item = new NFileListBoxItem;
        item->name = NString::CopyText(std::to_string(i).c_str());
        item->displayText = NString(shown[i]);
        if (i % 5 == 0) item->kind = NFileListBoxItem::IsDirectoryKind;
        list->items->AddPointer(item);
    }
    list->SortItems();
    EXPECT_EQ(Entries(), "1(A)|3(a)|7(A)|8(a)|11(a)|12(A)|14(a)|2(b)|4(B)|6(b)|9(B)|13(b)|5/(a)|0/(b)|10/(b)|15/(B)");
}

TEST_F(FileListBoxTest, EmptyAndMissingDirectoriesAndTheCurrentIndex) {
    Make({"empty/", "five/", "five/1", "five/2", "five/3", "five/4", "five/5", "two/", "two/1", "two/2"});
    MakeList();
    list->ListDirectory(Path("five"), nullptr);
    list->SetSelectedIndex(3, false);

    // Listing again keeps the current index where it still lies in the list.
    list->ListDirectory(Path("five"), nullptr);
    EXPECT_EQ(list->current, 3);
    list->ListDirectory(Path("two"), nullptr);
    EXPECT_EQ(list->current, 1);

    list->ListDirectory(Path("empty"), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->current, 0);
    EXPECT_EQ(list->visibleCount, 0);
    EXPECT_EQ(list->fullyVisibleCount, 0);
    EXPECT_FALSE(list->scrollBar->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(list->GetCurrentItemPath().IsEmpty());

    list->ListDirectory(Path("two"), nullptr);
    try {
        list->ListDirectory(Path("missing"), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(
            Utf8(e.Message()).rfind("Could not access path \"" + Utf8(Path("missing")) + "\" to get file list.", 0), 0u)
            << Utf8(e.Message());
    }
    // The old items are gone; the list stays usable.
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->current, 0);
    EXPECT_EQ(list->directory, Path("missing"));
}

TEST_F(FileListBoxTest, CurrentEntryTextDataAndPath) {
    Make({"d/", "d/song.wav", "d/sub/"});
    const NFileFilterList wav = FileListFilter({{"wav"}});
    MakeList(true);
    EXPECT_TRUE(list->GetCurrentItemText().IsEmpty());
    EXPECT_TRUE(list->GetCurrentItemData().IsEmpty());
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty());
    list->ListDirectory(Path("d"), &wav);
    EXPECT_EQ(Utf8(list->GetCurrentItemText()), "song.wav");
    EXPECT_EQ(Utf8(list->GetCurrentItemData()), "song");
    EXPECT_EQ(list->GetCurrentItemPath(), Path("d/song.wav"));
    EXPECT_EQ(list->GetSelectedFilePath(), Path("d/song.wav"));
    list->SetSelectedIndex(1, false);
    // A directory has no file name to offer.
    EXPECT_TRUE(list->GetCurrentItemText().IsEmpty());
    EXPECT_EQ(Utf8(list->GetCurrentItemData()), "sub");
    EXPECT_EQ(list->GetCurrentItemPath(), Path("d/sub"));
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty());
    EXPECT_EQ(list->FindItemByName(NString("SONG.WAV")), 0);
    EXPECT_EQ(list->FindItemByName(NString("song")), -1);
}

TEST(FileListBoxItemTest, ContentShowsTheIconOrTheDirectoryIcon) {
    struct Case {
        const char* name;
        bool icon;
        bool directory;
        int32_t pictureKind;  // -1: no picture
    } const cases[] = {
        {"a file with its icon", true, false, NContentData::PictureBitmap},
        {"a directory with its icon", true, true, NContentData::PictureBitmap},
        {"a directory without icon", false, true, NContentData::PictureStdIcon},
        {"a file without icon", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NFileListBoxItem item;
        item.name = NString("kick.wav");
        item.displayText = NString("kick");
        item.kind = c.directory ? NFileListBoxItem::IsDirectoryKind : 0;
        if (c.icon) item.icon.Resize({16, 16}, false);
        const NSharedContent content = item.GetContent();
        EXPECT_EQ(Utf8(content->GetText()), "kick");
        EXPECT_EQ(content->textFlags, 24);
        // A shell icon and its name sit left and centred in the row's height; other rows keep a new
        // content's alignment.
        EXPECT_EQ(content->alignment,
                  c.pictureKind == NContentData::PictureBitmap ? NAlignment::Left : NContentData::DefaultAlignment);
        EXPECT_EQ((content->flags & NContentData::HasPicture) != 0, c.pictureKind >= 0);
        if (c.pictureKind < 0) continue;
        EXPECT_EQ(content->pictureKind, c.pictureKind);
        EXPECT_EQ(content->picturePosition, NContentData::PictureLeft);
        if (c.pictureKind == NContentData::PictureBitmap) {
            EXPECT_EQ(content->picture, &item.icon);
        } else {
            EXPECT_EQ(content->pictureNumber, static_cast<int32_t>(NStdIcon::Directory));
        }
    }
    // The entry is found and saved by its name.
    NFileListBoxItem item;
    item.name = NString("kick.wav");
    item.displayText = NString("kick");
    EXPECT_EQ(Utf8(item.GetText()), "kick.wav");
}

class FileListBoxLowRows : public FileListBoxTest {
protected:
    FileListBoxLowRows() : FileListBoxTest(new FileListLowRowStyle) {}
};

TEST_F(FileListBoxLowRows, IconsRaiseTheRowsAndADefinitionMayLowerThem) {
    NFileListBox withIcons(window.get(), NString("a"), false, true);
    EXPECT_EQ(withIcons.itemHeight, 18);
    NFileListBox without(window.get(), NString("b"), false, false);
    EXPECT_EQ(without.itemHeight, 12);

    NXMLItem definition;
    ASSERT_TRUE(
        NXMLTestSupport::LoadBytes(definition, "<window><filelistbox itemheight=\"10\" multiselect=\"1\"/></window>"));
    NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
    auto* made = dynamic_cast<NFileListBox*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->showIcons);
    EXPECT_FALSE(made->showDirectories);
    EXPECT_EQ(made->itemHeight, 10);
    EXPECT_TRUE((made->options & NListBoxBase::MultiSelect) != 0);
    EXPECT_TRUE(made->HasItemList());
    EXPECT_EQ(made->GetCount(), 0);
}

TEST_F(FileListBoxTest, RenamesTheCurrentEntry) {
    const NFileFilterList wav = FileListFilter({{"wav"}});
    const NFileFilterList both = FileListFilter({{"wav", "txt"}});
    struct Case {
        const char* name;
        const NFileFilterList* filter;
        bool multi;
        const char* current;  // the entry made current first
        const char* answer;   // null: Cancel
        const char* prompt;
        const char* entries;  // afterwards
        const char* nowCurrent;
        const char* error;  // the start of the error box's text; empty: no box
    } const cases[] = {
        {"one extension: appended, re-sorted, still current", &wav, false, "kick.wav", " zz\t",
         "Rename file \"kick\" to", "a.wav(a)|z.wav(z)|zz.wav(zz)", "zz.wav", ""},
        {"multi-selection: the renamed entry alone selected", &wav, true, "kick.wav", "b", "Rename file \"kick\" to",
         "a.wav(a)|b.wav(b)|z.wav(z)", "b.wav", ""},
        {"two extensions: the name as typed", &both, false, "kick.wav", "snare.txt", "Rename file \"kick.wav\" to",
         "a.wav|note.txt|snare.txt|z.wav", "snare.txt", ""},
        {"the same name: nothing on disk", &wav, false, "kick.wav", "kick", "Rename file \"kick\" to",
         "a.wav(a)|kick.wav(kick)|z.wav(z)", "kick.wav", ""},
        {"an existing name: the error box", &wav, false, "kick.wav", "z", "Rename file \"kick\" to",
         "a.wav(a)|kick.wav(kick)|z.wav(z)", "kick.wav", "Could not rename file \""},
        {"cancelled", &wav, false, "kick.wav", nullptr, "Rename file \"kick\" to", "a.wav(a)|kick.wav(kick)|z.wav(z)",
         "kick.wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Make({"d/", "d/a.wav", "d/kick.wav", "d/z.wav", "d/note.txt"});
        MakeList();
        if (c.multi) list->options |= NListBoxBase::MultiSelect;
        list->ListDirectory(Path("d"), c.filter);
        list->SetSelectedIndex(list->FindItemByName(NString(c.current)), false);
        if (c.multi) list->SetItemSelected(0, true, false);
        const std::string shown = Utf8(list->GetCurrentItemData());
        const NFileDialogsTestSupport::ModalLog log = RunAnswering(c.answer, [&] { list->RenameCurrentItem(); });
        EXPECT_EQ(log.prompt, c.prompt);
        EXPECT_EQ(log.initial, shown);
        EXPECT_EQ(Entries(), c.entries);
        ASSERT_NE(list->GetCurrentItem(), nullptr);
        EXPECT_EQ(Utf8(list->GetCurrentItem()->name), c.nowCurrent);
        // The files on disk follow the list.
        for (int32_t i = 0; i < list->GetCount(); ++i)
            EXPECT_TRUE(NFile::Exists(CombinePaths(Path("d"), list->GetItemAt(i)->name))) << i;
        if (c.error[0] == 0) {
            EXPECT_TRUE(log.error.empty()) << log.error;
        } else {
            EXPECT_EQ(
                log.error.rfind(
                    std::string(c.error) + Utf8(Path("d/kick.wav")) + "\" to \"" + Utf8(Path("d/z.wav")) + "\".", 0),
                0u)
                << log.error;
        }
        if (c.multi) {
            for (int32_t i = 0; i < list->GetCount(); ++i)
                EXPECT_EQ((list->GetItemAt(i)->flags & NListBoxItemBaseWithFeatures::Selected) != 0, i == list->current)
                    << i;
        }
        delete list;
    }
}

// The delete question's wording follows what the entry is: a drive ("Q:") is asked for as a directory, a
// file that has vanished as a file (its deletion then fails in the error box).
TEST_F(FileListBoxTest, TheDeleteQuestionNamesDrivesAsDirectories) {
    struct Case {
        const char* entry;
        NModalValue answer;
        const char* question;
        bool error;
    } const cases[] = {
        {"Q:", NModalValue::No, "Are you sure you want to delete directory \"Q:\" and all subdirectories?", false},
        {"gone.txt", NModalValue::Yes, "Are you sure you want to delete file \"gone.txt\"?", true},
    };
    MakeList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        list->DeleteAllItems();
        list->directory = c.entry[1] == ':' ? NString() : root;
        auto* item = new NFileListBoxItem;
        item->name = item->displayText = NString(c.entry);
        list->AddItem(item);
        list->SetSelectedIndex(0, false);
        std::vector<std::string> seen;
        const auto close = [&](NModalValue value) {
            return [&, value] {
                for (NControl* w : session.Root().topLevelWindows)
                    if (w->GetFlag(NControlFlag::WindowShown) && w->modalResult == 0)
                        if (auto* box = dynamic_cast<NMessageDialogWindow*>(w)) {
                            seen.push_back(Utf8(box->infoControl->GetContent()->GetText()));
                            NWindow::Close(box, int32_t(value));
                            return;
                        }
            };
        };
        {
            NGuiTestSupport::Script script(system, {close(c.answer), close(NModalValue::Ok)});
            list->AskDeleteCurrentItem();
        }
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.question);
        EXPECT_EQ(seen.size() > 1, c.error);
    }
}

TEST_F(FileListBoxTest, RenamingADirectoryEntryAsksForADirectoryName) {
    Make({"d/", "d/sub/"});
    MakeList(true);
    // The filter's one extension is for files: a directory keeps the name as typed.
    const NFileFilterList wav = FileListFilter({{"wav"}});
    list->ListDirectory(Path("d"), &wav);
    const NFileDialogsTestSupport::ModalLog log = RunAnswering("other", [&] { list->RenameCurrentItem(); });
    EXPECT_EQ(log.prompt, "Rename directory \"sub\" to");
    EXPECT_EQ(log.initial, "sub");
    EXPECT_TRUE(log.error.empty());
    EXPECT_EQ(Entries(), "other/");
    EXPECT_TRUE(NFile::IsDirectory(Path("d/other")));
}

TEST_F(FileListBoxTest, KeysAndClicksChooseEntries) {
    Make({"d/", "d/1", "d/2", "d/3", "d/4"});
    MakeList();
    list->ListDirectory(Path("d"), nullptr);
    list->SetFocus();
    Key(system, window.get(), NKeyCode::Down);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(list->GetCurrentItemPath(), Path("d/2"));
    Key(system, window.get(), NKeyCode::End);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(list->GetCurrentItemPath(), Path("d/4"));
    const NRect r = list->GetItemRect(2);
    Click(system, window.get(), list->windowX + (r.left + r.right) / 2, list->windowY + (r.top + r.bottom) / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(list->GetCurrentItemPath(), Path("d/3"));
}

TEST_F(FileListBoxTest, PaintsTheEntriesAndTheCurrentOne) {
    Make({"d/", "d/1.txt", "d/2.txt", "d/sub/"});
    MakeList(true);
    list->ListDirectory(Path("d"), nullptr);
    list->SetSelectedIndex(1, false);
    window->Redraw();
    ASSERT_TRUE(Drain(system));
    const NColor highlight = NColor::FromRGBA(255, 255, 0);
    const NRect current = list->GetItemRect(1);
    const NRect other = list->GetItemRect(0);
    const NColor atCurrent =
        Pixel(system, window.get(), list->windowX + current.right - 2, list->windowY + current.top + 2);
    const NColor atOther = Pixel(system, window.get(), list->windowX + other.right - 2, list->windowY + other.top + 2);
    EXPECT_EQ(atCurrent.blue, highlight.blue);
    EXPECT_EQ(atCurrent.red, highlight.red);
    EXPECT_NE(atOther.blue, highlight.blue);
}

TEST_F(FileListBoxTest, SavedStateFindsEntriesByName) {
    Make({"d/", "d/a.wav", "d/b.wav", "d/c.wav", "d/d.wav"});
    MakeList();
    list->options |= NListBoxBase::MultiSelect | NListBoxBase::ItemChecks;
    list->ListDirectory(Path("d"), nullptr);
    list->SetSelectedIndex(2, false);
    list->SetAllSelected(false, false);
    list->SetItemSelected(1, true, false);
    list->SetItemSelected(3, true, false);
    list->SetItemCheck(0, 1, false);
    NXMLItem state(NString("s"));
    EXPECT_TRUE(list->SaveState(&state));
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("selected"), NString())), "c.wav");

    // A later listing without one of the entries: the others come back.
    NFile::Delete(Path("d/b.wav"));
    list->ListDirectory(Path("d"), nullptr);
    list->SetSelectedIndex(0, false);
    list->LoadState(&state);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Entries(), "a.wav|c.wav|d.wav");
    EXPECT_EQ(list->current, 1);
    EXPECT_EQ(list->GetItemAt(0)->GetCheckState(), 1);
    EXPECT_EQ((list->GetItemAt(2)->flags & NListBoxItemBaseWithFeatures::Selected) != 0, true);
    EXPECT_EQ((list->GetItemAt(1)->flags & NListBoxItemBaseWithFeatures::Selected) != 0, false);
}

}  // namespace
