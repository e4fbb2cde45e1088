// Signal generator settings from any XML: the table computed from what loads is finite.

#include <cmath>

#include "shapes/NSignalGenerator.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 262144) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;
    NSignalGenerator generator;
    if (!FuzzSupport::Refusable([&] { generator.LoadFromXML(item); })) return 0;
    const float* table = generator.Table();
    for (int32_t i = 0; i <= 8192; ++i) FuzzSupport::Check(std::isfinite(table[i]), "the table is not finite");
    NXMLItem saved("generator");
    generator.SaveToXML(saved);
    return 0;
}
