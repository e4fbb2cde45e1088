#include "gui/windows/NWindows.h"

#include <memory>

#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlInvalidator.h"
#include "gui/windows/NDefaultWindowSystem.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "values/NValue.h"

namespace {
std::atomic<NWindows*> rootPointer{nullptr};
std::atomic<NThread*> invalidatorThread{nullptr};
std::atomic<NWindows::StyleMaker> styleMaker{nullptr};
std::atomic<NWindows::ModuleFlagSetter> moduleFlagSetter{nullptr};
}  // namespace

void NWindows::SetModuleFlagSetter(ModuleFlagSetter setter) noexcept {
    moduleFlagSetter.store(setter, std::memory_order_release);
}

void NWindows::SetDefaultStyleMaker(StyleMaker maker) noexcept { styleMaker.store(maker, std::memory_order_release); }

void NWindows::SetInvalidatorThread(NThread* thread) noexcept {
    invalidatorThread.store(thread, std::memory_order_release);
}

NThread* NWindows::InvalidatorThread() noexcept { return invalidatorThread.load(std::memory_order_acquire); }

NWindows* NWindows::Root() noexcept { return rootPointer.load(std::memory_order_acquire); }

void NWindows::SetRoot(NWindows* root) noexcept { rootPointer.store(root, std::memory_order_release); }

void NWindows::Create(NModule* module, NStyle* style, NWindowSystem* windowSystem) {
    if (Root() != nullptr) return;
    SetRoot(new NWindows(module, style, windowSystem));
    if (ModuleFlagSetter setter = moduleFlagSetter.load(std::memory_order_acquire);
        setter != nullptr && module != nullptr)
        setter(module);
}

NWindows::NWindows(NModule* module, NStyle* style, NWindowSystem* windowSystem)
    : module(module), defaultStyle_(style), windowSystem_(windowSystem) {
    forceExecuteThread_.owner = this;
    // Values show themselves in controls through contents; the value library cannot make them itself.
    SetValueContentFactory(&NContentData::CreateValueContent);
    try {
        if (windowSystem_ == nullptr) windowSystem_ = NCreateDefaultWindowSystem();
        if (defaultStyle_ == nullptr)
            if (StyleMaker maker = styleMaker.load(std::memory_order_acquire)) defaultStyle_ = maker();
        windowSystem_->Initialize(this);
        if (defaultStyle_ != nullptr) defaultStyle_->LoadDefinition(this);
        StartThreads();
    } catch (...) {
        StopThreads();
        delete defaultStyle_;
        delete windowSystem_;
        throw;
    }
}

NWindows::~NWindows() {
    StopThreads();
    delete defaultStyle_;
    delete windowSystem_;
    if (Root() == this) SetRoot(nullptr);
}

void NWindows::ShowContextHelp(NControl* control, int32_t mode) {
    if (control != nullptr && contextHelp != nullptr) contextHelp(control, mode);
}

void NWindows::RefreshCursor() {
    if (windowSystem_ == nullptr) return;
    NControl* foreground = nullptr;
    windowSystem_->IsForeground(foreground);
    if (foreground != nullptr) foreground->UpdateMouseCursor();
}

void SetApplicationCursor(int32_t kind) {
    NWindows* root = NWindows::Root();
    if (root == nullptr) return;
    root->applicationCursor = kind;
    root->RefreshCursor();
}

void NWindows::StartThreads() {
    // The process's invalidator thread, unless another was registered in its place.
    if (NThread* invalidator = InvalidatorThread()) {
        invalidator->Start();
        invalidator->SetPriority(NThread::Idle);
    } else {
        NControlInvalidatorThread::Global().StartAtIdle();
    }
    forceExecuteThread_.owner = this;
    forceExecuteThread_.SetPriority(NThread::Low);
    forceExecuteThread_.Start();
    hideTime = 0;
}

void NWindows::StopThreads() noexcept {
    // RequestStop wakes each thread's sleep, so the wait ends as soon as the body sees the request.
    if (NThread* invalidator = InvalidatorThread()) {
        invalidator->RequestStop();
        invalidator->WaitFor(-1);
    } else {
        NControlInvalidatorThread::Global().Stop();
    }
    forceExecuteThread_.RequestStop();
    forceExecuteThread_.WaitFor(-1);
}

int32_t NWindows::NForceExecuteEventsThread::Thread() {
    while (!IsStopRequested()) {
        // Taken and cleared in one step: a request made meanwhile stays set for the next round.
        if (owner->wakeRequest_.exchange(0, std::memory_order_acq_rel) != 0) owner->windowSystem_->Wake();
        Sleep(10);
    }
    return 0;
}
