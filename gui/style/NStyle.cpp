#include "gui/style/NStyle.h"

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "gui/style/NRenderer.h"

NStyle::~NStyle() {
    delete renderer_;
    renderer_ = nullptr;
}

NString NStyle::GetStylesDirectory() {
    if (!stylesFolder_.IsEmpty()) return stylesFolder_;
    // Kind 0 already ends in the maker's folder of the common application-data folder.
    return CombinePaths(NFile::GetSystemPath(0), NString("NStyles"));
}

void NStyle::LoadConfiguration(NStyleConfigurationItem&) {}

void NStyle::SaveConfiguration(NStyleConfigurationItem&) {}

void NStyle::LoadDefinition(NWindows* root) { root_ = root; }

bool NStyle::ShowConfiguration(NControl*) { return false; }

uint8_t NStyle::GetTextShadowAlpha(NControl*) { return 255; }

int32_t NStyle::ScaleX(int32_t value) { return value; }

int32_t NStyle::ScaleY(int32_t value) { return value; }

NRenderer* NStyle::GetRenderer() { return renderer_; }

void NStyle::GetWindowShape(NControl*, NAlphaMask&) {}

NControl* NStyle::GetItemControl(NControl*, NCaptionButton*, const NBitmap&) { return nullptr; }
