#include "gui/control/NControlState.h"

#include <algorithm>
#include <cstdint>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowPreparation.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

// GUI thread only, like every window operation that reads it.
NString& StateFolder() {
    static NString folder;
    return folder;
}

// The attribute as a decimal integer, or fallback when it is absent.
int32_t Read(NXMLItem* element, const NString& name, int32_t fallback) {
    int32_t value = fallback;
    NStorageValues::StoreInteger(NStorage{false, element}, name, value, fallback, false);
    return value;
}

// An id that could leave the folder, or name a device or stream, gets no file.
bool IsSafeFileId(const NString& id) {
    for (int32_t i = 0; i < id.Length(); ++i) {
        const char16_t c = id[i];
        if (c == u'/' || c == u'\\' || c == u':') return false;
    }
    return id.FindNoCase(NString("..")) < 0;
}

void LoadStateFileOf(NControl* window) { static_cast<void>(window->LoadStateFile()); }
void SaveStateFileOf(NControl* window) { window->SaveStateFile(); }

// One axis of a stored placement moved into the work area [low, high]: the far edge first, then the near
// one, then never below 0.
void ClampAxis(int64_t& start, int64_t& end, int64_t low, int64_t high) {
    if (end > high) {
        start -= end - high;
        end = high;
    }
    if (start < low) {
        end += low - start;
        start = low;
    }
    if (start < 0) {
        end -= start;
        start = 0;
    }
}

}  // namespace

void NSetStateFileFolder(const NString& folder) {
    StateFolder() = folder;
    const bool on = !folder.IsEmpty();
    NSetStateFileLoader(on ? &LoadStateFileOf : nullptr);
    NSetStateFileSaver(on ? &SaveStateFileOf : nullptr);
}

NString NGetStateFileFolder() { return StateFolder(); }

bool NControl::GetStateFilePath(NString& path) const {
    path = NString();
    auto hold = LockShared();
    const NString folder = StateFolder();
    if (folder.IsEmpty() || !IsSafeFileId(id)) return false;
    path = CombinePaths(folder, NFormatter(NString("{0}.winstate")).AddString(id).GetResult());
    return true;
}

void NControl::SaveStateFile() {
    try {
        NXMLItem document(NString("ControlState"));
        {
            auto hold = LockShared();
            SaveState(&document);
        }
        NString path;
        if (!GetStateFilePath(path)) return;
        // The old file stays whole until the new one is: a failed write leaves it as it was.
        NXMLItem::SaveToFileAtomically(document, path, true, NString("utf-8"));
    } catch (const NException&) {
    }
}

int32_t NControl::LoadStateFile() {
    try {
        auto hold = LockExclusive();
        NString path;
        if (!GetStateFilePath(path) || !NFile::Exists(path)) return 1;
        NXMLItem document;
        NXMLItem::LoadFromFile(document, path);
        LoadState(&document);
        return 0;
    } catch (const NException&) {
    }
    return 1;
}

bool NControl::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    bool stored = false;
    if (GetFlag(NControlFlag::Collapsable)) {
        element->SetIntegerAttribute(NString("collapsed"), GetFlag(NControlFlag::Collapsed) ? 1 : 0);
        stored = true;
    }
    for (NCaptionButton* button : captionButtons)
        if (button->IsToggle()) element->SetIntegerAttribute(button->id, button->IsSwitched() ? 1 : 0);
    if (parent == nullptr) {
        if (GetFlag(NControlFlag::SaveWindowPosition)) {
            element->SetIntegerAttribute(NString("windowposx"), x);
            element->SetIntegerAttribute(NString("windowposy"), y);
            stored = true;
        }
        if (GetFlag(NControlFlag::SaveWindowSize)) {
            bool maximized = false;
            if (NWindowSystem* windowSystem = GetWindowSystem();
                windowSystem != nullptr && GetFlag(NControlFlag::HasNativeWindow))
                windowSystem->IsMaximized(this, maximized);
            if (maximized) {
                element->SetIntegerAttribute(NString("maximized"), 1);
            } else {
                element->RemoveAttribute(NString("maximized"));
                element->SetIntegerAttribute(NString("windowsizex"), width);
                element->SetIntegerAttribute(NString("windowsizey"), height);
            }
        }
    }
    if (GetFlag(NControlFlag::SaveSubControlState)) {
        for (NControl* child : children) {
            if (!child->GetFlag(NControlFlag::StateSavingEnabled)) continue;
            NXMLItem* sub = element->GetOrAddSubItem(child->id);
            if (child->SaveState(sub)) {
                stored = true;
            } else {
                for (int32_t i = 0; i < element->SubItemCount(); ++i) {
                    if (element->SubItem(i) == sub) {
                        element->RemoveSubItem(i, false);
                        break;
                    }
                }
            }
        }
    }
    return stored;
}

void NControl::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::Collapsable)) SetCollapsed(Read(element, "collapsed", 0) != 0);
    if (GetFlag(NControlFlag::SaveSubControlState))
        for (NCaptionButton* button : captionButtons) button->LoadState(element);
    if (parent == nullptr && (GetFlag(NControlFlag::SaveWindowPosition) || GetFlag(NControlFlag::SaveWindowSize))) {
        if (Read(element, "maximized", 0) != 0) {
            MaximizeWindow();
            SetFlag(NControlFlag::PlacementRestored);
        } else if (Read(element, "windowposx", INT32_MAX) != INT32_MAX) {
            int64_t left = Read(element, "windowposx", x);
            int64_t top = Read(element, "windowposy", y);
            if (!GetFlag(NControlFlag::MinimalSizeDetected)) UpdateMinimalSize();
            int64_t w = Read(element, "windowsizex", width);
            int64_t h = Read(element, "windowsizey", height);
            // A stored size of 0 or less (a damaged file, a word where a number belongs, which reads as 0)
            // would make the window empty or inside out, unseen and beyond the user's reach for good: it
            // takes the least the window accepts instead.
            if (w <= 0) w = std::max(minimalWidth, 1);
            if (h <= 0) h = std::max(minimalHeight, 1);
            int64_t right = left + w - 1;
            int64_t bottom = top + h - 1;
            NRect area;
            if (NWindowSystem* windowSystem = GetWindowSystem()) {
                const NVector2DT<int> centre{
                    static_cast<int>(std::clamp<int64_t>((left + right) / 2, INT32_MIN, INT32_MAX)),
                    static_cast<int>(std::clamp<int64_t>((top + bottom) / 2, INT32_MIN, INT32_MAX))};
                windowSystem->GetWorkArea(area, &centre);
            }
            const int64_t areaWidth = int64_t(area.right) - area.left + 1;
            const int64_t areaHeight = int64_t(area.bottom) - area.top + 1;
            // A placement far outside the screen (another monitor set-up) is ignored.
            if (areaWidth > 0 && areaHeight > 0 && left >= -areaWidth && top >= -areaHeight && right < 2 * areaWidth &&
                bottom < 2 * areaHeight) {
                ClampAxis(left, right, area.left, area.right);
                ClampAxis(top, bottom, area.top, area.bottom);
                x = static_cast<int32_t>(left);
                y = static_cast<int32_t>(top);
                width = static_cast<int32_t>(std::min(right - left + 1, areaWidth));
                height = static_cast<int32_t>(std::min(bottom - top + 1, areaHeight));
                if (GetFlag(NControlFlag::Collapsed))
                    if (NStyle* s = GetStyle()) s->GetCollapsedSize(this, collapsedWidth, collapsedHeight);
                if (NWindowSystem* windowSystem = GetWindowSystem();
                    windowSystem != nullptr && GetFlag(NControlFlag::HasNativeWindow))
                    windowSystem->SetRect(this, NRect{x, y, x + ShownWidth() - 1, y + ShownHeight() - 1});
                SetFlag(NControlFlag::PlacementRestored);
            }
        }
    }
    if (GetFlag(NControlFlag::SaveSubControlState)) {
        for (NControl* child : children) {
            if (!child->GetFlag(NControlFlag::StateSavingEnabled)) continue;
            for (int32_t i = 0; i < element->SubItemCount(); ++i) {
                NXMLItem* sub = element->SubItem(i);
                if (sub->GetName().CompareNoCase(child->id) == 0) {
                    child->LoadState(sub);
                    break;
                }
            }
        }
    }
}

void NCaptionButton::LoadState(NXMLItem* element) {
    if (!IsToggle()) return;
    const bool value = Read(element, id, IsSwitched() ? 1 : 0) != 0;
    if (value != IsSwitched()) SetSwitched(value);
}
