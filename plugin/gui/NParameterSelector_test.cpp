#include "plugin/gui/NParameterSelector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/lists/NStringListBoxWithTree.h"
#include "controls/trees/NTreeControl.h"
#include "controls/trees/NTreeControlItem.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/NAudioPluginTestSupport.h"

namespace {

using namespace NGuiTestSupport;

// Host parameters of one section: their names, and the section the plug-in joins to its prefix.
struct ParameterSelectorSection : NAudioPlugin::AutomationAdapter {
    ParameterSelectorSection(const char* sectionText, std::vector<const char*> subNames) : names(std::move(subNames)) {
        section = NString(sectionText);
        subValueCount = static_cast<int32_t>(names.size());
    }
    NString GetName(int32_t sub) override { return NString(names[static_cast<size_t>(sub)]); }
    std::vector<const char*> names;
};

class ParameterSelector : public ::testing::Test {
protected:
    ParameterSelector() : session(new NTestStyle), system(session.System()) {
        // Parameters 0 and 1 under "Filter", 2 under "Band 1 - Drive", 3 in no section.
        plugin.AddAutomationAdapter(new ParameterSelectorSection("Filter", {"Cutoff", "Mode"}));
        plugin.AddAutomationAdapter(new ParameterSelectorSection("Band 1 - Drive", {"Drive"}));
        plugin.AddAutomationAdapter(new ParameterSelectorSection("", {"Gain"}));
        plugin.UpdateParameterIndices();
    }
    // A click at x, y of control (control coordinates) through its window.
    void ClickAt(NControl* control, int32_t x, int32_t y) {
        ASSERT_NE(control, nullptr);
        Click(system, control->topWindow, control->windowX + x, control->windowY + y);
        ASSERT_TRUE(Drain(system));
    }
    static NControl* FindChild(NControl* parent, const NString& id) {
        for (NControl* child : parent->children)
            if (child->id == id) return child;
        return nullptr;
    }
    // The selector window the call opened.
    NStringListBoxWithTreeWindow* Open() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NStringListBoxWithTreeWindow*>(windows[windows.Count() - 1]);
    }

    Session session;
    NWindowSystemOffscreen& system;
    NAudioPluginTestSupport::PassThroughPlugin plugin;
};

// The rows are the names grouped by section under "Global", the current parameter comes selected, and the
// answer is the chosen row's index, -1 without OK and for OK with no row.
TEST_F(ParameterSelector, AnswersTheChosenParameter) {
    struct Case {
        const char* name;
        int32_t current;
        std::function<void(NStringListBoxWithTreeWindow&)> act;
        int32_t expected;
    };
    const Case cases[] = {
        {"OK keeps the current one", 1, [](NStringListBoxWithTreeWindow& w) { NWindow::Close(&w, 1); }, 1},
        {"another row chosen", 0,
         [](NStringListBoxWithTreeWindow& w) {
             w.SelectByValue(2);
             NWindow::Close(&w, 1);
         },
         2},
        {"cancelled", 3, [](NStringListBoxWithTreeWindow& w) { NWindow::Close(&w, 2); }, -1},
        // "Band 1" holds no parameter of its own, only the branch "Drive": a click on it empties the list.
        {"OK on a branch without parameters", 0,
         [this](NStringListBoxWithTreeWindow& w) {
             NRect row;
             ASSERT_GE(w.tree->GetItemRect(w.FindBranch(NString("Band 1")), row), 0);
             ClickAt(w.tree, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
             ASSERT_EQ(w.ShownList()->GetCount(), 0);
             ClickAt(FindChild(&w, NString("okbutton")), 4, 4);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title, shownFirst, branchOfDrive;
        int64_t selected = -1;
        int32_t answer = -2;
        {
            Script script(system, {[&] {
                              WakeOnExit wake{system};
                              NStringListBoxWithTreeWindow* window = Open();
                              ASSERT_NE(window, nullptr);
                              title = NStringTestSupport::Utf8(window->GetCaption());
                              const NStringListBoxWithTree::Entry* entry = window->GetSelectedEntry();
                              ASSERT_NE(entry, nullptr);
                              selected = entry->value;
                              shownFirst = NStringTestSupport::Utf8(window->tree->root->GetText());
                              NTreeControlItem* drive = window->FindBranch(NString("Band 1 - Drive"));
                              ASSERT_NE(drive, nullptr);
                              branchOfDrive = NStringTestSupport::Utf8(drive->GetText());
                              c.act(*window);
                          }});
            answer = ShowParameterSelector(plugin, nullptr, c.current);
        }
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(title, "Select parameter");
        EXPECT_EQ(shownFirst, "Global");
        EXPECT_EQ(branchOfDrive, "Drive");
        EXPECT_EQ(selected, c.current);
    }
}

// The rows are the names without their sections, each under its section's branch.
TEST_F(ParameterSelector, RowsAreNamesUnderTheirSections) {
    std::vector<std::string> rows;
    {
        Script script(system, {[&] {
                          WakeOnExit wake{system};
                          NStringListBoxWithTreeWindow* window = Open();
                          ASSERT_NE(window, nullptr);
                          for (const NStringListBoxWithTree::Entry& e : window->entries)
                              rows.push_back(NStringTestSupport::Utf8(e.branch->GetText()) + "/" +
                                             NStringTestSupport::Utf8(e.text));
                          NWindow::Close(window, 2);
                      }});
        ShowParameterSelector(plugin, nullptr, 0);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Filter/Cutoff", "Filter/Mode", "Drive/Drive", "Global/Gain"}));
}

// A current index that is no parameter's is refused before any window opens.
TEST_F(ParameterSelector, UnknownCurrentParameterIsRefused) {
    for (int32_t current : {-1, 4}) {
        SCOPED_TRACE(current);
        EXPECT_THROW(ShowParameterSelector(plugin, nullptr, current), NException);
        EXPECT_TRUE(session.Root().topLevelWindows.IsEmpty());
    }
}

}  // namespace
