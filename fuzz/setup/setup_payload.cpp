// The setup payload readers on any bytes: once as a stand-alone library in memory, once as a program
// file whose trailer may locate a library; every entry the index lists is read to its end (bounded),
// and reads never leave the window they were given.

#include <memory>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "fuzz/FuzzSupport.h"
#include "setup/payload/NLargeResourceLibrary.h"

namespace {

// A packed entry may unpack a thousandfold: read no more than this of each.
constexpr int64_t SetupPayloadEntryLimit = 16 << 20;

void SetupPayloadReadEntries(NLargeResourceLibrary& library, NXMLItem& item) {
    uint8_t buffer[4096];
    for (int32_t i = 0; i < item.SubItemCount(); ++i) {
        NXMLItem& element = *item.SubItem(i);
        FuzzSupport::Refusable([&] {
            std::unique_ptr<NLargeResourceLibraryStream> entry = library.OpenEntry(element);
            int64_t total = 0;
            int32_t n;
            while (total < SetupPayloadEntryLimit && (n = entry->Read(buffer, sizeof buffer)) > 0) {
                total += n;
                FuzzSupport::Check(total <= entry->GetSize(), "an entry read past its size");
            }
        });
        if (element.Level() < 8) SetupPayloadReadEntries(library, element);
    }
}

void SetupPayloadOpen(NLargeResourceLibrary& library, NStream& source) {
    if (FuzzSupport::Refusable([&] { library.Open(source); })) SetupPayloadReadEntries(library, library);
}

const NString& SetupPayloadProgramPath() {
    static const NString path = CombinePaths(FuzzSupport::ProcessFolder("payload"), NString("Setup.exe"));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    {
        NMemoryStream source;
        FuzzSupport::AttachInput(source, data, size);
        NLargeResourceLibrary library;
        SetupPayloadOpen(library, source);
    }

    const NString& path = SetupPayloadProgramPath();
    {
        NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        if (size > 0) file.Write(data, static_cast<int32_t>(size));
    }
    FuzzSupport::Refusable([&] {
        NSfx sfx(path);
        std::unique_ptr<NStream> stub = sfx.OpenProgramStub();
        const int64_t stubSize = sfx.IsOpen() ? sfx.GetStart() : static_cast<int64_t>(size);
        uint8_t buffer[4096];
        int64_t total = 0;
        int32_t n;
        while ((n = stub->Read(buffer, sizeof buffer)) > 0) total += n;
        FuzzSupport::Check(total == stubSize, "the program stub is not the bytes before the payload");
        if (!sfx.IsOpen()) return;
        FuzzSupport::Check(sfx.GetStart() + sfx.GetSize() + NSfx::TrailerSize == static_cast<int64_t>(size),
                           "the payload window does not end at the trailer");
        NLargeResourceLibrary library;
        SetupPayloadOpen(library, sfx);
    });
    FuzzSupport::Refusable([&] { NFile::Delete(path); });
    return 0;
}
