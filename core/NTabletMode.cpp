#include "core/NTabletMode.h"

#include <atomic>

namespace {

std::atomic<bool> tabletModeFlag{false};

}  // namespace

bool GetTabletModeFlag() noexcept { return tabletModeFlag.load(std::memory_order_relaxed); }

void SetTabletModeFlag(bool on) noexcept { tabletModeFlag.store(on, std::memory_order_relaxed); }
