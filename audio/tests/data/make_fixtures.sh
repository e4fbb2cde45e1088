#!/usr/bin/env bash
# Makes the audio-file fixtures of audio/files/*_test.cpp with Debian's sox, flac and lame:
#   bash audio/tests/data/make_fixtures.sh
# Every source is a raw little-endian file (src_*.raw) written by the Python below; the tests
# compare what our readers decode with the samples of those raw files (MP3: with libmpg123's own
# decoding of the same file). Needs: python3, sox, flac, lame.
set -euo pipefail
cd "$(dirname "$0")"

python3 - <<'PY'
import math, struct

FRAMES = 300

def lcg(seed):
    x = seed
    while True:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        yield x

def ints(bits, channels, seed):
    lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    first = [lo, hi, 0, -1, 1, lo + 1, hi - 1]   # the extremes and the values around 0
    r = lcg(seed)
    out = []
    for f in range(FRAMES):
        for c in range(channels):
            i = f * channels + c
            if i < len(first):
                out.append(first[i])
            else:
                out.append(lo + next(r) % (hi - lo + 1))
    return out

def pack(values, width):
    b = bytearray()
    for v in values:
        b += (v & ((1 << (8 * width)) - 1)).to_bytes(width, 'little')
    return bytes(b)

for bits, width in [(8, 1), (16, 2), (24, 3), (32, 4), (12, 2), (20, 3)]:
    open('src_s%d.raw' % bits, 'wb').write(pack(ints(bits, 2, bits), width))
# 12- and 20-bit sources for flac, whose raw input takes only byte depths: a WAVE file with the
# extensible format (valid bits 12 or 20, left-justified in 16- or 24-bit containers).
def extensible(name, values, bits, container, channels):
    data = pack([v << (8 * container - bits) for v in values], container)
    guid = bytes.fromhex('0100000000001000800000aa00389b71')
    fmt = struct.pack('<HHIIHHHHI', 0xFFFE, channels, 44100, 44100 * channels * container,
                      channels * container, 8 * container, 22, bits, 3) + guid
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    open(name, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
extensible('tmp_s12.wav', ints(12, 2, 12), 12, 2, 2)
extensible('tmp_s20.wav', ints(20, 2, 20), 20, 3, 2)
open('src_s16_mono.raw', 'wb').write(pack(ints(16, 1, 99), 2))
open('src_s32_mono.raw', 'wb').write(pack(ints(32, 1, 98), 4))

# Floats that survive sox's 32-bit integer path exactly: multiples of 2^-23 inside (-1, 1).
r = lcg(7)
floats = [-1.0 + 2.0 ** -23, 1.0 - 2.0 ** -23, 0.0, 0.5, -0.25]
while len(floats) < FRAMES * 2:
    floats.append(((next(r) % (1 << 24)) - (1 << 23)) / float(1 << 23))
open('src_f32.raw', 'wb').write(b''.join(struct.pack('<f', v) for v in floats))
open('src_f32_mono.raw', 'wb').write(b''.join(struct.pack('<f', v) for v in floats[:FRAMES]))

# MP3 sources, 16-bit stereo at 44100 Hz: a tone pair for the constant bit rate; a burst of
# noise followed by near silence for the variable one, so that its first frames have a higher bit
# rate than the file's average.
tone = bytearray()
for n in range(22050):
    tone += struct.pack('<hh', int(12000 * math.sin(2 * math.pi * 440 * n / 44100)),
                        int(9000 * math.sin(2 * math.pi * 660 * n / 44100)))
open('mp3_tone.raw', 'wb').write(bytes(tone))
r = lcg(3)
burst = bytearray()
for n in range(44100 + 11025):
    if n < 6615:
        burst += struct.pack('<hh', next(r) % 40000 - 20000, next(r) % 40000 - 20000)
    else:
        burst += struct.pack('<hh', 0, 0)
open('mp3_burst.raw', 'wb').write(bytes(burst))
PY

raw() { # bits, channels, encoding: the sox options of a raw source
  echo "-t raw -r 44100 -e $3 -b $1 -c $2 -L"
}
# sox's plain-PCM WAVE writer (wavpcm) keeps the 16-byte format chunk with tag 1 or 3.
sox $(raw 8 2 signed) src_s8.raw -t wavpcm -e unsigned -b 8 wav_u8.wav
sox $(raw 16 2 signed) src_s16.raw -t wavpcm wav_s16.wav
sox $(raw 24 2 signed) src_s24.raw -t wavpcm wav_s24.wav
sox $(raw 32 2 signed) src_s32.raw -t wavpcm wav_s32.wav
sox $(raw 32 2 floating-point) src_f32.raw -t wavpcm -e floating-point wav_f32.wav
sox $(raw 16 1 signed) src_s16_mono.raw -t wavpcm wav_s16_mono.wav
sox $(raw 32 1 signed) src_s32_mono.raw -t wavpcm wav_s32_mono.wav
sox $(raw 32 1 floating-point) src_f32_mono.raw -t wavpcm -e floating-point wav_f32_mono.wav
sox $(raw 8 2 signed) src_s8.raw aiff_s8.aiff
sox $(raw 16 2 signed) src_s16.raw aiff_s16.aiff
sox $(raw 24 2 signed) src_s24.raw aiff_s24.aiff
sox $(raw 32 2 signed) src_s32.raw aiff_s32.aiff
sox $(raw 16 2 signed) src_s16.raw aifc_s16.aifc

flacraw() { # bits, rate, channels, source, output
  flac -s -f --no-padding --force-raw-format --endian=little --sign=signed --bps="$1" --sample-rate="$2" --channels="$3" "$4" -o "$5"
}
flacraw 8 44100 2 src_s8.raw flac_s8_44100.flac
flacraw 16 48000 2 src_s16.raw flac_s16_48000.flac
flacraw 24 96000 2 src_s24.raw flac_s24_96000.flac
flac -s -f --no-padding tmp_s12.wav -o flac_s12_44100.flac
flac -s -f --no-padding tmp_s20.wav -o flac_s20_44100.flac
rm -f tmp_s12.wav tmp_s20.wav
flacraw 16 44100 1 src_s16_mono.raw flac_s16_mono.flac
flacraw 16 8000 1 src_s16_mono.raw flac_s16_8000.flac

lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 128 mp3_tone.raw mp3_cbr.mp3
lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 32 --resample 22.05 mp3_tone.raw mp3_mono.mp3
# No VBR tag frame (-t): the first audio frame is the one whose bit rate the old size estimate used.
lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -V 0 -t mp3_burst.raw mp3_vbr.mp3
rm -f mp3_tone.raw mp3_burst.raw

# The WAVE and AIFF writers must have kept every sample.
for f in wav_s16 wav_s24 wav_s32 wav_f32; do
  sox "$f.wav" -t raw - | cmp -s - "src_${f#wav_}.raw" || { echo "sox changed $f" >&2; exit 1; }
done
ls -l *.wav *.aif* *.flac *.mp3 | awk '{s += $5} END {print s " bytes of fixtures"}'
