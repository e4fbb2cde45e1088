#include "streams/net/NWebForm.h"

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/containers/NList.h"
#include "core/time/NSystemClock.h"
#include "streams/NMemoryStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/net/NHTTPStream.h"

namespace {
// The most of a server's answer that is read; the rest is not looked at.
// Read to its end, an answer that never ends would keep the user interface
// waiting for good and its bytes would fill the memory until it runs out.
constexpr int32_t MaxAnswerBytes = 65536;
}  // namespace

NWebFormSettings& WebFormSettings() {
    static NWebFormSettings settings;
    return settings;
}

NString MakeFormCheckCode(int32_t year, int32_t multiplier) {
    return NString::FormatInteger(static_cast<int64_t>(year) * multiplier, 10);
}

NString MakeFormCheckCode() {
    NClockReading now;
    NSystemClock::ReadUTC(now);
    return MakeFormCheckCode(now.year, WebFormSettings().checkCodeMultiplier);
}

void SendWebFormMessage(const NString& address, const NString& subject, const NString& checkText,
                        const NString& message, const NString& email, const NString& attachmentName,
                        const NString& attachmentData, bool attachmentIsHex) {
    const NString digestInput = checkText + subject + email;
    NDataBlockHolder ascii = digestInput.ToAscii(false);
    const NString hash =
        NMD5Stream::HashData(ascii.Get() != nullptr ? ascii->data : nullptr, ascii.Get() != nullptr ? ascii->size : 0);

    NList<NAttribute> fields;
    fields.Add(NAttribute(NString("email"), email));
    fields.Add(NAttribute(NString("text"), message));
    fields.Add(NAttribute(NString("subject"), subject));
    fields.Add(NAttribute(NString("hash"), hash));
    if (!attachmentName.IsEmpty()) {
        fields.Add(NAttribute(NString("attachementname"), attachmentName));
        fields.Add(NAttribute(NString(attachmentIsHex ? "attachementhex" : "attachement"), attachmentData));
    }

    NString host, path;
    uint16_t port = 80;
    SplitURL(address, host, path, port);
    NHTTPStream http;
    http.OpenPost(host, path, &fields, port);
    const bool accepted = http.SendRequest(1);

    // The answer, bounded: a server that keeps sending is not read to its end.
    NMemoryStream answerBytes;
    constexpr int32_t BufferSize = 4096;
    uint8_t buffer[BufferSize];
    for (int32_t total = 0, n; total < MaxAnswerBytes; total += n) {
        const int32_t want = MaxAnswerBytes - total < BufferSize ? MaxAnswerBytes - total : BufferSize;
        if ((n = http.Read(buffer, want)) <= 0) break;
        answerBytes.Write(buffer, n);
    }
    NString answer;
    StreamToText(answerBytes, answer, true);

    if (!answer.IsEmpty()) NThrowGeneral(answer);
    // An error status with an empty body is a failure too: a script that is missing or broken (404, 500)
    // often answers with no text, and taking that for success would tell the user that a message was
    // posted that the maker never received.
    if (!accepted) {
        NString text = TranslateText("The server did not accept the message (HTTP status {0}).");
        NThrowGeneral(NStream::FillMessage(text, NString::FormatInteger(http.Status(), 10)));
    }
}
