// The resource library on any bytes, copied and in place; every entry it lists is read to its end.

#include "fuzz/FuzzSupport.h"
#include "streams/resources/NResourceLibrary.h"

namespace {

void ReadEntries(NResourceLibrary& library) {
    uint8_t buffer[4096];
    for (int32_t i = 0; i < library.EntryCount(); ++i) {
        FuzzSupport::Refusable([&] {
            NStream& entry = library.GetResource(library.Entry(i).identifier).OpenForReading();
            while (entry.Read(buffer, sizeof buffer) == static_cast<int32_t>(sizeof buffer)) {
            }
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    {
        NMemoryStream source;
        FuzzSupport::AttachInput(source, data, size);
        NResourceLibrary library;
        if (FuzzSupport::Refusable([&] { library.Load(source); })) ReadEntries(library);
    }
    {
        NMemoryStream source;
        FuzzSupport::AttachInput(source, data, size);
        NResourceLibrary library;
        if (FuzzSupport::Refusable([&] { library.LoadInPlace(source); })) ReadEntries(library);
    }
    return 0;
}
