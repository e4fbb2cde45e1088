#!/usr/bin/python3
"""Writes CrossoverFixtures.inc for the crossover tests, from scipy.signal:

- analog: for every slope 0..5 and 1..6 bands (default crossover frequencies, 44.1 kHz), the first
  IMPULSE_LENGTH samples of the impulse response of the summed bands and of the all-pass chain of the
  bypassed path, each section designed here in double precision from the cookbook formulas and run by
  scipy.signal.sosfilt;
- linear phase: windows of the band outputs of a noise signal convolved (scipy.signal.oaconvolve) with
  the band filters designed here, at the crossover's latency.

Usage: make_crossover_fixtures.py > CrossoverFixtures.inc   (needs Debian's python3-scipy)
"""
import math
import numpy as np
from scipy import signal

EPS = float(np.float32(1e-15))
RATE = 44100.0
DEFAULTS = {1: [], 2: [1000.0], 3: [200.0, 2000.0], 4: [200.0, 1000.0, 5000.0],
            5: [100.0, 500.0, 2000.0, 8000.0], 6: [100.0, 300.0, 1000.0, 3000.0, 8000.0]}
IMPULSE_LENGTH = 40


def section(kind, f, q):
    w0 = 2 * math.pi * f / RATE
    c, a = math.cos(w0), math.sin(w0) / (2 * q)
    a0, a1, a2 = 1 + a, -2 * c, 1 - a
    if kind == "lp":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    elif kind == "hp":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    else:
        b = [1 - a, -2 * c, 1 + a]
    g = 1 / a0
    return [g * b[0] + EPS, g * b[1] + EPS, g * b[2] + EPS, 1.0, -(-(g * a1) + EPS), -(-(g * a2) + EPS)]


def chains(mode, f):
    if mode == 0:
        # The double pole of the two Q 0.5 sections: the all-pass is minus their difference.
        w0 = 2 * math.pi * f / RATE
        e = math.cos(w0) / (1 + math.sin(w0))
        ap = [[e + EPS, -0.999999999999999, 0.0, 1.0, -(e + EPS), 0.0]]
        return [section("lp", f, 0.5)], [section("hp", f, 0.5)], ap
    qs = [1 / (2 * math.cos((2 * k - 1) * math.pi / (4 * mode))) for k in range(1, mode + 1)]
    return ([section("lp", f, q) for q in qs], [section("hp", f, q) for q in qs],
            [section("ap", f, q) for q in qs])


def run(chain, x):
    return signal.sosfilt(np.array(chain), x)


def analog_case(mode, bands):
    fs = DEFAULTS[bands]
    n = 4096
    x = np.zeros(n)
    x[0] = 1.0
    if bands == 1:
        return x[:IMPULSE_LENGTH], x[:IMPULSE_LENGTH]
    design = [chains(mode, f) for f in fs]
    reps = 1 if mode == 0 else 2
    total = np.zeros(n)
    carried = x
    for b in range(bands):
        s = x
        if b >= 2:
            carried = run(design[b - 2][2], carried)
            s = carried
        if b > 0:
            for _ in range(reps):
                s = run(design[b - 1][1], s)
        for i in range(b, bands - 1):
            for _ in range(reps):
                s = run(design[i][0], s)
        if mode == 0 and b % 2 == 1:
            s = -s
        total = total + s
    bypass = x
    for i in range(bands - 1):
        bypass = run(design[i][2], bypass)
    if mode == 0 and bands % 2 == 0:
        bypass = -bypass
    # In every mode the summed bands are the all-pass chain (mode 0 with the polarity of its band count).
    assert np.max(np.abs(total - bypass)) < 1e-9, (mode, bands)
    return total[:IMPULSE_LENGTH], bypass[:IMPULSE_LENGTH]


def kaiser_lowpass(fc, request, width):
    # The taps as the library makes them: float32 sinc taps times a float32 window whose centre is
    # length / 2 (the library's Kaiser window), 188 dB.
    taps = np.zeros(2049, dtype=np.float32)
    length = min(request | 1, 2049)
    used = length
    if width > 0:
        est = 180.0 / (width / RATE * 14.357078426905355)
        if est < used:
            used = max(1, int(est) | 1)
    start = length // 2 - used // 2
    centre = (used - 1) // 2
    beta = 0.1102 * (188.0 - 8.7)

    def i0(x):
        half, s, t = x / 2, 1.0, 1.0
        for k in range(1, 26):
            t = t * half / k
            sq = t * t
            last = sq < 1e-8 * s
            s += sq
            if last:
                break
        return s
    i0b = i0(beta)
    for i in range(used):
        j = abs(i - centre)
        if j == 0:
            t = np.float32(2 * fc / RATE)
        else:
            t = np.float32(math.sin(j * 2 * math.pi * fc / RATE) / (j * math.pi))
        c = i - used / 2.0
        w = np.float32(i0(beta * math.sqrt(1 - 4 * c * c / (used * used))) / i0b)
        taps[start + i] = np.float32(t * w)
    return taps.astype(np.float64), length // 2


def noise(n):
    seed, out = 1, []
    for _ in range(n):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        out.append((seed >> 8) / 16777216.0 - 0.5)
    return np.array(out, dtype=np.float32).astype(np.float64)


LINEAR_CASES = [(3, [200.0, 2000.0], False), (4, [200.0, 1000.0, 5000.0], True)]
LINEAR_LENGTH = 8192
WINDOWS = [3072, 6000]
WINDOW_LENGTH = 96


def linear_case(bands, fs, fixed):
    lps, centre = [], 0
    for f in fs:
        t, centre = kaiser_lowpass(f, 1024, f if fixed else 0.0)
        lps.append(t)

    def comp(t):
        c = -t.copy()
        c[centre] += 1
        return c
    filters = []
    for b in range(bands):
        if b < bands - 1:
            h = lps[b]
            if b > 0:
                h = np.convolve(h, comp(lps[b - 1]))
        else:
            h = comp(lps[bands - 2])
        filters.append(h)
    x = noise(LINEAR_LENGTH)
    out = []
    for b, h in enumerate(filters):
        y = signal.oaconvolve(x, h)
        delay = 2048 + (512 if b in (0, bands - 1) else 0)
        y = np.concatenate([np.zeros(delay), y])
        out.append([y[w:w + WINDOW_LENGTH] for w in WINDOWS])
    return out


def fmt(values):
    return ", ".join("%.12g" % v for v in values)


print("// Generated by make_crossover_fixtures.py from scipy.signal; do not edit.")
print("constexpr int AnalogImpulseLength = %d;" % IMPULSE_LENGTH)
print("struct AnalogCrossoverFixture {")
print("    int mode, bands;")
print("    double summed[AnalogImpulseLength], bypassed[AnalogImpulseLength];")
print("};")
print("const AnalogCrossoverFixture AnalogCrossoverFixtures[] = {")
for mode in range(6):
    for bands in range(1, 7):
        total, bypass = analog_case(mode, bands)
        print("    {%d, %d, {%s}, {%s}}," % (mode, bands, fmt(total), fmt(bypass)))
print("};")
print("constexpr int LinearPhaseSignalLength = %d;" % LINEAR_LENGTH)
print("constexpr int LinearPhaseWindowLength = %d;" % WINDOW_LENGTH)
print("constexpr int LinearPhaseWindowStarts[] = {%s};" % ", ".join(str(w) for w in WINDOWS))
print("struct LinearPhaseCrossoverFixture {")
print("    int bands;")
print("    double frequencies[5];")
print("    bool fixedQ;")
print("    double windows[6][%d][LinearPhaseWindowLength];" % len(WINDOWS))
print("};")
print("const LinearPhaseCrossoverFixture LinearPhaseCrossoverFixtures[] = {")
for bands, fs, fixed in LINEAR_CASES:
    out = linear_case(bands, fs, fixed)
    print("    {%d, {%s}, %s, {" % (bands, fmt(fs + [0.0] * (5 - len(fs))), "true" if fixed else "false"))
    for b in range(bands):
        print("        {%s}," % ", ".join("{%s}" % fmt(w) for w in out[b]))
    print("    }},")
print("};")
