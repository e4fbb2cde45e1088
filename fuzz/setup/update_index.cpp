// The update server's index on any bytes: read as a document, sorted into updates and packages against an
// installation state, and every offer turned into its list row and size text; an offer the reader or the
// sorting refuses is a refusal, never a crash.

#include "fuzz/FuzzSupport.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/update/NUpdateInstallerWindow.h"
#include "setup/update/NUpdateServer.h"

namespace {

const NXMLItem& UpdateIndexState() {
    static NXMLItem* state = [] {
        auto* item = new NXMLItem(NString("install"));
        item->SetAttribute(NString("time"), NString("2024-03-07 09:05:00"));
        item->AddSubItem(NString("package"))->SetAttribute(NString("time"), NString("2023-01-01 10:00:00"));
        return item;
    }();
    return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    NXMLItem index;
    if (!FuzzSupport::LoadDocument(index, data, size)) return 0;
    const NXMLItem& state = UpdateIndexState();
    NList<NXMLItem*> updates, packages;
    FuzzSupport::Refusable([&] { SortUpdateIndex(index, state, ReadInstallationDateTime(state), updates, packages); });
    for (NList<NXMLItem*>* list : {&updates, &packages})
        for (NXMLItem* offer : *list) {
            FuzzSupport::Check(offer->Parent() == &index, "an offer that is not one of the index's elements");
            FuzzSupport::Refusable([&] { NUpdateInstallerWindow::RowText(*offer); });
            FuzzSupport::Refusable(
                [&] { FormatByteSize(NSetupDefinition::GetRequiredNumber(*offer, NString("size"))); });
        }
    return 0;
}
