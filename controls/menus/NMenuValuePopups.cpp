#include "controls/menus/NMenuValuePopups.h"

#include <limits>

NMenuValueMenu::NMenuValueMenu() : menu_(std::make_unique<NMenu>(nullptr, NString())) {
    NEventBase::ConnectMember(&menu_->closed, this, &NMenuValueMenu::OnMenuClosed);
}

NMenuValueMenu::~NMenuValueMenu() {
    // A menu closed while it goes must not report to this half-destroyed object.
    menu_->closed.RemoveTarget(this);
}

void NMenuValueMenu::AddItem(const NSharedContent& content, int32_t userValue) {
    menu_->AddItem(std::make_unique<NMenuItem>(content, static_cast<uint64_t>(static_cast<int64_t>(userValue))));
}

void NMenuValueMenu::SetColumnCount(int32_t columns) {
    auto hold = menu_->LockExclusive();
    menu_->columnCount = columns > 0 ? columns : 1;
}

void NMenuValueMenu::Show(NControl* owner) { menu_->Show(owner); }

int32_t NMenuValueMenu::GetChosenIndex() {
    const int64_t chosen = menu_->resultValue;
    return chosen >= 0 && chosen <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(chosen) : -1;
}

void NMenuValueMenu::OnMenuClosed(NOnNotifyParams*) {
    NOnNotifyParams params;
    params.sender = this;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (itemChosen.Post(queue, params)) queue->OnEventsPosted();
}

std::unique_ptr<NValueMenu> NCreateMenuValueMenu() { return std::make_unique<NMenuValueMenu>(); }
