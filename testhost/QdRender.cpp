#include "testhost/QdRender.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "audio/files/NAudioSample.h"
#include "core/NException.h"
#include "streams/NStdFileStream.h"
#include "testhost/QdText.h"

QdChannels QdRender(QdHostedPlugin& plugin, const QdChannels& input, const QdRenderOptions& options) {
    const QdPluginDescription d = plugin.Describe();
    const int32_t frames = input.empty() ? 0 : static_cast<int32_t>(input[0].size());
    const int32_t block = std::max<int32_t>(1, options.blockSize);
    QdChannels output(static_cast<size_t>(d.outputs), std::vector<float>(static_cast<size_t>(frames), 0.0f));
    // The plug-in may write its inputs (in-place hosts do), so each block gets copies.
    QdChannels inBlock(static_cast<size_t>(d.inputs), std::vector<float>(static_cast<size_t>(block), 0.0f));
    std::vector<float*> inPointers(static_cast<size_t>(d.inputs)), outPointers(static_cast<size_t>(d.outputs));
    QdTransport transport;
    for (int32_t start = 0; start < frames; start += block) {
        const int32_t n = std::min(block, frames - start);
        for (int32_t c = 0; c < d.inputs; ++c) {
            std::fill(inBlock[c].begin(), inBlock[c].end(), 0.0f);
            if (!input.empty()) {
                const std::vector<float>& source = input[std::min<size_t>(static_cast<size_t>(c), input.size() - 1)];
                std::copy(source.begin() + start, source.begin() + start + n, inBlock[c].begin());
            }
            inPointers[c] = inBlock[c].data();
        }
        for (int32_t c = 0; c < d.outputs; ++c) outPointers[c] = output[c].data() + start;
        std::vector<QdMidiMessage> midi;
        for (const QdMidiMessage& m : options.midi)
            if (m.frame >= start && m.frame < start + n)
                midi.push_back(QdMidiMessage{m.frame - start, {m.bytes[0], m.bytes[1], m.bytes[2]}});
        std::vector<QdParameterChange> changes;
        for (const QdParameterChange& p : options.changes)
            if (p.frame >= start && p.frame < start + n)
                changes.push_back(QdParameterChange{p.index, p.frame - start, p.value});
        transport.samplePosition = start;
        if (!plugin.Process(inPointers.data(), outPointers.data(), n, midi, changes, transport)) return {};
    }
    return output;
}

bool QdReadInput(const NString& path, QdChannels& channels, double& sampleRate, std::string& error) {
    NAudioSample sample;
    try {
        sample.LoadFile(path);
    } catch (const NException& e) {
        error = QdUtf8(e.Message());
        return false;
    }
    if (!QdIsSupportedRate(sample.sampleRate)) {
        error = "sample rate " + std::to_string(sample.sampleRate) + " Hz outside " +
                std::to_string(static_cast<int32_t>(QdMinRate)) + " to " +
                std::to_string(static_cast<int32_t>(QdMaxRate)) + " Hz";
        return false;
    }
    channels.clear();
    for (int32_t c = 0; c < sample.channelCount; ++c)
        channels.emplace_back(sample.channelData[c], sample.channelData[c] + sample.length);
    sampleRate = sample.sampleRate;
    return true;
}

QdChannels QdTestSignal(int32_t channels, int32_t frames, double sampleRate) {
    std::vector<float> sine(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / sampleRate));
    return QdChannels(static_cast<size_t>(channels), sine);
}

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void QdWriteWave(const NString& path, const QdChannels& channels, int32_t sampleRate) {
    const uint32_t count = static_cast<uint32_t>(channels.size());
    const uint32_t frames = channels.empty() ? 0 : static_cast<uint32_t>(channels[0].size());
    const uint32_t dataBytes = frames * count * 4;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 3, 2);  // IEEE float
    PutLittleEndian(out, count, 2);
    PutLittleEndian(out, static_cast<uint32_t>(sampleRate), 4);
    PutLittleEndian(out, static_cast<uint32_t>(sampleRate) * count * 4, 4);
    PutLittleEndian(out, count * 4, 2);
    PutLittleEndian(out, 32, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < count; ++c) PutLittleEndian(out, std::bit_cast<uint32_t>(channels[c][i]), 4);
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    file.Write(out.data(), static_cast<int32_t>(out.size()));
}
