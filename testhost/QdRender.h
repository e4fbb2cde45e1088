#pragma once
// Renders audio through a hosted plug-in block by block, and writes the result as a WAV file.

#include <cstdint>
#include <string>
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

// The sample rates the host runs a plug-in at: a rate named on the command line or read from an input
// file's header outside these is refused, never handed to the plug-in.
inline constexpr double QdMinRate = 8000.0;
inline constexpr double QdMaxRate = 768000.0;
inline bool QdIsSupportedRate(double rate) { return rate >= QdMinRate && rate <= QdMaxRate; }

// Reads an audio file's channels and sample rate. False, with the reason in error, when the file cannot
// be read or its rate is not supported (QdIsSupportedRate).
bool QdReadInput(const NString& path, QdChannels& channels, double& sampleRate, std::string& error);

// Writes the channels as a 32-bit IEEE float WAV file. Throws NException on failure.
void QdWriteWave(const NString& path, const QdChannels& channels, int32_t sampleRate);
