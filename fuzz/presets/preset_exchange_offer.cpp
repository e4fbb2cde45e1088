// The online preset exchange's offer: the exchange script's reply body (hexadecimal text of a compressed
// or plain preset document) merged into a small preset file, whose own presets are then uploaded. The
// file must stay a readable preset document that holds at least the presets it held before.

#include <memory>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "fuzz/FuzzSupport.h"
#include "presets/NPresetExchange.h"
#include "presets/NPresetManagerBase.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

const uint8_t* presetExchangeOfferData = nullptr;
size_t presetExchangeOfferSize = 0;
int presetExchangeOfferConnections = 0;

// The first connection answers the offer, the second the upload ("OK").
class PresetExchangeOfferConnection final : public NPresetExchangeConnection {
public:
    void OpenPost(const NString&, const NString&, const NList<NAttribute>&, uint16_t) override {
        if (presetExchangeOfferConnections++ == 0) {
            if (presetExchangeOfferSize > 0)
                reply_.Write(presetExchangeOfferData, static_cast<int32_t>(presetExchangeOfferSize));
        } else {
            reply_.Write("OK\n", 3);
        }
        reply_.Seek(0, NStream::FromStart);
    }
    void SendRequest(int32_t) override {}
    NStream& Reply() override { return reply_; }

private:
    NMemoryStream reply_;
};

const NString& PresetExchangeOfferFile() {
    static const NString path = CombinePaths(FuzzSupport::ProcessFolder("exchange"), NString("Fuzzpresets.xml"));
    return path;
}

const char presetExchangeOfferLocal[] =
    "<presets ExchangeIndex=\"2\"><preset name=\"Mine\" a=\"1\"/><preset name=\"Taken\" ExchangeIndex=\"1\" a=\"2\"/>"
    "<Directory Name=\"Drums\"><preset name=\"Kick\" a=\"3\"/></Directory></presets>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    const NString& path = PresetExchangeOfferFile();
    {
        NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        file.Write(presetExchangeOfferLocal, static_cast<int32_t>(sizeof presetExchangeOfferLocal - 1));
    }
    NPresetExchange::makeConnection = [] {
        return std::unique_ptr<NPresetExchangeConnection>(new PresetExchangeOfferConnection);
    };
    presetExchangeOfferData = data;
    presetExchangeOfferSize = size;
    presetExchangeOfferConnections = 0;
    FuzzSupport::Refusable([&] {
        NPresetExchange::ExchangeOnline(NString("Fuzz"), path, NString("http://exchange.test/x.php"), nullptr);
    });
    NXMLItem file;
    FuzzSupport::Check(NPresetManagerBase::ReadPresetDocument(path, file), "the preset file is still there");
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(file, presets);
    FuzzSupport::Check(presets.Count() >= 3, "the file keeps its own presets");
    return 0;
}
