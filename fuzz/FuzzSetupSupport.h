#pragma once
// What the harnesses of the setup program's readers share: a large resource library whose entries and
// index are stored plain and whose tail and digest are right, so that what lies inside a package or a
// "setup.dat" is read rather than refused at its container.

#include <string>

#include "setup/payload/NLargeResourceLibraryTestSupport.h"

namespace FuzzSetupSupport {

// The stored bytes, then the index text, then the tail: digest of the index, its size, no flags.
inline NLargeResourceLibraryTestSupport::Bytes PlainLibrary(NLargeResourceLibraryTestSupport::Bytes stored,
                                                            const std::string& index) {
    namespace Payload = NLargeResourceLibraryTestSupport;
    const Payload::Bytes plain = Payload::ToBytes(index);
    stored.insert(stored.end(), plain.begin(), plain.end());
    Payload::AppendTail(stored, Payload::Md5(plain), plain.size(), 0);
    return stored;
}

}  // namespace FuzzSetupSupport
