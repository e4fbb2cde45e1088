#pragma once
// Helpers of the wizard page tests: a folder of its own per test, controls found by id, clicks on a control,
// and texts both ways. Test code only.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NString.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/wizard/NSetupPage.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/xml/NXMLTestSupport.h"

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

// A wizard on the off-screen window system built from a definition's text, with the choice pages and
// nothing else the other components provide (no processing page: the chain ends on the success page). The
// success and error pages get a built-in text each, so that the wizard stops on them rather than closing.
struct Wizard {
    explicit Wizard(const std::string& definitionText) : session(new NTestStyle), system(session.System()) {
        saved = SetupWindowParts();
        SetupWindowParts() = NSetupWindowParts();
        InstallSetupChoicePages(SetupWindowParts());
        std::string text = definitionText;
        const size_t end = text.rfind("</install>");
        if (end != std::string::npos)
            text.insert(end,
                        "<onsuccess><info type=\"success\"/></onsuccess><onerror><info type=\"error\"/></onerror>");
        EXPECT_TRUE(NXMLTestSupport::LoadBytes(definition, text));
    }
    ~Wizard() {
        window.reset();
        SetupWindowParts() = saved;
    }
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    // Builds the window; it enters its first page.
    NSetupWindow& Open() {
        window = std::make_unique<NSetupWindow>(&definition);
        return *window;
    }
    // The page of that id, as its class.
    template <class Page>
    Page* PageById(const char* id) {
        return dynamic_cast<Page*>(FindById(window.get(), id));
    }
    // The definition's first element of that name below parent (the root for null) whose "id" or "name"
    // is key.
    NXMLItem* Element(const char* name, const char* key, NXMLItem* parent = nullptr) {
        NXMLItem* top = parent != nullptr ? parent : &definition;
        for (int32_t i = 0; i < top->SubItemCount(); ++i) {
            NXMLItem* item = top->SubItem(i);
            if (item->name.CompareNoCase(Text(name)) != 0) continue;
            if (item->GetAttributeOrDefault(NString("id"), NString()) == Text(key) ||
                item->GetAttributeOrDefault(NString("name"), NString()) == Text(key))
                return item;
        }
        return nullptr;
    }
    // An attribute of an element, "(none)" when it is missing.
    static std::string Attribute(NXMLItem* element, const char* name) {
        if (element == nullptr) return "(no element)";
        return element->HasAttribute(Text(name)) ? Utf8(element->GetAttributeOrDefault(Text(name), NString()))
                                                 : "(none)";
    }
    std::string Current() const {
        return window->currentPage != nullptr ? Utf8(window->currentPage->id) : std::string("(none)");
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    NSetupWindowParts saved;
    NLargeResourceLibrary definition;
    std::unique_ptr<NSetupWindow> window;
};

}  // namespace NSetupPagesTestSupport
