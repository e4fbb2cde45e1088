#pragma once
// Joining paths in the library's own form ('/' between components).

#include "core/text/NString.h"

// Joins a base path and a relative path with one '/'. An empty base gives
// the relative text, an empty relative text the base. Leading "../" (or a
// whole "..") of the relative text climbs out of the base's last components,
// as long as the base is longer than one character and does not itself end
// with a ".." component. Only '/' separates components. Never fails.
//   CombinePaths("C:/a/b", "../c") -> "C:/a/c"
NString CombinePaths(const NString& base, const NString& relative);
