#include "core/files/NPath.h"

namespace {

bool StartsWithParent(const NString& s) {
    const int32_t n = s.Length();
    if (n < 2 || s.CharAt(0) != u'.' || s.CharAt(1) != u'.') return false;
    return n == 2 || s.CharAt(2) == u'/';
}

// True when the base (ending with '/') already ends with a ".." component.
bool EndsWithParent(const NString& base) {
    const int32_t n = base.Length();
    if (n < 3 || base.CharAt(n - 3) != u'.' || base.CharAt(n - 2) != u'.' || base.CharAt(n - 1) != u'/') return false;
    return n == 3 || base.CharAt(n - 4) == u'/';
}

}  // namespace

NString CombinePaths(const NString& base, const NString& relative) {
    if (base.IsEmpty()) return relative;
    if (relative.IsEmpty()) return base;

    NString head = base;
    if (head.CharAt(head.Length() - 1) != u'/') head.Append(u'/');
    NString rest = relative.CharAt(0) == u'/' ? relative.Mid(1, relative.Length() - 1) : relative;

    while (head.Length() > 1 && StartsWithParent(rest)) {
        if (EndsWithParent(head)) break;
        rest = rest.Mid(3, rest.Length() - 3);
        // Cut just after the '/' before the last component.
        int32_t i = head.Length() - 2;
        while (i >= 0 && head.CharAt(i) != u'/') --i;
        head = i >= 0 ? head.Mid(0, i + 1) : NString();
    }
    return head + rest;
}
