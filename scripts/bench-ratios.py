#!/usr/bin/env python3
"""Runs the benchmark executables and prints each of our cases against its reference as a ratio.

Usage: bench-ratios.py BENCH_DIR [--min-time SECONDS]

A ratio is our time divided by the reference's time on the same work: below 1 we are faster.
"""
import json
import os
import re
import subprocess
import sys

# (executable, our case, reference case): regular expressions over the benchmark names; the
# groups of the first must equal the groups of the second for two cases to pair.
PAIRS = [
    ("NString_bench", r"BM_(\w+)_NString/(\d+)", r"BM_(\w+)_u16string/(\d+)"),
    ("NNumberText_bench", r"(\w+)Ours(/\d+)?$", r"(\w+)Std(/\d+)?$"),
    ("NCodec_bench", r"BM_Codec(\w+)", r"BM_Reference(\w+)"),
    ("NLock_bench", r"BM_NLock/(.*)", r"BM_StdRecursiveMutex/(.*)"),
    ("NLock_bench", r"BM_NERWLock(Read|Write)/(.*)", r"BM_StdSharedMutex(Read|Write)/(.*)"),
    ("NXML_bench", r"BM_(\w+)_NXMLItem(\w*)", r"BM_(\w+)_pugixml(\w*)"),
    ("NXML_bench", r"BM_(Parse)_NXMLItem()", r"BM_(Parse)_expat()"),
    ("NZLib_bench", r"BM_(\w+)_NZLibStream", r"BM_(\w+)_zlib"),
    ("Vec_bench", r"BM_Magnitude/(\d)/(\d+)", r"BM_MagnitudeScalarLoop/-1()/(\d+)"),
    ("Vec_bench", r"BM_Phase/(\d)/(\d+)", r"BM_PhaseAtan2fLoop/-1()/(\d+)"),
    ("Vec_bench", r"BM_Fill/(\d)/(\d+)", r"BM_FillMemset/-1()/(\d+)"),
    ("Vec_bench", r"BM_Copy/(\d)/(\d+)", r"BM_CopyMemcpy/-1()/(\d+)"),
    ("VecFft_bench", r"BM_FftOurs/(\d)/(\d+)/repeats:\d+", r"BM_FftFftw/-1()/(\d+)/repeats:\d+"),
    ("VecFft_bench", r"BM_FftOurs/(\d)/(\d+)/repeats:\d+", r"BM_FftKiss/-1()/(\d+)/repeats:\d+"),
    ("VecMath_bench", r"BM_Math(\w+)/\d/(\d+)", r"BM_Sleef(\w+)/-1/(\d+)"),
    ("VecMath_bench", r"BM_Math(\w+)/\d/(\d+)", r"BM_Libmvec(\w+)/-1/(\d+)"),
]
PATHS = {"0": "generic", "1": "sse3", "2": "ssse3", "3": "sse41", "4": "avx"}
# Executables whose cases take a code-path number as their first argument.
PATH_BENCHES = {"Vec_bench", "VecFft_bench"}


def run(executable, min_time):
    out = subprocess.run([executable, "--benchmark_format=json", f"--benchmark_min_time={min_time}"],
                         check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"] if b.get("run_type") != "aggregate"}


def key(match, groups_to_drop=()):
    return tuple(g for i, g in enumerate(match.groups()) if i not in groups_to_drop)


def main():
    bench_dir = sys.argv[1]
    min_time = sys.argv[sys.argv.index("--min-time") + 1] if "--min-time" in sys.argv else "0.05"
    results = {}
    for name in sorted({p[0] for p in PAIRS}):
        path = os.path.join(bench_dir, name)
        if os.path.exists(path):
            results[name] = run(path, min_time)
    print(f"{'case':58} {'ours':>12} {'reference':>12} {'ratio':>7}")
    for executable, ours_re, ref_re in PAIRS:
        times = results.get(executable, {})
        refs = {}
        for name, t in times.items():
            m = re.fullmatch(ref_re, name)
            if m:
                refs[tuple(g for g in m.groups() if g)] = (name, t)
        for name, t in times.items():
            m = re.fullmatch(ours_re, name)
            if not m:
                continue
            groups = m.groups()
            # A code-path number in our case has no counterpart in the reference's name.
            ref_key = tuple(g for g in groups if g and not (executable in PATH_BENCHES and g in PATHS and g == groups[0]))
            if ref_key not in refs:
                continue
            ref_name, ref_t = refs[ref_key]
            label = f"{executable}: {name}"
            if executable in PATH_BENCHES:
                label += f" [{PATHS[groups[0]]}]"
            print(f"{label:58} {t:12.1f} {ref_t:12.1f} {t / ref_t:7.2f}   vs {ref_name}")


if __name__ == "__main__":
    main()
