#include "setup/update/NUpdateServer.h"

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "setup/definition/NSetupDefinition.h"
#include "streams/NStream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t updateServerBlockSize = 1024;
constexpr int32_t updateServerRedirects = 5;

[[noreturn]] void UpdateServerThrowDownloadFailure() {
    NThrowGeneral(TranslateText(NString("Could not download a file from the update server.")));
}

}  // namespace

NString UpdateServerDefaultHost() { return WebFormSettings().scriptHost; }

NUpdateServerAddress DeriveUpdateServerAddress(const NXMLItem& stateRoot) {
    NUpdateServerAddress address;
    const int32_t at = NXMLItem::FindAttributeIndex(0, stateRoot.AttributeCount() - 1, stateRoot.Attributes(),
                                                    NString("updateaddress"));
    if (at >= 0) {
        const NString updateAddress = stateRoot.AttributeAt(at).value;
        int32_t slash = -1;
        for (int32_t i = 0; i < updateAddress.Length(); ++i)
            if (updateAddress[i] == u'/') {
                slash = i;
                break;
            }
        address.host = slash >= 0 ? updateAddress.Mid(0, slash) : updateAddress;
        address.pathPrefix = slash >= 0 ? updateAddress.Mid(slash, updateAddress.Length()) : NString();
        if (address.pathPrefix.IsEmpty() || address.pathPrefix[address.pathPrefix.Length() - 1] != u'/')
            address.pathPrefix.Append(u'/');
        address.pathPrefix.Append(u'?');
        return address;
    }
    address.host = UpdateServerDefaultHost();
    address.pathPrefix =
        NString("/downloadupdate/?name=") + NSetupDefinition::GetRequired(stateRoot, NString("id")) + NString("&");
    return address;
}

void DownloadFromUpdateServer(const NUpdateServerAddress& address, const NString& query, NStream& target,
                              NProgressBar* progress, int64_t maxBytes) {
    NHTTPStream http;
    if (progress != nullptr) progress->SetRange(0.0, 100.0, 0.0);
    try {
        http.OpenGet(address.host, address.pathPrefix + query, nullptr, address.port);
    } catch (const NException&) {
        NThrowGeneral(NFormatter(TranslateText(NString(
                                     "Could not connect to the update server. The computer probably does not have "
                                     "internet access. Please check {0} for potential updates.")))
                          .AddString(UpdateServerDefaultHost())
                          .GetResult());
    }
    if (!http.SendRequest(updateServerRedirects)) UpdateServerThrowDownloadFailure();
    // Only the progress bar's maximum: the body runs until the server closes the connection.
    const int64_t expected = http.GetSize();
    uint8_t block[updateServerBlockSize];
    int64_t received = 0;
    for (;;) {
        const int32_t n = http.Read(block, updateServerBlockSize);
        if (n <= 0) break;
        if (n > maxBytes - received) UpdateServerThrowDownloadFailure();
        target.Write(block, n);
        received += n;
        if (progress != nullptr) progress->SetRange(0.0, static_cast<double>(expected), static_cast<double>(received));
    }
}

NDateTime ReadInstallationDateTime(const NXMLItem& stateRoot) {
    NDateTime result;
    try {
        NDateTime::Parse(result, NSetupDefinition::GetRequired(stateRoot, NString("time")));
    } catch (const NException&) {
        result = NDateTime();
        result.date = NDate{1, 1, 1};
    }
    return result;
}

void SortUpdateIndex(const NXMLItem& indexRoot, const NXMLItem& stateRoot, const NDateTime& installed,
                     NList<NXMLItem*>& updates, NList<NXMLItem*>& packages) {
    const int64_t installedTime = NDateTime::ToMicroseconds(installed);
    for (int32_t i = 0; i < indexRoot.SubItemCount(); ++i) {
        NXMLItem* element = indexRoot.SubItem(i);
        if (!NSetupDefinition::IsNamed(*element, NString("update"))) continue;
        const NString timeText = NSetupDefinition::GetRequired(*element, NString("time"));
        NDateTime released;
        NDateTime::Parse(released, timeText);
        if (NSetupDefinition::GetNumber(*element, NString("package"), 0) != 0) {
            bool recorded = false;
            for (int32_t k = 0; k < stateRoot.SubItemCount() && !recorded; ++k) {
                const NXMLItem& record = *stateRoot.SubItem(k);
                if (!NSetupDefinition::IsNamed(record, NString("package"))) continue;
                recorded = NSetupDefinition::GetRequired(record, NString("time")).CompareNoCase(timeText) == 0;
            }
            if (!recorded) packages.Add(element);
        } else if (installedTime < NDateTime::ToMicroseconds(released)) {
            updates.Add(element);
        }
    }
}

NString FormatByteSize(int64_t bytes) {
    constexpr int64_t kilo = 1024;
    constexpr int64_t mega = kilo * 1024;
    constexpr int64_t giga = mega * 1024;
    if (bytes < 10 * kilo) return NString::FormatInteger(bytes, 10) + NString(" B");
    if (bytes < 10 * mega) return NString::FormatInteger(bytes / kilo, 10) + NString(" kB");
    if (bytes < 10 * giga) return NString::FormatInteger(bytes / mega, 10) + NString(" MB");
    return NString::FormatInteger(bytes / giga, 10) + NString(" GB");
}
