#pragma once
// Update packages and replies of the update server, for the update manager's tests: a package is a
// library (bzip2, flags 7) whose index is given as text, where "'" stands for '"', "$" for the test's
// folder and "@name@" for the "filestart"/"filesize" pair of the stored entry of that name; replies are
// the bytes a scripted server sends (streams/net/NSocketTestSupport.h). Test code only.

#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "streams/NStdFileStream.h"

namespace NUpdateTestSupport {

struct Entry {
    std::string name;
    std::string content;
};

// "'" to '"' and "$" to folder.
inline std::string Expand(const std::string& text, const std::string& folder) {
    std::string out;
    for (char c : text) {
        if (c == '\'')
            out += '"';
        else if (c == '$')
            out += folder;
        else
            out += c;
    }
    return out;
}

// The bytes of a package whose index is definition and whose entries are entries.
inline std::string Package(std::string definition, const std::vector<Entry>& entries, const std::string& folder) {
    namespace Payload = NLargeResourceLibraryTestSupport;
    Payload::Bytes stored;
    for (const Entry& entry : entries) {
        const std::string token = "@" + entry.name + "@";
        const std::string pair =
            "filestart='" + std::to_string(stored.size()) + "' filesize='" + std::to_string(entry.content.size()) + "'";
        for (size_t at = definition.find(token); at != std::string::npos; at = definition.find(token))
            definition.replace(at, token.size(), pair);
        const Payload::Bytes packed =
            Payload::PackAs(Payload::ToBytes(entry.content), 7, NLargeResourceLibrary::FlagEntriesPacked);
        stored.insert(stored.end(), packed.begin(), packed.end());
    }
    return Payload::ToText(Payload::WithIndex(
        std::move(stored), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Expand(definition, folder), 7));
}

// A whole HTTP/1.0 reply with a body.
inline std::string Reply(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A file's bytes, or "<none>".
inline std::string FileText(const NString& path) {
    if (!NFile::Exists(path)) return "<none>";
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::string out(static_cast<size_t>(file.GetSize()), '\0');
    if (!out.empty()) file.Read(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

// Writes text to path.
inline void WriteText(const NString& path, const std::string& text) {
    NLargeResourceLibraryTestSupport::WriteBytesToFile(path, NLargeResourceLibraryTestSupport::ToBytes(text));
}

}  // namespace NUpdateTestSupport
