#include "gui/NStyle.h"

#include "gui/NRenderer.h"

NStyle::~NStyle() {
    delete renderer_;
    renderer_ = nullptr;
}

NString NStyle::GetStylesDirectory() { return stylesFolder_; }

void NStyle::LoadConfiguration(NStyleConfigurationItem&) {}

void NStyle::SaveConfiguration(NStyleConfigurationItem&) {}

void NStyle::LoadDefinition(NWindows* root) { root_ = root; }

bool NStyle::ShowConfiguration(NControl*) { return false; }

uint8_t NStyle::GetTextShadowAlpha(NControl*) { return 255; }

int32_t NStyle::ScaleX(int32_t value) { return value; }

int32_t NStyle::ScaleY(int32_t value) { return value; }

NRenderer* NStyle::GetRenderer() { return renderer_; }

void NStyle::PrepareWindowShape(NControl*, NBitmap*&) {}
