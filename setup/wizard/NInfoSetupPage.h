#pragma once
// NInfoSetupPage: a wizard page that shows the texts of its definition element (<onstart>, <onsuccess>,
// <onabort>, <onerror>) one <info> item at a time and carries out the <execute> items between them: each
// Next shows the next text, and the page is left when none is left. <execute> items with a caption get a
// check box that writes their "enabled" attribute.

#include <cstdint>

#include "core/containers/NList.h"
#include "setup/wizard/NSetupPage.h"

class NCheckBox;
class NStaticHeader;
class NStaticMultiLine;
class NStringList;
class NXMLItem;

class NInfoSetupPage : public NSetupPage {
public:
    // Starts what an <execute> item names (a program, document or web address), passing no arguments, in
    // directory (empty: the current one), waiting for its end when wait is set. Throws NException when it
    // cannot be started.
    using Executor = void (*)(const NString& path, const NString& directory, bool wait);
    // What pages start things with; NFile::Execute unless replaced (for tests). Returns the previous one;
    // null puts NFile::Execute back.
    static Executor SetExecutor(Executor executor) noexcept;

    // A page showing the items of element (null: a page without items, skipped whenever entered); with
    // updateBox the "Search for updates" box that writes the root's <executeupdate> "enabled".
    NInfoSetupPage(NSetupWindow* window, const NString& id, NXMLItem* element, bool updateBox);

    // Starts again from the first item and shows the first text; skipped when there is none.
    bool IsSkipped(int32_t direction) override;
    // Shows the next text (running the actions before it); true when none is left.
    bool OnNext() override;
    // Runs every action still ahead.
    void OnExit() override;

    // The built-in title and text of an <info> "type" ("introduction", "success", "error", "abort", case
    // ignored) for the product name; false for any other type.
    static bool GetBuiltInTexts(const NString& type, const NString& productName, NString& title, NString& text);

    NStaticHeader* header = nullptr;   // child control "title"
    NStaticMultiLine* text = nullptr;  // child control "info"
    NXMLItem* element = nullptr;       // not owned
    int32_t nextItem = 0;              // the next sub-element of element to look at
    // In the order created, the update box last; each keeps the element it writes "enabled" into under
    // key 0 of its data table.
    NList<NCheckBox*> actionBoxes;

private:
    // The next <info> item, running the <execute> items on the way; null when there is none.
    NXMLItem* NextInfoItem();
    void RunExecuteItem(NXMLItem* item);
    void ShowItem(NXMLItem* item);
    void OnBoxChanged(NOnNotifyParams* params);
};
