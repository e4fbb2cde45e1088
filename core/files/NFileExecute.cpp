#include "core/files/NFileExecute.h"

#include <atomic>
#include <cstring>

#include "core/containers/NDataBlock.h"
#include "core/files/NFileSystem.h"

namespace NFileExecute {
namespace {

std::atomic<Opener> replacedOpener{nullptr};

bool NeedsQuotes(const NString& s) {
    if (s.IsEmpty()) return true;
    for (int32_t i = 0; i < s.Length(); ++i) {
        char16_t c = s.CharAt(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"') return true;
    }
    return false;
}

void AppendBackslashes(NString& out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out.Append(u'\\');
}

bool IsAlphaNumeric(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool InSet(char16_t c, const char* set) {
    return c != 0 && c < 0x80 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

// Percent-encodes every character for which keep() is false, as its UTF-8
// bytes. ASCII characters are single bytes of the UTF-8 form and every byte
// of a longer sequence is 0x80 or more, so the bytes can be walked alone.
template <class Keep>
NString Encode(const NString& s, Keep keep) {
    static const char hex[] = "0123456789ABCDEF";
    NDataBlockHolder utf8(s.ToUTF8(false));
    NString out;
    for (int32_t i = 0; i < utf8->size; ++i) {
        const uint8_t b = utf8->data[i];
        if (b < 0x80 && keep(static_cast<char16_t>(b))) {
            out.Append(static_cast<char16_t>(b));
        } else {
            out.Append(u'%');
            out.Append(static_cast<char16_t>(hex[b >> 4]));
            out.Append(static_cast<char16_t>(hex[b & 15]));
        }
    }
    return out;
}

bool StartsWithNoCase(const NString& s, const char* prefix) {
    NString p(prefix);
    return s.Length() >= p.Length() && NString::CompareNoCase(s, 0, p, 0, p.Length()) == 0;
}

bool SystemOpener(const NString& address) {
    int32_t exitCode = 0;
    return NFileSystem::ShellOpen(address, nullptr, 0, NString(), false, exitCode);
}

}  // namespace

NString QuoteWindowsArgument(const NString& argument) {
    if (!NeedsQuotes(argument)) return argument;
    NString out("\"");
    int32_t backslashes = 0;
    for (int32_t i = 0; i < argument.Length(); ++i) {
        char16_t c = argument.CharAt(i);
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            AppendBackslashes(out, 2 * backslashes + 1);
        } else {
            AppendBackslashes(out, backslashes);
        }
        backslashes = 0;
        out.Append(c);
    }
    AppendBackslashes(out, 2 * backslashes);  // they stand before the closing quote
    out.Append(u'"');
    return out;
}

NString WindowsArguments(const NString* arguments, int32_t count) {
    NString out;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) out.Append(u' ');
        out.Append(QuoteWindowsArgument(arguments[i]));
    }
    return out;
}

NString WindowsCommandLine(const NString& program, const NString* arguments, int32_t count) {
    NString out("\"");
    out.Append(program);
    out.Append(u'"');
    if (count > 0) {
        out.Append(u' ');
        out.Append(WindowsArguments(arguments, count));
    }
    return out;
}

bool IsBatchFile(const NString& program) {
    int32_t end = program.Length();
    while (end > 0 && (program.CharAt(end - 1) == u'.' || program.CharAt(end - 1) == u' ')) --end;
    if (end < 4 || program.CharAt(end - 4) != u'.') return false;
    return NString::CompareNoCase(program, end - 3, NString("bat"), 0, 3) == 0 ||
           NString::CompareNoCase(program, end - 3, NString("cmd"), 0, 3) == 0;
}

bool WindowsBatchCommandLine(const NString& program, const NString* arguments, int32_t count, NString& line) {
    // The interpreter expands %...% and ends its command at a line break
    // whatever the quoting, and knows no escape for '"' inside quotes.
    auto unsafe = [](const NString& s) {
        for (int32_t i = 0; i < s.Length(); ++i) {
            const char16_t c = s.CharAt(i);
            if (c == u'"' || c == u'%' || c == u'\r' || c == u'\n' || c == 0) return true;
        }
        return false;
    };
    if (unsafe(program)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (unsafe(arguments[i])) return false;
    line = NString("cmd.exe /e:ON /v:OFF /d /c \"\"");
    for (int32_t i = 0; i < program.Length(); ++i) line.Append(program.CharAt(i) == u'/' ? u'\\' : program.CharAt(i));
    line.Append(u'"');
    for (int32_t i = 0; i < count; ++i) {
        const NString& a = arguments[i];
        bool plain = !a.IsEmpty();
        for (int32_t k = 0; k < a.Length() && plain; ++k)
            plain = IsAlphaNumeric(a.CharAt(k)) || InSet(a.CharAt(k), "#$*+-./:?@\\_");
        line.Append(u' ');
        if (plain) {
            line.Append(a);
        } else {
            line.Append(u'"');
            line.Append(a);
            line.Append(u'"');
        }
    }
    line.Append(u'"');
    return true;
}

NString WebAddress(const NString& address) {
    if (address.IsEmpty()) return NString();
    NString full = address;
    bool hasColon = false;
    for (int32_t i = 0; i < address.Length() && !hasColon; ++i) hasColon = address.CharAt(i) == u':';
    if (!hasColon) full = "http://" + address;
    if (!StartsWithNoCase(full, "http://") && !StartsWithNoCase(full, "https://")) return NString();
    return Encode(full, [](char16_t c) { return c > 0x20 && c < 0x7F && !InSet(c, "\"<>\\^`{|}"); });
}

NString MailAddress(const NString& address, const NString& subject) {
    NString out("mailto: ");
    // An address keeps what RFC 6068 allows in it unencoded; '?', '&', '#'
    // and '%' are encoded, so it cannot start header fields of its own.
    out.Append(Encode(address, [](char16_t c) { return IsAlphaNumeric(c) || InSet(c, "-._~!$'()*+,;=:@"); }));
    if (!subject.IsEmpty()) {
        out.Append(NString("?subject="));
        out.Append(Encode(subject, [](char16_t c) { return IsAlphaNumeric(c) || InSet(c, "-._~"); }));
    }
    return out;
}

bool OpenAddress(const NString& address) {
    Opener opener = replacedOpener.load();
    return opener != nullptr ? opener(address) : SystemOpener(address);
}

Opener SetOpener(Opener opener) noexcept { return replacedOpener.exchange(opener); }

}  // namespace NFileExecute
