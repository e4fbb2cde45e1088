#pragma once
// NHTTPStream: the library's HTTP/1.0 client. One object makes one request
// (GET with a query, or POST with a form body), reads the reply's status line
// and header, follows redirects, then serves the reply body through Read
// (straight from the socket, to the end of the connection).
//
//   NHTTPStream http;
//   http.OpenPost(host, path, &fields, port);   // connects
//   if (http.SendRequest(1)) { ... http.Read(buffer, n) until <= 0 ... }
//
// Requests are checked before anything is sent: a host, path or request
// header holding a line break or another control character is refused
// (NException code 2). Names and values of parameters and form fields go
// out as application/x-www-form-urlencoded (UTF-8, EncodeURLValue). Replies
// are read within bounds (MaxLineLength per line, MaxHeaderLines lines);
// malformed replies throw NException code 513, connection failures code 512
// (NSocketStream). A non-2xx status is no failure: SendRequest answers
// false and everything of the reply stays available.
//
// Redirects (3xx with "Location"): an "http://" address moves to its host,
// port and path; a location starting with "/" replaces the path; any other
// location replaces the last segment of the path. The same method goes again
// with the same body, a form also to another host or port. Any scheme other
// than http ("https" among them) is refused with a failure rather than
// followed or downgraded.
//
// The request asks the server to close the connection; nothing here is
// encrypted (no TLS), so what is sent can be read on the way.

#include <cstdint>

#include "core/containers/NList.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NSocketStream.h"
#include "streams/xml/NXMLItem.h"

class NHTTPStream : public NTCPClient {
public:
    static constexpr int32_t Get = 0;
    static constexpr int32_t Post = 1;
    // Longest reply line read (bytes, line end excluded), and most header
    // lines after the status line.
    static constexpr int32_t MaxLineLength = 8192;
    static constexpr int32_t MaxHeaderLines = 100;

    // Extra request headers, name and value, sent in list order; empty
    // unless the caller fills it.
    NList<NAttribute> requestHeaders;

    NHTTPStream() = default;
    ~NHTTPStream() override;

    // Also known as NTCPClient::Connect (host, path, parameters, port).
    // Connects to host and port and prepares a GET of path with the
    // parameters (may be null) as query. Status -1, empty body.
    void OpenGet(const NString& host, const NString& path, const NList<NAttribute>* parameters, uint16_t port);
    // Connects and prepares a POST of the fields (may be null) as form body.
    void OpenPost(const NString& host, const NString& path, const NList<NAttribute>* fields, uint16_t port);
    // Also known as NTCPClient::ConnectURL (the client of this stream).
    // Splits a whole address (SplitURL), connects and prepares a GET; the
    // text after the first "?" of the path becomes the query, sent as it is
    // but for spaces and other low bytes, which are escaped as in the path.
    void ConnectURL(const NString& address);

    // Sends the request, reads the reply's status line and header, follows
    // up to redirects redirects. True for a 2xx status.
    bool SendRequest(int32_t redirects);
    // The value of the reply header name (without regard to case), from the
    // last reply only. Throws "Requested HTTP header not found." (code 513).
    NString GetReplyHeader(const NString& name) const;
    // Called for every reply header line; appends the pair. Derived classes
    // may watch the header.
    virtual void AddReplyHeader(const NString& name, const NString& value);

    // The last reply's "Content-length" (0 when it had none, or a negative one).
    int64_t GetSize() override { return contentLength_; }

    int32_t Status() const noexcept { return status_; }
    const NString& StatusText() const noexcept { return statusText_; }
    int32_t Method() const noexcept { return method_; }
    const NString& Host() const noexcept { return host_; }
    const NString& Path() const noexcept { return path_; }
    const NString& Query() const noexcept { return query_; }
    uint16_t Port() const noexcept { return port_; }
    // The reply headers of the last reply, sorted by name (without regard to case).
    const NList<NAttribute>& ReplyHeaders() const noexcept { return replyHeaders_; }

private:
    void Open(int32_t method, const NString& host, const NString& path, uint16_t port);
    // One reply line into line (CR dropped, LF or 0 ends it); false at the
    // end of the connection with nothing read.
    bool ReadReplyLine(NString& line);
    void ReadReply();
    void FollowRedirect();

    NList<NAttribute> replyHeaders_;
    NString host_;
    NString path_;
    NString query_;
    uint16_t port_ = 0;
    NMemoryStream body_;
    int64_t contentLength_ = 0;
    int32_t status_ = -1;
    NString statusText_;
    int32_t method_ = Get;
};

// Splits a web address: anything up to and including "://" is dropped; the
// host runs to the first "/", the path is the rest ("/" when there is
// none); a ":" and a decimal number after the host give the port (80 when
// missing or 0).
void SplitURL(NString address, NString& host, NString& path, uint16_t& port);
// Percent-encoding of a query or form name or value: the text's UTF-8
// bytes, each byte other than A-Z, a-z and 0-9 as "%" and two upper-case
// hexadecimal digits ("x.y&é" -> "x%2Ey%26%C3%A9").
NString EncodeURLValue(const NString& value);
// A request path as sent: each character whose low 8 bits, read as a signed
// number, are 32 or less becomes "%" and those 8 bits in upper-case
// hexadecimal; "/", "?", "%" and "#" stay.
NString EscapeURLPath(const NString& path);
