#pragma once
// The safe forms behind NFile::Execute, NFile::ExecuteWWW and NFile::ExecuteMail,
// kept apart so that tests can check what would be started without starting it.

#include <cstdint>

#include "core/text/NString.h"

namespace NFileExecute {

// One argument quoted so that the Windows C run time's parser (and
// CommandLineToArgvW) gives it back unchanged: left alone when it is not empty
// and holds no space, tab, line break or '"'; otherwise put in double quotes,
// with each '"' and the backslashes before it, and the backslashes before the
// closing quote, escaped.
NString QuoteWindowsArgument(const NString& argument);
// The arguments quoted and joined with single spaces.
NString WindowsArguments(const NString* arguments, int32_t count);
// The program always in double quotes (a Windows file name holds no '"'),
// then a space and each argument quoted as above.
NString WindowsCommandLine(const NString& program, const NString* arguments, int32_t count);

// True for a batch file (".bat" or ".cmd", case ignored, trailing dots and
// spaces ignored as Windows ignores them), which Windows can only run through
// its command interpreter.
bool IsBatchFile(const NString& program);
// The command line that runs a batch file through the command interpreter
// with the arguments it is given and nothing more: the interpreter started
// with delayed expansion off and no AutoRun, the whole command in one outer
// pair of quotes, the file (with '\' for '/') in its own, and each argument
// holding anything but letters, digits and #$*+-./:?@\_ in double quotes as
// it stands. False when the file or an argument holds '"', '%', a line break
// or a zero, which the interpreter acts on even inside quotes.
bool WindowsBatchCommandLine(const NString& program, const NString* arguments, int32_t count, NString& line);

// The web address that NFile::ExecuteWWW opens, or the empty text when it is
// refused. An address without ':' gets "http://" in front; only http and https
// addresses are opened (scheme without regard to case): anything else with a
// ':' (a path such as C:/x.exe, file:, a script scheme) would start a program
// or hand the text to whatever its scheme names, unsafe input for an address
// that a preset or a page may supply. Spaces, quotes,
// control and non-ASCII characters are percent-encoded (as UTF-8), so that
// the address stays one word for whatever program receives it.
NString WebAddress(const NString& address);
// The text that NFile::ExecuteMail opens: "mailto: ", the address, and when
// the subject is not empty "?subject=" and the subject, both percent-encoded
// (as UTF-8) so that neither can add fields of its own.
NString MailAddress(const NString& address, const NString& subject);

// Hands an address to the desktop (the system's opener unless replaced);
// false when it could not.
bool OpenAddress(const NString& address);
// Replaces the opener used by OpenAddress (null: the system's again); returns
// the previous one. For tests.
using Opener = bool (*)(const NString& address);
Opener SetOpener(Opener opener) noexcept;

}  // namespace NFileExecute
