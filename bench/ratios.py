#!/usr/bin/env python3
"""The README's benchmark table from the benchmarks' JSON and the instruction counts.

Usage: ratios.py FOLDER   (FOLDER holds <name>.json of each benchmark program and instr.txt,
lines of "scenario instructions-per-run")
"""
import json
import os
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(folder):
    """Median CPU seconds of every benchmark, by its run name."""
    times = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name)) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            times[b["run_name"]] = b["cpu_time"] * UNIT[b["time_unit"]]
    return times


def instructions(folder):
    counts = {}
    path = os.path.join(folder, "instr.txt")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                name, value = line.split()
                counts[name] = int(value)
    return counts


def show_time(s):
    if s >= 1e-3:
        return f"{s * 1e3:.2f} ms"
    if s >= 1e-6:
        return f"{s * 1e6:.1f} µs"
    return f"{s * 1e9:.0f} ns"


def main():
    folder = sys.argv[1]
    t = load(folder)
    ir = instructions(folder)

    def per_frame(trace):
        long_run = t[f"BM_Runner/frames:218/trace:{trace}"]
        short_run = t[f"BM_Runner/frames:1/trace:{trace}"]
        return (long_run - short_run) / 217

    t["runner frame, no trace"] = per_frame(0)
    t["runner frame, trace"] = per_frame(1)
    rows = [
        ("one frame, pools idle", "BM_WholeFrame", "copy of 128000 bytes", "BM_Memcpy128000",
         "frame"),
        ("one frame, every pool full", "BM_WholeFrameFullPools", "copy of 128000 bytes",
         "BM_Memcpy128000", "frame-full"),
        ("the frame's composition (window cut, page shown)", "BM_FrameComposition",
         "copy of 128000 bytes", "BM_Memcpy128000", None),
        ("start-up, Enter to the first frame", "BM_StartUp", "copy of the world's 519800 bytes",
         "BM_CopyWorldBytes", "startup"),
        ("the world's rendering and stars", "BM_RenderWorldAndStars",
         "copy of the world's 519800 bytes", "BM_CopyWorldBytes", "world-render"),
        ("one aircraft sprite drawn (20×24)", "BM_ShowImageRLE", "copy of its 480 bytes",
         "BM_CopySpriteBytes", "sprite"),
        ("converting a painted world (2599×200, hills)", "BM_Convert/0",
         "decoding its bitmap alone", "BM_Decode/0", None),
        ("converting a painted world (sky only)", "BM_Convert/1", "decoding its bitmap alone",
         "BM_Decode/1", None),
        ("a runner frame with its trace line", "runner frame, trace", "a runner frame without",
         "runner frame, no trace", "trace-line"),
        ("the trace line's two digests alone", "BM_TraceDigests", "a runner frame without",
         "runner frame, no trace", None),
    ]
    print("| work | time | against | its time | ratio | instructions |")
    print("|---|---:|---|---:|---:|---:|")
    for what, name, floor, floor_name, scenario in rows:
        if name not in t or floor_name not in t:
            print(f"| {what} | missing | {floor} | | | |")
            continue
        count = f"{ir[scenario]:,}" if scenario and scenario in ir else ""
        print(f"| {what} | {show_time(t[name])} | {floor} | {show_time(t[floor_name])} | "
              f"{t[name] / t[floor_name]:.2f} | {count} |")
    print()
    print(f"The runner plays {1 / t['runner frame, no trace']:,.0f} frames a second without a "
          f"trace and {1 / t['runner frame, trace']:,.0f} with one.")


if __name__ == "__main__":
    main()
