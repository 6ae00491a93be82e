#!/usr/bin/env python3
"""Every speed and memory goal of Cairnmill in one run, each row a ratio against a
reference measured in the same run: medians of A/B pairs (the two run back to back, in
alternating order) with the spread of the pairs' ratios, or a peak beside its reference.
Exits 1 when a goal is missed.

Usage: bench/goals.py [--pairs N] [--build-dir DIR] [--skip-old] [--only WORD] [--list]
  --pairs N      A/B pairs per row (default 15)
  --build-dir    where cairnmill and cairnmill-build were built (default: build, a release
                 build)
  --skip-old     leave out the rows against the build of commit cdc6f55 (which this
                 script otherwise builds from git in a temporary folder)
  --only WORD    run only the row files whose names hold WORD (repeatable)
  --list         name the row files and stop

The rows live in bench/goal_rows/, one file a road, run in name order; each defines
`measure(bench)` with the helpers of bench/goal_kit.py. A new goal is a new row there.
Needs Debian's freedoom, freedm, deutex, valgrind and time. Files are made under $TMPDIR
(default /var/tmp, a real disk, so the flushes cost what they cost for a user) and
removed at the end; the large ones are sparse. The screens' rows come from their own
scripts (bench/terminal_bytes.sh, bench/dialog_bench.sh), run at the end when present.
"""
import argparse
import os
import runpy
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import goal_kit  # noqa: E402

SCREEN_SCRIPTS = ("terminal_bytes.sh", "dialog_bench.sh")


def row_files(bench_dir):
    folder = os.path.join(bench_dir, "goal_rows")
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.endswith(".py") and not name.startswith("_"))


def measure_of(path):
    """The row file's measure(bench)."""
    return runpy.run_path(path)["measure"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--skip-old", action="store_true")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    bench_dir = os.path.dirname(os.path.abspath(__file__))
    files = [f for f in row_files(bench_dir)
             if not args.only or any(word in os.path.basename(f) for word in args.only)]
    if args.list:
        print("\n".join(os.path.relpath(f, bench_dir) for f in files))
        return 0
    build = os.path.abspath(args.build_dir)
    for need in (os.path.join(build, "cairnmill-build"), os.path.join(build, "cairnmill"),
                 goal_kit.IWAD1, goal_kit.IWAD2, goal_kit.FREEDM):
        if not os.path.exists(need):
            raise SystemExit(f"goals: {need} not found (build first; Debian's freedoom, freedm)")
    work = tempfile.mkdtemp(prefix="cairnmill-goals-", dir=os.environ.get("TMPDIR", "/var/tmp"))
    bench = goal_kit.Bench(args, os.path.dirname(bench_dir), work)
    print(goal_kit.HEADING, flush=True)
    try:
        for path in files:
            folder = os.path.join(work, os.path.basename(path)[:-3])
            os.makedirs(folder)
            bench.work = folder
            measure_of(path)(bench)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("\nall rows:\n" + goal_kit.HEADING)
    for r in bench.rows:
        print(goal_kit.format_row(r))
    screens = 0
    if not args.only:
        for script in SCREEN_SCRIPTS:
            path = os.path.join(bench_dir, script)
            if os.path.exists(path):
                print(f"\n== bench/{script}", flush=True)
                screens |= subprocess.run(["bash", path, args.build_dir]).returncode
    return 1 if screens or not bench.all_met() else 0


if __name__ == "__main__":
    sys.exit(main())
