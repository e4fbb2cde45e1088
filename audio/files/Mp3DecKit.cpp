#include "audio/files/Mp3DecKit.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "audio/files/NAudioBytes.h"

namespace mp3dec {

// ---- binfile --------------------------------------------------------------------------------------

void binfile::openmode(bool readable, bool seekable, int64_t length) noexcept {
    readable_ = readable;
    seekable_ = seekable;
    length_ = length;
    position_ = 0;
    atEnd_ = false;
}

int32_t binfile::read(void* buffer, int32_t count) {
    if (!readable_ || count <= 0) return 0;
    int32_t done = 0;
    while (done < count) {
        const int32_t n = rawread(static_cast<uint8_t*>(buffer) + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    if (done < count) atEnd_ = true;
    position_ += done;
    return done;
}

int32_t binfile::peek(void* buffer, int32_t count) {
    if (!readable_ || count <= 0) return 0;
    return std::max(rawpeek(buffer, count), 0);
}

int64_t binfile::skip(int64_t count) {
    uint8_t scratch[4096];
    int64_t done = 0;
    while (done < count) {
        const int32_t piece = static_cast<int32_t>(std::min<int64_t>(count - done, sizeof(scratch)));
        const int32_t n = read(scratch, piece);
        done += n;
        if (n < piece) break;
    }
    return done;
}

int32_t binfile::close() {
    if (!readable_) return 0;
    readable_ = false;
    return rawclose();
}

// ---- abinfile -------------------------------------------------------------------------------------

bool abinfile::open(binfile& base, int64_t start, int64_t length) {
    if (start < base.tell() || length < 0) return false;
    if (base.skip(start - base.tell()) < start - base.tell()) return false;
    base_ = &base;
    remaining_ = length;
    openmode(true, false, length);
    return true;
}

int32_t abinfile::Limit(int32_t count) const noexcept {
    return static_cast<int32_t>(std::min<int64_t>(count, remaining_));
}

int32_t abinfile::rawread(void* buffer, int32_t count) {
    const int32_t n = base_->read(buffer, Limit(count));
    remaining_ -= n;
    return n;
}

int32_t abinfile::rawpeek(void* buffer, int32_t count) { return base_->peek(buffer, Limit(count)); }

// ---- mpegsplitstream ------------------------------------------------------------------------------

bool mpegsplitstream::open(binfile& base, int32_t streamNumber) {
    uint8_t start[4];
    if (base.peek(start, 4) < 4 || start[0] != 0 || start[1] != 0 || start[2] != 1 || start[3] != 0xBA) return false;
    base_ = &base;
    stream_ = streamNumber;
    pending_.clear();
    start_ = 0;
    ended_ = false;
    openmode(true, false, base.length());
    Fill(1);
    return pending_.size() > start_;
}

void mpegsplitstream::Fill(int32_t count) {
    while (!ended_ && pending_.size() - start_ < static_cast<size_t>(count)) {
        // Drop what was delivered before appending: otherwise a stream whose packets never end on a
        // read's boundary keeps every byte it ever delivered.
        if (start_ > 0) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        if (!NextUnit()) ended_ = true;
    }
}

bool mpegsplitstream::NextUnit() {
    binfile& in = *base_;
    uint8_t code[4];
    // Find the next start code (00 00 01 xx), dropping whatever lies before it.
    for (;;) {
        if (in.peek(code, 4) < 4) return false;
        if (code[0] == 0 && code[1] == 0 && code[2] == 1) break;
        in.skip(1);
    }
    in.skip(4);
    const uint8_t id = code[3];
    if (id == 0xB9) return false;  // program end
    if (id == 0xBA) {
        uint8_t first;
        if (in.peek(&first, 1) < 1) return false;
        if ((first & 0xC0) == 0x40) {
            // MPEG-2 pack: 10 bytes, the last one's low 3 bits counting stuffing bytes.
            uint8_t pack[10];
            if (in.read(pack, 10) < 10) return false;
            in.skip(pack[9] & 7);
        } else {
            in.skip(8);  // MPEG-1 pack
        }
        return true;
    }
    if (id < 0xBB) return true;  // another start code inside: look for the next one
    uint8_t lengthBytes[2];
    if (in.read(lengthBytes, 2) < 2) return false;
    int32_t length = (lengthBytes[0] << 8) | lengthBytes[1];
    if (id != stream_) {
        in.skip(length);
        return true;
    }
    // The packet header: MPEG-2 form (10xxxxxx, two flag bytes, header length) or MPEG-1 form
    // (stuffing, optional buffer size, time stamps).
    uint8_t b;
    if (length < 1 || in.read(&b, 1) < 1) return length >= 1 ? false : true;
    --length;
    if ((b & 0xC0) == 0x80) {
        uint8_t flags[2];
        if (length < 2 || in.read(flags, 2) < 2) return false;
        length -= 2;
        if (flags[1] > length) return false;
        in.skip(flags[1]);
        length -= flags[1];
    } else {
        while (b == 0xFF && length > 0) {
            if (in.read(&b, 1) < 1) return false;
            --length;
        }
        if ((b & 0xC0) == 0x40) {
            if (length < 2) return false;
            in.skip(1);
            if (in.read(&b, 1) < 1) return false;
            length -= 2;
        }
        const int32_t stamps = (b & 0xF0) == 0x20 ? 4 : (b & 0xF0) == 0x30 ? 9 : 0;
        if (stamps > length) return false;
        in.skip(stamps);
        length -= stamps;
    }
    const size_t old = pending_.size();
    pending_.resize(old + static_cast<size_t>(length));
    const int32_t n = in.read(pending_.data() + old, length);
    pending_.resize(old + static_cast<size_t>(n));
    return n == length;
}

int32_t mpegsplitstream::rawread(void* buffer, int32_t count) {
    Fill(count);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(count, pending_.size() - start_));
    if (n > 0) std::memcpy(buffer, pending_.data() + start_, static_cast<size_t>(n));
    start_ += static_cast<size_t>(n);
    return n;
}

int32_t mpegsplitstream::rawpeek(void* buffer, int32_t count) {
    Fill(count);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(count, pending_.size() - start_));
    if (n > 0) std::memcpy(buffer, pending_.data() + start_, static_cast<size_t>(n));
    return n;
}

// ---- frame header ---------------------------------------------------------------------------------

bool ParseFrameHeader(const uint8_t* b, FrameHeader& header) noexcept {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const int32_t versionBits = (b[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int32_t layerBits = (b[1] >> 1) & 3;    // 0 reserved, 1 layer III, 2 layer II, 3 layer I
    const int32_t rateIndex = b[2] >> 4;
    const int32_t frequencyIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 15 || frequencyIndex == 3) return false;
    static const int16_t bitRates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                                {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                                {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                               {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                                {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                                {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int32_t frequencies[3] = {44100, 48000, 32000};
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.layer = 4 - layerBits;
    header.sampleRate = frequencies[frequencyIndex] / (versionBits == 3 ? 1 : versionBits == 2 ? 2 : 4);
    header.bitRate = bitRates[versionBits == 3 ? 0 : 1][header.layer - 1][rateIndex] * 1000;
    header.stereo = (b[3] >> 6) != 3;
    return true;
}

// ---- ampegdecoder ---------------------------------------------------------------------------------

bool StatesImplausibleLength(const uint8_t* bytes, size_t size) noexcept {
    for (size_t at = 0; at + lengthTagBytes <= size; ++at) {
        const uint8_t* tag = bytes + at;
        if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) continue;
        const bool statesFrames = (LoadBE32(tag + 4) & 1) != 0;
        if (statesFrames && LoadBE32(tag + 8) > ampegdecoder::maxStatedFrames) return true;
    }
    return false;
}

bool ampegdecoder::getheader(binfile& source, int32_t& sampleRate, bool& stereo, int32_t& bitRate) {
    uint8_t bytes[4];
    FrameHeader header;
    if (source.peek(bytes, 4) < 4 || !ParseFrameHeader(bytes, header)) return false;
    sampleRate = header.sampleRate;
    stereo = header.stereo;
    bitRate = header.bitRate;
    return true;
}

int32_t ampegdecoder::open(binfile& source, int32_t& sampleRate, bool& stereo, int32_t format, int32_t down,
                           int32_t channels) {
    close();
    int32_t rate = 0;
    bool isStereo = false;
    int32_t bitRate = 0;
    if (format != 1 || down != 0 || channels != 0 || !getheader(source, rate, isStereo, bitRate)) return -1;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return -1;
    handle_ = handle;
    source_ = &source;
    inputEnded_ = false;
    outputEnded_ = false;
    checkingLength_ = true;
    tailSize_ = 0;
    // One output format for the whole stream, that of its first frame: frames of another rate or
    // channel mode further on are converted to it.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    if (mpg123_format(handle, rate, isStereo ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(handle) != MPG123_OK) {
        close();
        return -1;
    }
    // Decode until the output format is known.
    for (;;) {
        size_t got = 0;
        uint8_t none[1];
        const int result = mpg123_read(handle, none, 0, &got);
        if (result == MPG123_NEW_FORMAT) break;
        if (result == MPG123_NEED_MORE && Feed()) continue;
        close();
        return -1;
    }
    checkingLength_ = false;
    long outRate = 0;
    int outChannels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &outRate, &outChannels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16) {
        close();
        return -1;
    }
    sampleRate = static_cast<int32_t>(outRate);
    stereo = outChannels == 2;
    return 0;
}

bool ampegdecoder::Feed() {
    if (inputEnded_) return false;
    auto* handle = static_cast<mpg123_handle*>(handle_);
    constexpr int32_t piece = 16384;
    uint8_t input[sizeof(tail_) + piece];
    std::memcpy(input, tail_, static_cast<size_t>(tailSize_));
    uint8_t* fresh = input + tailSize_;
    const int32_t n = source_->read(fresh, piece);
    if (n > 0) {
        // The library reads a stated length from the first frame it decodes; it must not be
        // believed when it is beyond any real stream.
        const int32_t searched = tailSize_ + n;
        if (checkingLength_ && StatesImplausibleLength(input, static_cast<size_t>(searched))) {
            mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_IGNORE_STREAMLENGTH, 0.0);
            checkingLength_ = false;
        }
        tailSize_ = std::min<int32_t>(searched, static_cast<int32_t>(sizeof(tail_)));
        std::memcpy(tail_, input + searched - tailSize_, static_cast<size_t>(tailSize_));
        mpg123_feed(handle, fresh, static_cast<size_t>(n));
    }
    if (n < piece) inputEnded_ = true;
    return n > 0;
}

int32_t ampegdecoder::read(void* buffer, int32_t count) {
    if (handle_ == nullptr) return -1;
    auto* handle = static_cast<mpg123_handle*>(handle_);
    int32_t done = 0;
    while (done < count && !outputEnded_) {
        size_t got = 0;
        const int result =
            mpg123_read(handle, static_cast<uint8_t*>(buffer) + done, static_cast<size_t>(count - done), &got);
        done += static_cast<int32_t>(got);
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
        if (result == MPG123_NEED_MORE) {
            if (!Feed()) outputEnded_ = true;
            continue;
        }
        if (result == MPG123_DONE) {
            outputEnded_ = true;
            continue;
        }
        return -1;
    }
    return done;
}

void ampegdecoder::close() noexcept {
    if (handle_ != nullptr) mpg123_delete(static_cast<mpg123_handle*>(handle_));
    handle_ = nullptr;
    source_ = nullptr;
}

}  // namespace mp3dec
