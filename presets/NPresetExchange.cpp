#include "presets/NPresetExchange.h"

#include "core/NException.h"
#include "core/time/NDateTime.h"
#include "presets/NPresetManagerBase.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/xml/NPresetMerge.h"
#include "streams/xml/NXMLItem.h"

namespace {

const NString& NPresetExchangeIndexName() {
    static const NString name("ExchangeIndex");
    return name;
}

NString NPresetExchangeServerFailure() {
    return TranslateText(NString("Could not access the preset exchange server."));
}

class NPresetExchangeHTTPConnection final : public NPresetExchangeConnection {
public:
    void OpenPost(const NString& host, const NString& path, const NList<NAttribute>& fields, uint16_t port) override {
        stream_.OpenPost(host, path, &fields, port);
    }
    void SendRequest(int32_t redirects) override { stream_.SendRequest(redirects); }
    NStream& Reply() override { return stream_; }

private:
    NHTTPStream stream_;
};

std::unique_ptr<NPresetExchangeConnection> NPresetExchangeMakeHTTPConnection() {
    return std::make_unique<NPresetExchangeHTTPConnection>();
}

// The progress of an exchange without a display.
class NPresetExchangeNoProgress final : public NPresetExchangeProgress {
public:
    void SetMessage(const NString&) override {}
    void Advance() override {}
};

NList<NAttribute> NPresetExchangeForm(const NString& identifier, const char* command) {
    NList<NAttribute> fields;
    fields.Add(NAttribute(NString("id"), identifier));
    fields.Add(NAttribute(NString("cmd"), NString(command)));
    return fields;
}

// The integer of an attribute, fallback when the item has none.
int32_t NPresetExchangeIndexOf(const NXMLItem& item, int32_t fallback) {
    const NString text = item.GetAttributeOrDefault(NPresetExchangeIndexName(), NString());
    if (text.IsEmpty()) return fallback;
    return static_cast<int32_t>(text.ToInteger(10));
}

bool NPresetExchangeBeginsWithPreset(const NString& name) {
    static const NString prefix("Preset");
    return name.Length() >= prefix.Length() && NString::CompareNoCase(name, 0, prefix, 0, prefix.Length()) == 0;
}

// The file is written as read and merged, without packing plain presets first: packing would take
// their exchange marks into the packed content, where the next exchange cannot see them. Through a
// new file moved over the old one, so that the file holds the old or the whole new document.
void NPresetExchangeSave(NXMLItem& document, const NString& path) {
    NXMLItem::SaveToFileAtomically(document, path, false, NString("utf-8"));
}

}  // namespace

std::unique_ptr<NPresetExchangeProgress> (*NPresetExchange::makeProgress)(NControl* parent) = nullptr;
std::unique_ptr<NPresetExchangeConnection> (*NPresetExchange::makeConnection)() = &NPresetExchangeMakeHTTPConnection;

int32_t NPresetExchange::SetExchangeIndexOfPresets(NXMLItem& folder, bool overwrite, const NString& indexText) {
    return ::SetExchangeIndexOfPresets(folder, overwrite, indexText);
}

int32_t NPresetExchange::MergeReceivedPresets(NXMLItem& local, const NXMLItem& received, int32_t index) {
    return MergePresets(local, received, index);
}

int32_t NPresetExchange::ExchangeOnline(const NString& identifier, const NString& presetFile, const NString& address,
                                        NControl* parent) {
    NXMLItem local;
    // A file that exists but cannot be read ends the exchange here: nothing is written over it.
    if (!NPresetManagerBase::ReadPresetDocument(presetFile, local)) local.name = NString("presets");
    NDateTime now;
    NDateTime::Now(now);
    local.SetAttribute(NString("LastOnlineExchange"), NDateTime::ToText(now));

    std::unique_ptr<NPresetExchangeProgress> progress;
    if (makeProgress != nullptr) progress = makeProgress(parent);
    if (progress == nullptr) progress = std::make_unique<NPresetExchangeNoProgress>();
    progress->SetMessage(TranslateText(NString("Searching for internet connection for online preset exchange")));

    NString host, path;
    uint16_t port = 80;
    SplitURL(address, host, path, port);

    NXMLItem offered;
    {
        std::unique_ptr<NPresetExchangeConnection> connection = makeConnection();
        try {
            connection->OpenPost(host, path, NPresetExchangeForm(identifier, "receive"), port);
            progress->Advance();
            progress->SetMessage(TranslateText(NString("Performing online preset exchange")));
            connection->SendRequest(1);
            NMemoryStream body;
            NHexaStream hexadecimal(&connection->Reply());
            NStream::CopyTo(hexadecimal, body);
            body.Seek(0, NStream::FromStart);
            NXMLItem::LoadCompressedOrPlain(offered, body);
        } catch (const NException&) {
            // The offer stays as far as it was read; an empty one is the failure below.
        }
    }
    if (offered.AttributeCount() == 0 && offered.SubItemCount() == 0) {
        NPresetExchangeSave(local, presetFile);
        NThrowGeneral(NPresetExchangeServerFailure());
    }
    progress->Advance();

    const int32_t localIndex = NPresetExchangeIndexOf(local, 0);
    int32_t highest = 0;
    {
        // Depth first; a dropped preset is not walked into.
        NList<NXMLItem*> pending;
        pending.Add(&offered);
        while (!pending.IsEmpty()) {
            NXMLItem* current = pending[pending.Count() - 1];
            pending.RemoveAt(pending.Count() - 1);
            for (int32_t i = current->SubItemCount() - 1; i >= 0; --i) {
                NXMLItem* item = current->SubItem(i);
                if (NPresetManagerBase::IsPreset(*item)) {
                    if (!item->HasAttribute(NString("name"))) return 0;
                    const int32_t value = NPresetExchangeIndexOf(*item, -1);
                    if (value > highest) highest = value;
                    if (value < localIndex) {
                        current->RemoveSubItem(i, false);
                        continue;
                    }
                }
                pending.Add(item);
            }
        }
    }
    const int32_t newIndex = highest + 1;
    const int32_t added = MergeReceivedPresets(local, offered, newIndex);
    progress->Advance();

    NXMLItem upload;
    upload.CopyFrom(local);
    int32_t toSend = 0;
    {
        NList<NXMLItem*> pending;
        pending.Add(&upload);
        while (!pending.IsEmpty()) {
            NXMLItem* current = pending[pending.Count() - 1];
            pending.RemoveAt(pending.Count() - 1);
            for (int32_t i = current->SubItemCount() - 1; i >= 0; --i) {
                NXMLItem* item = current->SubItem(i);
                if (NPresetManagerBase::IsPreset(*item)) {
                    // Presets from the server, presets already offered and presets still under their
                    // default names stay at home.
                    if (item->HasAttribute(NPresetExchangeIndexName()) ||
                        NPresetExchangeBeginsWithPreset(item->GetRequiredAttribute(NString("name")))) {
                        current->RemoveSubItem(i, false);
                        continue;
                    }
                    ++toSend;
                }
                pending.Add(item);
            }
        }
        pending.Add(&upload);
        while (!pending.IsEmpty()) {
            NXMLItem* current = pending[pending.Count() - 1];
            pending.RemoveAt(pending.Count() - 1);
            for (int32_t i = current->SubItemCount() - 1; i >= 0; --i) {
                NXMLItem* item = current->SubItem(i);
                if (NPresetManagerBase::IsDirectory(*item) && item->AttributeCount() == 0 &&
                    item->SubItemCount() == 0) {
                    current->RemoveSubItem(i, false);
                    continue;
                }
                pending.Add(item);
            }
        }
    }
    progress->Advance();

    if (toSend > 0) {
        SetExchangeIndexOfPresets(local, false, NString("0"));
        NMemoryStream packed;
        NXMLItem::SaveCompressed(upload, packed, NString("utf-8"));
        NString data;
        StreamToHexText(packed, data, true);
        NList<NAttribute> form = NPresetExchangeForm(identifier, "send");
        form.Add(NAttribute(NString("data"), data));
        std::unique_ptr<NPresetExchangeConnection> connection = makeConnection();
        connection->OpenPost(host, path, form, port);
        try {
            connection->SendRequest(1);
            NString line;
            NStream::LoadLine(connection->Reply(), line);
            line.Trim();
            if (line.CompareNoCase(NString("OK")) != 0) NThrowGeneral(NPresetExchangeServerFailure());
        } catch (const NException&) {
            NThrowGeneral(NPresetExchangeServerFailure());
        }
    }
    progress->Advance();

    local.SetIntegerAttribute(NPresetExchangeIndexName(), newIndex);
    NPresetExchangeSave(local, presetFile);
    progress->Advance();
    return added;
}

int32_t NPresetManagerBase::ExchangeOnline(const NString& address, NControl* parent) {
    return NPresetExchange::ExchangeOnline(Kind, GetPresetFilePath(), address, parent);
}
