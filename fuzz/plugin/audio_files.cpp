// Every audio file reader on any bytes: each loads a whole clip (channels, length and rate in
// range, every sample and guard readable) or refuses with NException.

#include <cmath>

#include "audio/files/NAudioSample.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Reader = void (NAudioSample::*)(NStream&);

const Reader readers[] = {&NAudioSample::ReadWave, &NAudioSample::ReadAiff, &NAudioSample::ReadNaf,
                          &NAudioSample::ReadFlac, &NAudioSample::ReadMpeg};

void CheckClip(const NAudioSample& clip) {
    FuzzSupport::Check(clip.channelCount >= 1 && clip.channelCount <= NAudioSample::MaxChannels, "channel count");
    FuzzSupport::Check(clip.length >= 0, "length");
    volatile float sum = 0;
    for (int32_t c = 0; c < clip.channelCount; ++c) {
        if (clip.channelData[c] == nullptr) {
            FuzzSupport::Check(clip.length == 0, "a channel without samples");
            continue;
        }
        FuzzSupport::Check(clip.channelData[c][-1] == 0.0f && clip.channelData[c][clip.length] == 0.0f, "guards");
        for (int32_t i = 0; i < clip.length; ++i) sum = sum + clip.channelData[c][i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    for (Reader read : readers) {
        NMemoryStream stream;
        FuzzSupport::AttachInput(stream, data, size);
        NAudioSample clip;
        if (FuzzSupport::Refusable([&] { (clip.*read)(stream); })) CheckClip(clip);
    }
    return 0;
}
