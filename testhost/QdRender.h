#pragma once
// Renders audio through a hosted plug-in block by block, and writes the result as a WAV file.

#include <cstdint>
#include <vector>

#include "core/text/NString.h"
#include "testhost/QdHostedPlugin.h"

using QdChannels = std::vector<std::vector<float>>;

struct QdRenderOptions {
    double sampleRate = 48000.0;
    int32_t blockSize = 512;
    // Sent at the frames given, counted from the start of the whole signal.
    std::vector<QdMidiMessage> midi;
    std::vector<QdParameterChange> changes;
};

// Runs input (one vector per channel, all of one length) through the plug-in, which must have been
// started with the options' rate and block size. The plug-in's inputs take the input channels in
// order (the last one repeated when there are fewer, silence when there are none). Returns the
// plug-in's output channels, as long as the input; empty when a block fails.
QdChannels QdRender(QdHostedPlugin& plugin, const QdChannels& input, const QdRenderOptions& options);

// A test signal: a 1 kHz sine at half scale on every channel.
QdChannels QdTestSignal(int32_t channels, int32_t frames, double sampleRate);

// Writes the channels as a 32-bit IEEE float WAV file. Throws NException on failure.
void QdWriteWave(const NString& path, const QdChannels& channels, int32_t sampleRate);
