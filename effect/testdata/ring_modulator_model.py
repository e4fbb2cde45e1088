#!/usr/bin/python3
"""Independent model of the ring modulator's block processing, for VelmoraAudioEffectPlugin_test.

Usage: ring_modulator_model.py DIR   (needs Debian's python3-numpy)

DIR holds what the test wrote: scenario.json (channels, sample rate, the settings of each block),
table0.f32 and table1.f32 (the two oscillators' 8193-sample wave tables) and input.f32 (the input,
channel after channel, float32 little-endian). Writes expected.f32 in the same layout: the output
of every block, computed straight from the stated formulas in double precision per sample with
only the stored sample in single precision.
"""
import json
import sys

import numpy as np

f32 = np.float32
GUARD = 1.0000000036274937e-15  # float32(1e-15) widened to double


def value_at(table, phase):
    """The table read: index by truncation modulo 8192, fraction in single precision."""
    t = phase * 8192.0
    i = int(t)
    f = f32(t - i)
    j = i % 8192
    return float((f32(1.0) - f) * table[j] + f * table[j + 1])


def wrap(phase):
    return phase - float(int(phase))


def main():
    folder = sys.argv[1]
    with open(folder + "/scenario.json") as fh:
        scenario = json.load(fh)
    channels = scenario["channels"]
    rate = scenario["rate"]
    tables = [np.fromfile(folder + "/table%d.f32" % k, dtype="<f4") for k in (0, 1)]
    data = np.fromfile(folder + "/input.f32", dtype="<f4").reshape(channels, -1).copy()

    phase = [0.0, 0.0]
    increment = [0.0, 0.0]
    previous = list(scenario["prepared_depth"])
    position = 0

    def ramp(k, depth, n):
        if abs(depth - previous[k]) < 1e-50:
            return depth, 0.0
        start = previous[k]
        previous[k] = depth
        return start, ((depth - start) / n if n > 0 else 0.0)

    for block in scenario["blocks"]:
        n = block["count"]
        increment = [10.0 ** block["frequency"][k] / rate for k in (0, 1)]
        if block.get("skip", False):
            phase = [wrap(n * increment[k] + phase[k]) for k in (0, 1)]
            continue
        out = data[:, position:position + max(n, 0)]
        on = block["enable"]
        depth = block["depth"]
        offset = block["phase"]
        if on[0] and on[1] and block["modulate"]:
            s1, d1 = ramp(0, depth[0], n)
            s2, d2 = ramp(1, depth[1], n)
            m = (s1 + s2) / 2
            step = (d1 + d2) / 2
            for i in range(n):
                p1, p2 = phase
                phase = [phase[0] + increment[0], phase[1] + increment[1]]
                for c in range(channels):
                    x = float(out[c, i]) + GUARD
                    g = value_at(tables[1], p2) + value_at(tables[0], p1)
                    out[c, i] = f32(x * g * m + (1 - m) * x)
                    p1 += offset[0]
                    p2 += offset[1]
                m += step
            phase = [wrap(phase[0]), wrap(phase[1])]
        else:
            for k in (0, 1):
                if not on[k]:
                    continue
                d, step = ramp(k, depth[k], n)
                for i in range(n):
                    p = phase[k]
                    phase[k] = p + increment[k]
                    for c in range(channels):
                        x = float(out[c, i]) + GUARD
                        g = value_at(tables[k], p)
                        out[c, i] = f32((1 - d) * x + x * (g * d))
                        p += offset[k]
                    d += step
                phase[k] = wrap(phase[k])
        position += max(n, 0)
    data.astype("<f4").tofile(folder + "/expected.f32")


if __name__ == "__main__":
    main()
