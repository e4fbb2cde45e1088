// A preset document from disk: its folder tree, its collected presets and each preset's content,
// then the document compressed, written and read again, which must collect as many presets.

#include "fuzz/FuzzSupport.h"
#include "presets/NPresetManagerBase.h"
#include "presets/NPresetTree.h"
#include "streams/xml/NXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    NXMLItem document;
    if (!FuzzSupport::LoadDocument(document, data, size)) return 0;
    NPresetTree tree;
    FuzzSupport::Refusable([&] { tree.Build(document); });
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(document, presets);
    for (NXMLItem* preset : presets) {
        NXMLItem content;
        FuzzSupport::Refusable([&] { NPresetManagerBase::LoadPresetContent(*preset, content); });
    }
    if (!FuzzSupport::Refusable([&] { NPresetManagerBase::CompressPresets(document); })) return 0;
    NMemoryStream written;
    if (!FuzzSupport::Refusable([&] { document.Save(written, false, "utf-8"); })) return 0;
    written.Seek(0, NStream::FromStart);
    NXMLItem again;
    again.Load(written);
    NList<NXMLItem*> second;
    NPresetManagerBase::CollectPresets(again, second);
    FuzzSupport::Check(second.Count() == presets.Count(), "a written preset document collects alike");
    return 0;
}
