#!/usr/bin/env python3
"""Runs every benchmark executable (*_bench) of a folder and prints our cases against their peers.

Usage: bench-ratios.py BENCH_DIR [--repetitions N] [--min-time SECONDS] [--brief] [--only NAME,...]

--brief runs every benchmark once for a moment: a check that each one still runs, not a measurement
(with QD_BENCH_BRIEF set, so that a case may skip costly preparation that only its figures need).
--only runs the named executables alone (NXML_bench,NZLib_bench): one table in one run.
The repetitions of an executable's cases run in random order, interleaved.

Naming convention (every *_bench.cpp follows it; nothing here needs to change for a new file):

    BM_<Case>_<Side>[/<arguments>]

  <Case>       what is measured, in CamelCase without underscores (Magnitude, ParseDouble, Fft).
  <Side>       "Ours" for our code, or "Ours<Variant>" when our code runs in several variants
               (OursAvx, OursHolder: a code path, a way of calling); any other word names a peer
               doing the same work on the same input (Std, Zlib, Pugixml, Loop, LibmvecAvx2, Fftw...).
  <arguments>  Google Benchmark's arguments (/4096, /threads:2/real_time): a peer pairs with our
               case only when they are equal.

  Each of our cases is divided by each peer of the same case and arguments: ours / peer.
  A peer that does less or other work than ours says so in its label (state.SetLabel); the label is
  printed beside it. A case whose processor lacks the code path calls
  state.SkipWithError("not run: <reason>") and prints "not run"; any other error fails the run.
  A case without a peer is printed with its time only.
"""
import concurrent.futures
import json
import math
import os
import re
import statistics
import subprocess
import sys

NAME = re.compile(r"BM_([A-Za-z0-9]+)_([A-Za-z0-9]+)(/.*)?")
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(executable, repetitions, min_time, brief):
    """Returns {benchmark name: (times in ns, label, error or None)} for the executable's runs."""
    command = [executable, "--benchmark_format=json", f"--benchmark_min_time={min_time}",
               f"--benchmark_repetitions={repetitions}"]
    if repetitions > 1:
        # Repetitions of all cases in random order: a busy spell of the machine falls on ours and
        # the peer alike instead of on whichever case ran during it.
        command.append("--benchmark_enable_random_interleaving=true")
    env = dict(os.environ, QD_BENCH_BRIEF="1") if brief else None
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit(f"{os.path.basename(executable)} failed with exit status {done.returncode}")
    # Interleaved repetitions come out in any order: the cases keep the order they were registered in.
    listed = subprocess.run([executable, "--benchmark_list_tests=true"], capture_output=True, text=True)
    order = {name: i for i, name in enumerate(listed.stdout.split())}
    results = sorted(json.loads(done.stdout)["benchmarks"],
                     key=lambda b: order.get(b.get("run_name", b["name"]), len(order)))
    runs = {}
    for b in results:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        times, label, error = runs.setdefault(name, ([], "", None))
        if b.get("error_occurred"):
            error = b.get("error_message", "error")
        else:
            times.append(b["real_time"] * TO_NS[b.get("time_unit", "ns")])
        runs[name] = (times, b.get("label", label), error)
    return runs


def show_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:8.3g} {unit}"
    return f"{ns:8.3g} ns"


def summary(times):
    """Median and spread (max - min over the median, in percent) of a case's repetitions."""
    median = statistics.median(times)
    spread = (max(times) - min(times)) / median * 100 if median > 0 else 0.0
    return median, spread


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("--"):
        raise SystemExit(__doc__)
    bench_dir = args[0]

    def option(name, default):
        return args[args.index(name) + 1] if name in args else default

    brief = "--brief" in args
    repetitions = int(option("--repetitions", "1" if brief else "5"))
    min_time = option("--min-time", "0" if brief else "0.05")

    executables = sorted(f for f in os.listdir(bench_dir)
                         if f.endswith("_bench") and os.access(os.path.join(bench_dir, f), os.X_OK))
    if "--only" in args:
        wanted = [name for name in option("--only", "").split(",") if name]
        missing = [name for name in wanted if name not in executables]
        if missing or not wanted:
            raise SystemExit(f"not in {bench_dir}: {', '.join(missing) or 'no name given'}")
        executables = wanted
    if not executables:
        raise SystemExit(f"no *_bench executable in {bench_dir}")

    failures = []
    if brief:
        print("Brief run: each case once, to check that it runs; the figures mean nothing.")
    print(f"Times: median of {repetitions} repetition(s) of at least {min_time} s each, "
          "± spread (max - min over the median).")
    print("Ratio: our time / the peer's time on the same work; below 1 means ours is faster.")
    # A brief run measures nothing: its executables run side by side, one per processor.
    workers = len(os.sched_getaffinity(0)) if brief else 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, workers)) as pool:
        all_runs = pool.map(lambda e: run(os.path.join(bench_dir, e), repetitions, min_time, brief), executables)
    for executable, runs in zip(executables, all_runs):
        # case -> arguments -> {"ours": {variant: run}, "peers": {peer: run}}
        cases = {}
        for name, r in runs.items():
            m = NAME.fullmatch(name)
            if not m:
                failures.append(f"{executable}: {name} does not follow BM_<Case>_<Side>[/<arguments>]")
                continue
            case, side, arguments = m.group(1), m.group(2), m.group(3) or ""
            group = cases.setdefault(case, {}).setdefault(arguments, {"ours": {}, "peers": {}})
            if side.startswith("Ours"):
                group["ours"][side[4:]] = r
            else:
                group["peers"][side] = r
        print(f"\n== {executable}")
        for case, by_arguments in cases.items():
            notes = {}
            for arguments, group in by_arguments.items():
                print(f"{case}{arguments}")
                medians = {}
                for peer, (times, label, error) in sorted(group["peers"].items()):
                    if label:
                        notes.setdefault(peer, label)
                    medians[peer] = show_peer(peer, times, error, failures, f"{executable}: {case}{arguments}")
                for variant, (times, label, error) in group["ours"].items():
                    title = "ours" + (f" {variant}" if variant else "")
                    if error is not None:
                        check_error(error, failures, f"{executable}: {case}_Ours{variant}{arguments}")
                        print(f"  {title:22} {'not run':>18}")
                        continue
                    median, spread = summary(times)
                    ratios = "  ".join(
                        f"{peer} {median / t:.2f}" if t else f"{peer} not run" for peer, t in medians.items())
                    print(f"  {title:22} {show_time(median)} ±{spread:3.0f}%   {ratios}")
            by_label = {}
            for peer, label in notes.items():
                by_label.setdefault(label, []).append(peer)
            for label, peers in by_label.items():
                print(f"  note: {', '.join(peers)}: {label}")
    if failures:
        print("\n".join(["", "FAILED:"] + failures))
        return 1
    return 0


def check_error(error, failures, where):
    if not error.startswith("not run"):
        failures.append(f"{where}: {error}")


def show_peer(peer, times, error, failures, where):
    if error is not None:
        check_error(error, failures, where)
        print(f"  {peer:22} {'not run':>18}")
        return None
    median, spread = summary(times)
    print(f"  {peer:22} {show_time(median)} ±{spread:3.0f}%")
    return median if median > 0 and not math.isnan(median) else None


if __name__ == "__main__":
    sys.exit(main())
