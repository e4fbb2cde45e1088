// NFile's operations on path texts.

#include "core/NFile.h"
#include "core/NFileSystem.h"
#include "core/NPath.h"
#include "core/NStringList.h"

namespace {

int32_t FindLast(const NString& s, char16_t c) {
    for (int32_t i = s.Length() - 1; i >= 0; --i)
        if (s.CharAt(i) == c) return i;
    return -1;
}

// The index of the separator that splits a path: the last '\', or when there
// is none the last '/'; -1 when there is neither.
int32_t SplitPosition(const NString& path) {
    int32_t i = FindLast(path, u'\\');
    return i >= 0 ? i : FindLast(path, u'/');
}

// '\' to '/', and one trailing '/' removed (not the POSIX root alone).
NString Normalize(const NString& path) {
    NString out = path;
    for (int32_t i = 0; i < out.Length(); ++i) {
        if (out.CharAt(i) == u'\\') {
            out.Reserve(out.Length() + 1);
            char16_t* b = out.Buffer();
            for (int32_t k = i; k < out.Length(); ++k)
                if (b[k] == u'\\') b[k] = u'/';
            break;
        }
    }
    const int32_t n = out.Length();
    if (n > 1 && out.CharAt(n - 1) == u'/') out = out.Mid(0, n - 1);
    return out;
}

}  // namespace

NString NFile::GetDirectory(const NString& path) {
    int32_t i = SplitPosition(path);
    return i >= 0 ? path.Mid(0, i) : NString();
}

NString NFile::GetFileName(const NString& path) {
    int32_t i = SplitPosition(path);
    return i >= 0 ? path.Mid(i + 1, path.Length() - i - 1) : path;
}

NString NFile::GetFileNameWithoutExtension(const NString& path) {
    NString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot >= 0 ? name.Mid(0, dot) : name;
}

NString NFile::GetExtension(const NString& path) {
    NString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot >= 0 ? name.Mid(dot + 1, name.Length() - dot - 1) : NString();
}

NString NFile::RemoveExtension(const NString& path) {
    NString extension = GetExtension(path);
    if (extension.IsEmpty()) return path;
    return path.Mid(0, path.Length() - extension.Length() - 1);
}

NString NFile::SetExtension(const NString& path, const NString& extension) {
    int32_t s = SplitPosition(path);
    if (s < 0) s = 0;
    int32_t d = FindLast(path, u'.');
    NString out = d < s ? path + NString(".") : path.Mid(0, d + 1);
    out.Append(extension);
    return out;
}

NString NFile::ReplaceFileName(const NString& path, const NString& name) {
    return CombinePaths(GetDirectory(path), name);
}

NString NFile::MakeAbsolutePath(const NString& path) {
    if (path.IsEmpty()) return NString();
    if (NFileSystem::IsRooted(path)) return Normalize(path);
    NString full = GetCurrentDirectory();
    // The POSIX root keeps its '/'; a second one would make "//x".
    if (full.IsEmpty() || full.CharAt(full.Length() - 1) != u'/') full.Append(u'/');
    full.Append(path);
    return Normalize(full);
}

NString NFile::GetCurrentDirectory() {
    NString raw;
    if (!NFileSystem::CurrentDirectory(raw)) return NString();
    // Normalized directly: a current directory without a drive (a network
    // path) must not be completed with the current directory again.
    return Normalize(raw);
}

NString NFile::GetRelativePath(const NString& path, const NString& base) {
    if (path.CompareNoCase(base) == 0) return NString();
    NStringList p, b;
    path.Split(u'/', p);
    base.Split(u'/', b);
    const int32_t shorter = p.Count() < b.Count() ? p.Count() : b.Count();
    int32_t k = 0;
    while (k < shorter && p[k].CompareNoCase(b[k]) == 0) ++k;
    if (k == 0) return path;
    NString out;
    for (int32_t i = k; i < b.Count(); ++i) out = CombinePaths(out, NString(".."));
    for (int32_t i = k; i < p.Count(); ++i) out = CombinePaths(out, p[i]);
    return out;
}
