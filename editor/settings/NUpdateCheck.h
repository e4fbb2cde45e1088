#pragma once
// The editor's update check: one HTTP/1.0 GET of "/updatecheck.php?cmd=check&product=Quindrel" on the maker's
// update server (WebFormSettings().scriptHost, port EditorWebSettings().updatePort), answered by text lines:
// a status ("OK" in any case when a version follows) and the newest version's text. Any version text other
// than the program's own counts as newer (versions are compared as texts, without regard to case, not
// ordered). GUI thread; the request blocks it within the client's connect and transfer time-outs, and at
// most EditorWebSettings().maxUpdateReplyBytes of the reply are read.

#include "core/text/NString.h"

class NControl;
class NStream;

inline constexpr const char* UpdateCheckProductName = "Quindrel";
inline constexpr const char* UpdateCheckProgramVersion = "7.06";

// Reads the reply's lines from reply: true, with the version line in newestVersion, when the status line
// is "OK" (without regard to case) and the version line differs from programVersion (the same way); false
// otherwise. A missing line where one is needed throws NException "Could not load a line from stream.".
bool ReadUpdateReply(NStream& reply, const NString& programVersion, NString& newestVersion);

// The download page: "http://" + host + "/updatecheck.php?cmd=redirect&product=" + the encoded product name.
NString MakeUpdateRedirectAddress();

// The main menu's "Check for updates": asks the server; a newer version offers the download page (a Yes
// opens the browser there), anything else shows "No new updates have been found.". A failure to connect,
// a refused request (no 2xx status) or a reply without the lines it needs shows "Couldn't connect to
// Orvendel server. Please check your internet connection." instead. Boxes go over editorWindow.
void RunUpdateCheck(NControl* editorWindow);
