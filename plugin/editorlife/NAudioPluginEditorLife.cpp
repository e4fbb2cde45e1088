// NAudioPlugin's editor life cycle: creation on first demand, first-time preparation and destruction.
// The window work is the editor services' (plugin/gui); this part keeps the order, the locks and the
// failure rules, so that a plug-in without a GUI behaves the same everywhere.

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/editorlife/NAudioPluginEditorServices.h"

bool NAudioPlugin::CreateEditor() {
    return NCatchAll("NAudioPlugin::CreateEditor", false, [&] {
        // Before any window exists: the controls read the flag when they are made.
        IsTabletMode();
        NSynchronizerHolder hold(&initialisationLock_);
        if (editor_.Get() != nullptr || editorServices_ == nullptr) return false;
        // A root made before a failure is not kept half-built: kept, it would count as the editor, every
        // later demand would answer that none was created and the host would never get a working editor.
        // Dropped, the next demand builds it afresh.
        const auto dropHalfBuilt = [&]() noexcept {
            if (editor_.Get() == nullptr) return;
            BeforeEditorDeletion();
            editor_.Set(nullptr, false);
        };
        bool built = false;
        try {
            built = editorServices_->BuildEditor(*this);
        } catch (...) {
            dropHalfBuilt();
            throw;
        }
        if (!built) {
            dropHalfBuilt();
            return false;
        }
        // Once per plug-in object; a later creation finds the thread running.
        StartAutomationUpdates(editorServices_->EventProcessor());
        return true;
    });
}

void NAudioPlugin::OpenEditor() {
    NSynchronizerHolder hold(&initialisationLock_);
    editorPrepared_ = true;
    if (editorServices_ == nullptr || editor_.Get() == nullptr) return;
    int32_t width = 0;
    int32_t height = 0;
    GetDefaultEditorSize(width, height);
    editorServices_->PrepareEditor(*this, width, height);
}

bool NAudioPlugin::RebuildEditor() {
    NSynchronizerHolder hold(&initialisationLock_);
    if (editor_.Get() == nullptr) return CreateEditor();
    if (editorServices_ == nullptr) return true;
    // Everything that points into the old contents lets go before they are deleted.
    BeforeEditorDeletion();
    editorServices_->RebuildEditorContents(*this);
    OpenEditor();
    return true;
}

void NAudioPlugin::DestroyEditor() noexcept {
    NCatchAll("NAudioPlugin::DestroyEditor", [&] {
        NSynchronizerHolder hold(&initialisationLock_);
        if (editor_.Get() == nullptr) return;
        BeforeEditorDeletion();
        editorOpen_.store(false, std::memory_order_relaxed);
        editor_.Set(nullptr, false);
    });
}

bool NAudioPlugin::ResizeEditor(int32_t width, int32_t height) {
    if (adapter_ == nullptr || !adapter_->ChangeEditorSize(width, height)) return false;
    if (editorServices_ != nullptr) editorServices_->SetEditorSize(*this, width, height);
    return true;
}

NAudioPlugin::NEditor* NAudioPlugin::CreateEditorRoot(NControl* parent, const NString& id) {
    return editorServices_ != nullptr ? editorServices_->CreatePlainEditor(*this, parent, id) : nullptr;
}

NString NAudioPlugin::EditorIdentifier() const {
    if (makerName.IsEmpty()) return productName;
    if (productName.IsEmpty()) return makerName;
    return makerName + NString(" ") + productName;
}
