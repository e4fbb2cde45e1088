#pragma once
// The MPEG audio decoder kit: byte sources (binfile and its windows), the program-stream
// demultiplexer, the frame-header probe and the decoder (on libmpg123) that the MPEG reader of
// NAudioSample works on. Single-threaded; nothing throws but what a derived source's raw
// operations throw.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mp3dec {

// A byte source read front to back. Derived sources provide the raw operations; the base keeps
// the position and the end-of-data mark.
class binfile {
public:
    binfile() = default;
    binfile(const binfile&) = delete;
    binfile& operator=(const binfile&) = delete;
    virtual ~binfile() = default;

    // Up to count bytes; fewer only at the end of the data (the end mark is then set).
    int32_t read(void* buffer, int32_t count);
    // Up to count bytes without consuming them.
    int32_t peek(void* buffer, int32_t count);
    // Reads and drops count bytes; returns the count dropped (fewer at the end).
    int64_t skip(int64_t count);
    int64_t tell() const noexcept { return position_; }
    int64_t length() const noexcept { return length_; }
    // True once a read came back short.
    bool eof() const noexcept { return atEnd_; }
    // Closes the source (rawclose once); further reads deliver nothing.
    int32_t close();

protected:
    // Set up by an opening derived source.
    void openmode(bool readable, bool seekable, int64_t length) noexcept;

    virtual int32_t rawclose() { return 0; }
    virtual int32_t rawread(void* buffer, int32_t count) = 0;
    virtual int32_t rawpeek(void* buffer, int32_t count) = 0;
    virtual int32_t rawwrite(const void*, int32_t) { return 0; }
    virtual int64_t rawseek(int64_t) { return -1; }
    // Control queries of derived sources; none is defined here.
    virtual int32_t rawioctl(int32_t, void*) { return -1; }

private:
    int64_t position_ = 0;
    int64_t length_ = 0;
    bool readable_ = false;
    bool seekable_ = false;
    bool atEnd_ = false;
};

// A window of another source: length bytes from where that source stands now.
class abinfile : public binfile {
public:
    // False when start lies behind the base's position (it cannot seek back); bytes between its
    // position and start are skipped.
    bool open(binfile& base, int64_t start, int64_t length);

protected:
    int32_t rawread(void* buffer, int32_t count) override;
    int32_t rawpeek(void* buffer, int32_t count) override;

private:
    int32_t Limit(int32_t count) const noexcept;
    binfile* base_ = nullptr;
    int64_t remaining_ = 0;
};

// The payload of one elementary stream of an MPEG-1 or MPEG-2 program stream.
class mpegsplitstream : public binfile {
public:
    // The base must stand at a pack header (00 00 01 BA); true when a packet of the stream
    // (0xC0 is the first MPEG audio stream) with payload follows.
    bool open(binfile& base, int32_t streamNumber);

protected:
    int32_t rawread(void* buffer, int32_t count) override;
    int32_t rawpeek(void* buffer, int32_t count) override;

private:
    // Parses packets until `count` payload bytes are buffered or the data ends.
    void Fill(int32_t count);
    // Parses one pack, system header or packet; false at the end of the data.
    bool NextUnit();
    binfile* base_ = nullptr;
    int32_t stream_ = 0;
    std::vector<uint8_t> pending_;
    size_t start_ = 0;  // first unread byte of pending_
    bool ended_ = false;
};

// What a frame header states.
struct FrameHeader {
    int32_t version = 0;     // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int32_t layer = 0;       // 1 to 3
    int32_t sampleRate = 0;  // Hz
    int32_t bitRate = 0;     // bits per second; 0 for a free-format stream
    bool stereo = false;     // any mode but single channel
};

// Reads the four header bytes of a frame; false for a missing sync, a reserved version, layer or
// rate, or the bit-rate index 15.
bool ParseFrameHeader(const uint8_t* bytes, FrameHeader& header) noexcept;

// The head of a "Xing" or "Info" tag: its name, big-endian flags (bit 0: a frame count follows)
// and the frame count.
inline constexpr int32_t lengthTagBytes = 12;

// Decodes MPEG audio layers I to III to interleaved 16-bit samples (left, right).
class ampegdecoder {
public:
    ampegdecoder() = default;
    ampegdecoder(const ampegdecoder&) = delete;
    ampegdecoder& operator=(const ampegdecoder&) = delete;
    ~ampegdecoder() { close(); }

    // Looks at the frame header at the source's position without consuming it.
    static bool getheader(binfile& source, int32_t& sampleRate, bool& stereo, int32_t& bitRate);
    // Opens on the source: format 1 (16-bit integer output), down-sampling 0 and channels 0 (the
    // stream's own rate and channels) are the arguments supported. Returns 0 with the output rate
    // and channel mode once the first frame is decodable, else a negative value. A length the
    // stream states in a "Xing" or "Info" tag of more than maxStatedFrames frames is not believed:
    // the stream is decoded to the end of its data.
    int32_t open(binfile& source, int32_t& sampleRate, bool& stereo, int32_t format, int32_t down, int32_t channels);
    // Up to count bytes of decoded output (whole samples); fewer only at the end of the stream;
    // -1 when the decoder fails.
    int32_t read(void* buffer, int32_t count);
    void close() noexcept;

    // Over 12 hours at any rate and layer; the decoder library works through a stated length
    // frame by frame before the first sample, so a forged count would cost minutes.
    static constexpr uint32_t maxStatedFrames = 1u << 21;

private:
    // Feeds the next piece of input; false at its end.
    bool Feed();
    void* handle_ = nullptr;
    binfile* source_ = nullptr;
    bool inputEnded_ = false;
    bool outputEnded_ = false;
    // Until the first frame is known, the input is searched for a stated length.
    bool checkingLength_ = false;
    // The last bytes of the piece fed before, searched again with the next piece.
    uint8_t tail_[lengthTagBytes - 1] = {};
    int32_t tailSize_ = 0;
};

// True when the bytes hold a "Xing" or "Info" tag that states more than maxStatedFrames frames.
bool StatesImplausibleLength(const uint8_t* bytes, size_t size) noexcept;

}  // namespace mp3dec
