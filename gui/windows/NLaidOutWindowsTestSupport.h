#pragma once
// Windows built from the definition files in gui/tests/data and laid out at two sizes each, with the
// rectangle every control must get under NTestStyle (window border 2, large caption 20, panel border 1,
// layout spacing 4). The off-screen and the Win32 window systems check the same table. Test code only.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/files/NSourceFixtureTestSupport.h"
#include "gui/control/NControl.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace NLaidOutWindows {

// A control's position in its parent and its size.
struct Box {
    const char* id;
    int32_t x, y, width, height;
};

// The window's size and what every control of the definition gets at it.
struct Size {
    int32_t width, height;
    std::vector<Box> boxes;
};

struct Definition {
    const char* file;  // in gui/tests/data
    std::vector<Size> sizes;
};

inline const std::vector<Definition>& Definitions() {
    static const std::vector<Definition> table = {
        {"dialog.xml",
         {{300,
           200,
           {{"title", 2, 22, 296, 24},
            {"help", 2, 178, 50, 20},
            {"gap", 56, 178, 114, 20},
            {"ok", 174, 178, 60, 20},
            {"cancel", 238, 178, 60, 20},
            {"list", 2, 50, 80, 124},
            // Placed at the right, a control keeps one pixel more after it than a left-placed one before.
            {"note", 257, 50, 40, 30},
            {"body", 89, 53, 162, 118}}},
          {400,
           260,
           {{"title", 2, 22, 396, 24},
            {"help", 2, 238, 50, 20},
            {"gap", 56, 238, 214, 20},
            {"ok", 274, 238, 60, 20},
            {"cancel", 338, 238, 60, 20},
            {"list", 2, 50, 80, 184},
            {"note", 357, 50, 40, 30},
            {"body", 89, 53, 262, 178}}}}},
        {"form.xml",
         {{300,
           200,
           {{"namelabel", 2, 22, 50, 18},
            {"name", 56, 22, 242, 18},
            {"modelabel", 2, 44, 50, 18},
            {"mode", 56, 44, 242, 18},
            {"wide", 2, 66, 296, 30},
            {"notes", 2, 100, 296, 98}}},
          {400,
           260,
           {{"namelabel", 2, 22, 50, 18},
            {"name", 56, 22, 342, 18},
            {"modelabel", 2, 44, 50, 18},
            {"mode", 56, 44, 342, 18},
            {"wide", 2, 66, 396, 30},
            {"notes", 2, 100, 396, 158}}}}},
        {"corners.xml",
         {{300,
           200,
           {{"mark", 2, 22, 16, 16},
            {"topbar", 22, 25, 276, 10},
            {"leftbar", 2, 42, 8, 156},
            {"inner", 22, 42, 276, 156},
            {"innermark", 263, 137, 12, 18},
            {"bottombar", 1, 139, 256, 14},
            {"rightbar", 263, 1, 6, 130},
            {"core", 1, 1, 256, 130}}},
          {400,
           260,
           {{"mark", 2, 22, 16, 16},
            {"topbar", 22, 25, 376, 10},
            {"leftbar", 2, 42, 8, 216},
            {"inner", 22, 42, 376, 216},
            {"innermark", 363, 197, 12, 18},
            {"bottombar", 1, 199, 356, 14},
            {"rightbar", 363, 1, 6, 190},
            {"core", 1, 1, 356, 190}}}}},
    };
    return table;
}

// The root element of a definition file.
inline std::unique_ptr<NXMLItem> ReadDefinition(const char* file) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, NSourceFixture::Read(std::string("gui/tests/data/") + file))) << file;
    return item;
}

inline NControl* Find(NControl* top, const char* id) {
    if (top->id == NString(id)) return top;
    for (NControl* child : top->children)
        if (NControl* found = Find(child, id)) return found;
    return nullptr;
}

// Minimal sizes bottom-up (the definitions ask for no detection on showing), then the window's own layout
// pass, the one showing and resizing run: every control's window position, client area, layouts and clip
// rectangle from the top down.
inline void LayOut(NControl* window) {
    window->UpdateMinimalSize();
    window->InvalidateLayoutTree();
}

inline void ExpectBoxes(NControl* window, const Size& size) {
    EXPECT_EQ(window->width, size.width);
    EXPECT_EQ(window->height, size.height);
    for (const Box& b : size.boxes) {
        NControl* c = Find(window, b.id);
        ASSERT_NE(c, nullptr) << b.id;
        EXPECT_EQ(c->x, b.x) << b.id;
        EXPECT_EQ(c->y, b.y) << b.id;
        EXPECT_EQ(c->width, b.width) << b.id;
        EXPECT_EQ(c->height, b.height) << b.id;
    }
}

}  // namespace NLaidOutWindows
