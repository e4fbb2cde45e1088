#include "gui/NWindows.h"

#include "gui/NStyle.h"
#include "gui/NWindowSystem.h"

namespace {
std::atomic<NWindows*> rootPointer{nullptr};
}  // namespace

NWindows* NWindows::Root() noexcept { return rootPointer.load(std::memory_order_acquire); }

void NWindows::SetRoot(NWindows* root) noexcept { rootPointer.store(root, std::memory_order_release); }

void NWindows::Create(NModule* module, NStyle* style, NWindowSystem* windowSystem) {
    if (Root() != nullptr) return;
    SetRoot(new NWindows(module, style, windowSystem));
}

NWindows::NWindows(NModule* module, NStyle* style, NWindowSystem* windowSystem)
    : module(module), defaultStyle_(style), windowSystem_(windowSystem) {
    if (windowSystem_ != nullptr) windowSystem_->Initialize(this);
    if (defaultStyle_ != nullptr) defaultStyle_->LoadDefinition(this);
    StartThreads();
}

NWindows::~NWindows() {
    forceExecuteThread_.RequestStop();
    forceExecuteThread_.WaitFor(-1);
    delete defaultStyle_;
    delete windowSystem_;
    if (Root() == this) SetRoot(nullptr);
}

void NWindows::StartThreads() {
    forceExecuteThread_.owner = this;
    forceExecuteThread_.SetPriority(NThread::Low);
    forceExecuteThread_.Start();
    hideTime = 0;
}

int32_t NWindows::NForceExecuteEventsThread::Thread() {
    while (!IsStopRequested()) {
        if (owner->wakeRequest_.exchange(0, std::memory_order_acq_rel) != 0 && owner->windowSystem_ != nullptr)
            owner->windowSystem_->Wake();
        Sleep(10);
    }
    return 0;
}
