#pragma once
// Helpers of the wizard page tests: a folder of its own per test, controls found by id, clicks on a control,
// and texts both ways. Test code only.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NString.h"
#include "core/text/NStringTestSupport.h"
#include "gui/NControl.h"
#include "gui/NGuiTestSupport.h"

namespace NSetupPagesTestSupport {

using NStringTestSupport::Utf8;
inline NString Text(const std::string& text) { return NString::CopyText(text.c_str()); }

// The control of that id in the tree below top (top included), null when there is none.
inline NControl* FindById(NControl* top, const char* id) {
    if (top->id == NString(id)) return top;
    for (NControl* child : top->children)
        if (NControl* found = FindById(child, id)) return found;
    return nullptr;
}

// A left click in the middle of a shown control.
inline void ClickOn(NWindowSystemOffscreen& system, NControl* control) {
    NGuiTestSupport::Click(system, control->topWindow, control->windowX + control->width / 2,
                           control->windowY + control->height / 2);
}

// A fresh folder in the temporary folder, removed with the object.
struct TempFolder {
    TempFolder() {
        std::random_device random;
        path = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-setup-pages-%08x%08x", random(), random()));
        NFile::CreatePath(path);
    }
    ~TempFolder() {
        if (NFile::Exists(path)) NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    NString At(const std::string& relative) const { return CombinePaths(path, Text(relative)); }

    NString path;
};

}  // namespace NSetupPagesTestSupport
