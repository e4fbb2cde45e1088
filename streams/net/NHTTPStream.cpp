#include "streams/net/NHTTPStream.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/files/NFile.h"
#include "core/text/NUnicode.h"

namespace {

[[noreturn]] void ThrowReplyFailure(const char* message) {
    NThrowFailure(NException::HTTPReplyFailure, TranslateText(message));
}

[[noreturn]] void ThrowInvalidRequest(const char* what) {
    NThrowInvalidArgument(NStream::FillMessage(TranslateText("Invalid character in HTTP request ({0})."), what));
}

bool IsControl(char16_t c) { return c < 32 || c == 127; }

// A host is one token: no space, no control character, no "/".
void CheckHost(const NString& host) {
    if (host.IsEmpty()) ThrowInvalidRequest("host");
    for (int32_t i = 0; i < host.Length(); ++i)
        if (host[i] <= 32 || host[i] == 127 || host[i] == u'/') ThrowInvalidRequest("host");
}

// A line break in a path, query or header would start a line of its own in
// the request: every control character is refused.
void CheckNoControl(const NString& text, const char* what, bool allowTab = false) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (IsControl(text[i]) && !(allowTab && text[i] == u'\t')) ThrowInvalidRequest(what);
}

void CheckHeaderName(const NString& name) {
    if (name.IsEmpty()) ThrowInvalidRequest("header");
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] <= 32 || name[i] == 127 || name[i] == u':') ThrowInvalidRequest("header");
}

int32_t FindChar(const NString& text, char16_t c, int32_t start = 0) {
    for (int32_t i = start < 0 ? 0 : start; i < text.Length(); ++i)
        if (text[i] == c) return i;
    return -1;
}

const char PercentHexDigits[] = "0123456789ABCDEF";

void AppendPercent(NString& out, uint8_t byte) {
    out.Append(u'%');
    out.Append(static_cast<char16_t>(PercentHexDigits[byte >> 4]));
    out.Append(static_cast<char16_t>(PercentHexDigits[byte & 15]));
}

bool IsUnreserved(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); }

// "name=value" pairs joined by "&", both percent-encoded: written as they
// are, a "&" or "=" inside a value (a note that says "A & B") would end the
// field there and the receiver would get the message cut, the rest lost or
// taken for other fields.
NString EncodePairs(const NList<NAttribute>& pairs) {
    NString out;
    for (int32_t i = 0; i < pairs.Count(); ++i) {
        if (i > 0) out.Append(u'&');
        out.Append(EncodeURLValue(pairs[i].name));
        out.Append(u'=');
        out.Append(EncodeURLValue(pairs[i].value));
    }
    return out;
}

}  // namespace

// ---- Address helpers -----------------------------------------------------

void SplitURL(NString address, NString& host, NString& path, uint16_t& port) {
    const int32_t scheme = address.FindNoCase("://");
    if (scheme >= 0) address = address.Mid(scheme + 3, address.Length());
    const int32_t slash = FindChar(address, u'/');
    if (slash >= 0) {
        host = address.Mid(0, slash);
        path = address.Mid(slash, address.Length());
    } else {
        host = address;
        path = NString("/");
    }
    port = 80;
    const int32_t colon = FindChar(host, u':');
    if (host.IsEmpty() || colon < 0) return;
    const uint16_t given = static_cast<uint16_t>(host.Mid(colon + 1, host.Length()).ToInteger(10));
    if (given != 0) port = given;
    host = host.Mid(0, colon);
}

NString EncodeURLValue(const NString& value) {
    // UTF-8 bytes rather than each character's low 8 bits: those would turn every character above U+00FF
    // into another one.
    NString out;
    NDataBlockHolder utf8 = value.ToUTF8(false);
    for (int32_t i = 0; utf8.Get() != nullptr && i < utf8->size; ++i) {
        const uint8_t b = utf8->data[i];
        if (IsUnreserved(b))
            out.Append(static_cast<char16_t>(b));
        else
            AppendPercent(out, b);
    }
    return out;
}

NString EscapeURLPath(const NString& path) {
    NString out;
    for (int32_t i = 0; i < path.Length(); ++i) {
        const char16_t c = path[i];
        if (static_cast<int8_t>(c & 0xFF) <= 32)
            AppendPercent(out, static_cast<uint8_t>(c & 0xFF));
        else
            out.Append(c);
    }
    return out;
}

// ---- NHTTPStream ---------------------------------------------------------

NHTTPStream::~NHTTPStream() = default;

void NHTTPStream::Open(int32_t method, const NString& host, const NString& path, uint16_t port) {
    CheckHost(host);
    CheckNoControl(path, "path");
    status_ = -1;
    method_ = method;
    Connect(host, port);
    body_.Clear();
    host_ = host;
    path_ = path;
    port_ = port;
    query_ = NString();
}

void NHTTPStream::OpenGet(const NString& host, const NString& path, const NList<NAttribute>* parameters,
                          uint16_t port) {
    Open(Get, host, path, port);
    if (parameters != nullptr) query_ = EncodePairs(*parameters);
}

void NHTTPStream::OpenPost(const NString& host, const NString& path, const NList<NAttribute>* fields, uint16_t port) {
    Open(Post, host, path, port);
    // Encoded like a query: a field sent as it is, holding "&", "=", "%" or "+", would arrive split,
    // cut or changed under the form content type the request declares.
    if (fields != nullptr) body_.WriteText(EncodePairs(*fields));
}

void NHTTPStream::ConnectURL(const NString& address) {
    NString host, path;
    uint16_t port = 80;
    SplitURL(address, host, path, port);
    const int32_t question = FindChar(path, u'?');
    const NString query = question >= 0 ? path.Mid(question + 1, path.Length()) : NString();
    CheckNoControl(query, "path");
    Open(Get, host, question >= 0 ? path.Mid(0, question) : path, port);
    query_ = query;
}

bool NHTTPStream::SendRequest(int32_t redirects) {
    for (;;) {
        for (const NAttribute& h : requestHeaders) {
            CheckHeaderName(h.name);
            CheckNoControl(h.value, "header", true);
        }
        NString request;
        if (method_ == Post) {
            request = "POST " + EscapeURLPath(path_) + " HTTP/1.0\n";
            request.Append(NString("Content-Type: application/x-www-form-urlencoded\n"));
            request.Append("Content-Length: " + NString::FormatInteger(body_.GetSize(), 10) + "\n");
        } else {
            request = "GET " + EscapeURLPath(path_);
            if (!query_.IsEmpty()) request.Append("?" + EscapeURLPath(query_));
            request.Append(NString(" HTTP/1.0\n"));
        }
        request.Append("Host: " + host_ + ":" + NString::FormatInteger(port_, 10) + "\n");
        request.Append(NString("Connection: Close\n"));
        for (const NAttribute& h : requestHeaders) request.Append(h.name + ": " + h.value + "\n");
        request.Append(u'\n');
        WriteText(request);
        if (method_ == Post && body_.GetSize() > 0) {
            body_.Seek(0, FromStart);
            CopyTo(body_, *this);
        }
        ReadReply();
        if (redirects <= 0 || status_ / 100 != 3) return status_ / 100 == 2;
        FollowRedirect();
        --redirects;
    }
}

bool NHTTPStream::ReadReplyLine(NString& line) {
    std::string bytes;
    bool any = false;
    for (;;) {
        uint8_t b = 0;
        if (Read(&b, 1) <= 0) break;
        any = true;
        if (b == '\n' || b == 0) break;
        if (b == '\r') continue;
        // A line without end from a broken or hostile server.
        if (static_cast<int32_t>(bytes.size()) >= MaxLineLength) ThrowReplyFailure("Invalid HTTP reply header line.");
        bytes.push_back(static_cast<char>(b));
    }
    std::vector<char16_t> units(bytes.size() + 1);
    const int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<int32_t>(bytes.size()), units.data());
    line = NString(units.data(), n);
    return any;
}

void NHTTPStream::ReadReply() {
    // Each reply starts afresh: kept, an earlier reply's "Location" would answer
    // for a later 3xx that has none and send the request where no server pointed it.
    replyHeaders_.Clear();
    contentLength_ = 0;
    status_ = -1;
    statusText_ = NString();
    NString line;
    if (!ReadReplyLine(line)) ThrowReplyFailure("Invalid HTTP reply header.");
    const int32_t space = FindChar(line, u' ');
    if (space < 0) ThrowReplyFailure("Invalid HTTP reply header line.");
    status_ = static_cast<int32_t>(line.Mid(space + 1, 3).ToInteger(10));
    statusText_ = line.Mid(space + 4, line.Length());
    statusText_.Trim();
    for (int32_t lines = 0;; ++lines) {
        if (!ReadReplyLine(line)) ThrowReplyFailure("NHTTPStream reading HTTP reply header.");
        if (line.IsEmpty()) break;
        // A header without end from a broken or hostile server would grow the list without bound.
        if (lines >= MaxHeaderLines) ThrowReplyFailure("Invalid HTTP reply header.");
        const int32_t colon = FindChar(line, u':');
        if (colon < 0) ThrowReplyFailure("NHTTPStream invalid HTTP reply header line.");
        NString name = line.Mid(0, colon), value = line.Mid(colon + 1, line.Length());
        name.Trim();
        value.Trim();
        AddReplyHeader(name, value);
        if (name.CompareNoCase(NString("Content-length")) == 0) {
            const int64_t length = value.ToInteger(10);
            // A negative length means no length.
            contentLength_ = length < 0 ? 0 : length;
        }
    }
    std::stable_sort(replyHeaders_.begin(), replyHeaders_.end(),
                     [](const NAttribute& a, const NAttribute& b) { return a.name.CompareNoCase(b.name) < 0; });
}

void NHTTPStream::AddReplyHeader(const NString& name, const NString& value) {
    replyHeaders_.Add(NAttribute(name, value));
}

NString NHTTPStream::GetReplyHeader(const NString& name) const {
    const int32_t i = replyHeaders_.FindSortedByName(name);
    if (i < 0) ThrowReplyFailure("Requested HTTP header not found.");
    return replyHeaders_[i].value;
}

void NHTTPStream::FollowRedirect() {
    const NString location = GetReplyHeader(NString("Location"));
    NString host = host_, path;
    uint16_t port = port_;
    const int32_t scheme = location.FindNoCase("://");
    if (scheme >= 0) {
        // Only plain http is followed: an "https" address taken over port 80
        // would send the request unencrypted where encryption was asked for
        // (nothing here speaks TLS), and any other text before "://" names a
        // server of another protocol, or none.
        if (location.Mid(0, scheme).CompareNoCase(NString("http")) != 0)
            ThrowReplyFailure("Cannot follow an HTTP redirect to an address other than plain http.");
        SplitURL(location, host, path, port);
    } else if (location.Length() >= 2 && location[0] == u'/' && location[1] == u'/') {
        // "//host/path" names another host with the scheme left open: joined to
        // the current folder it would ask this server for a page it never named.
        ThrowReplyFailure("Cannot follow an HTTP redirect to an address other than plain http.");
    } else if (!location.IsEmpty() && location[0] == u'/') {
        // A path from the server's root: joined to the current folder it would name a page the server
        // did not point to.
        path = location;
    } else {
        path = NFile::ReplaceFileName(path_, location);
    }
    CheckHost(host);
    CheckNoControl(path, "path");
    Connect(host, port);
    host_ = host;
    path_ = path;
    port_ = port;
    query_ = NString();
}
