#include "streams/crypto/NCryptoStream.h"

#include "streams/NMemoryStream.h"

void NCryptoStream::SetKeyLength(int32_t) { ThrowServiceNotImplemented("set crypto key length"); }

void NCryptoStream::SetKeyText(const NString&) { ThrowServiceNotImplemented("set crypto-stream key in text form"); }

void NCryptoStream::SetKeyBytes(const void* bytes, int32_t size, bool privateKey) {
    NMemoryStream memory;
    memory.AttachData(bytes, size);
    ReadKey(memory, privateKey);
}
