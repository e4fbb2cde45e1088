#pragma once
// The value menu of the value controls (NValueMenu) on a pop-up menu: each step a row whose value is its
// index, shown modelessly at the mouse pointer; when the menu ends, by a choice or not, itemChosen is posted
// and the chosen index read from the menu. NControlValue opens it when no other maker is installed.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "controls/menus/NMenu.h"
#include "controls/values/NValuePopups.h"

class NMenuValueMenu : public NValueMenu {
public:
    NMenuValueMenu();
    ~NMenuValueMenu() override;

    void AddItem(const NSharedContent& content, int32_t userValue) override;
    void SetColumnCount(int32_t columns) override;
    void Show(NControl* owner) override;
    // The chosen row's value; -1 while open and after a cancel.
    int32_t GetChosenIndex() override;

    NMenu* GetMenu() const noexcept { return menu_.get(); }

private:
    void OnMenuClosed(NOnNotifyParams* params);

    std::unique_ptr<NMenu> menu_;
};

// A new value menu on a pop-up menu.
std::unique_ptr<NValueMenu> NCreateMenuValueMenu();
