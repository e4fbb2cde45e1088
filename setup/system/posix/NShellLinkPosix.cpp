// Where no shell reads links, a shell link is a small UTF-8 text of our own with the fields
// the link would hold, one "Field=value" line each, so that its making can be checked.

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "setup/system/NShellLinkPlatform.h"
#include "streams/NStdFileStream.h"

bool NShellLinkPlatform::SaveShellLink(const NString& target, const NString& linkFile, const NString& arguments,
                                       const NString& description, const NString& workingDirectory) {
    NString text("[ShellLink]\nTarget=");
    text.Append(target);
    text.Append(NString("\nArguments="));
    text.Append(arguments);
    text.Append(NString("\nDescription="));
    text.Append(description);
    text.Append(NString("\nWorkingDirectory="));
    text.Append(workingDirectory);
    text.Append(u'\n');
    try {
        NStdFileStream file(linkFile, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        NDataBlockHolder bytes = text.ToUTF8(false);
        file.Write(bytes.Get()->data, bytes.Get()->size);
    } catch (const NException&) {
        return false;
    }
    return true;
}
