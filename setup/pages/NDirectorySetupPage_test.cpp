// The directory page's grid: each directory takes two rows, its label, edit and Browse button, then an
// empty cell and its information text under the edit and the button.
#include "setup/pages/NDirectorySetupPage.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/layout/NLayoutGrid.h"
#include "setup/pages/NSetupPagesTestSupport.h"

namespace {

using namespace NSetupPagesTestSupport;

TEST(DirectorySetupPage, EachDirectoryTakesTwoRowsOfItsOwn) {
    const char* ids[] = {"vst", "vst3", "app"};
    std::string directories;
    for (const char* id : ids)
        directories += std::string("<directory id=\"") + id + "\" name=\"Folder " + id +
                       "\" default=\"{temp}/qd-none\">Where it goes.</directory>";
    Wizard wizard("<install name=\"Product\">" + directories + "</install>");
    wizard.Open();
    auto* page = wizard.PageById<NDirectorySetupPage>("directories");
    ASSERT_NE(page, nullptr);
    NLayoutGrid* grid = nullptr;
    for (NLayout* layout : page->layouts)
        if (auto* g = dynamic_cast<NLayoutGrid*>(layout)) grid = g;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->RowCount(), 6);
    for (int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(ids[d]);
        const std::string id = ids[d];
        const struct {
            int32_t row, column;
            std::string control;
        } cells[] = {{2 * d, 0, id + "label"},
                     {2 * d, 1, id},
                     {2 * d, 2, id + "browse"},
                     {2 * d + 1, 0, ""},
                     {2 * d + 1, 1, id + "info"}};
        for (const auto& cell : cells) {
            NControl* control = grid->Cell(cell.row, cell.column);
            EXPECT_EQ(control != nullptr ? Utf8(control->id) : std::string(), cell.control)
                << "row " << cell.row << ", column " << cell.column;
        }
    }
}

}  // namespace
