#!/usr/bin/env python3
"""Every speed and memory goal of cairnmill-build in one run, each row a ratio against a
reference measured in the same run: medians of A/B pairs (the two run back to back, in
alternating order) with the spread of the pairs' ratios. Exits 1 when a goal is missed.

Usage: bench/goals.py [--pairs N] [--build-dir DIR] [--skip-old]
  --pairs N      A/B pairs per row (default 15)
  --build-dir    where cairnmill-build was built (default: build, a release build)
  --skip-old     leave out the rows against the build of commit cdc6f55 (which this
                 script otherwise builds from git in a temporary folder)

Needs Debian's freedoom, freedm, deutex, valgrind and time. Files are made under $TMPDIR
(default /var/tmp, a real disk, so the flushes cost what they cost for a user) and
removed at the end; the large ones are sparse. The screens' rows come from their own
scripts (bench/terminal_bytes.sh, bench/dialog_bench.sh), run at the end when present.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

IWAD1 = "/usr/share/games/doom/freedoom1.wad"
IWAD2 = "/usr/share/games/doom/freedoom2.wad"
FREEDM = "/usr/share/games/doom/freedm.wad"
OLD_COMMIT = "cdc6f55"
MIB = 1024 * 1024


def run(command, cwd=None):
    """Runs a command; returns (wall s, cpu s, peak KiB) from the kernel's own account."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"goals: {' '.join(command)} failed ({status})")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def peak(command, cwd=None):
    """The peak resident memory of a command in KiB, as GNU time reports it."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def pairs(a, b, count, before=None):
    """Ratios a/b of wall and cpu over `count` pairs, the order alternating."""
    walls, cpus = [], []
    for i in range(count):
        if before:
            before()
        first, second = (a, b) if i % 2 == 0 else (b, a)
        x = run(first)
        if before:
            before()
        y = run(second)
        ra, rb = (x, y) if i % 2 == 0 else (y, x)
        walls.append(ra[0] / rb[0])
        cpus.append(ra[1] / rb[1] if rb[1] > 0 else float("inf"))
    return walls, cpus


rows = []


def row(figure, ratios, reference, goal):
    median = statistics.median(ratios)
    spread = f"{min(ratios):.2f}-{max(ratios):.2f}" if len(ratios) > 1 else ""
    met = median <= goal
    rows.append((figure, f"{median:.2f}x", spread, reference, f"<= {goal}x", met))


def absolute(figure, value, unit, reference, goal):
    rows.append((figure, f"{value:,.2f} {unit}", "", reference, f"<= {goal:,} {unit}",
                 value <= goal))


def info(figure, text, reference):
    rows.append((figure, text, "", reference, "", True))


def instructions(command, cwd):
    out = os.path.join(cwd, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] +
                            command, cwd=cwd, capture_output=True, text=True)
    os.remove(out)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[1].strip().replace(",", ""))
    raise SystemExit("goals: callgrind gave no count:\n" + result.stderr)


def write_wad(path, lumps, magic=b"PWAD"):
    """lumps: (name, bytes); returns nothing."""
    with open(path, "wb") as f:
        f.write(magic + struct.pack("<ii", len(lumps), 0))
        entries = []
        for name, data in lumps:
            entries.append((f.tell(), len(data), name))
            f.write(data)
        directory = f.tell()
        for offset, size, name in entries:
            f.write(struct.pack("<ii8s", offset, size, name.encode()))
        f.seek(8)
        f.write(struct.pack("<i", directory))


def shuffled_slots(iwad):
    maps = [f"E{e}M{m}" for e in (1, 2, 3) for m in range(1, 10)]
    taken = maps[7:] + maps[:7]
    taken = taken[::2] + taken[1::2]
    return [f"{target}={iwad}:{source}" for target, source in zip(maps, taken)]


def build_old(work, source_dir):
    """cairnmill-build at OLD_COMMIT, built from git in a temporary folder."""
    tree = os.path.join(work, "old-src")
    os.makedirs(tree)
    archive = subprocess.run(["git", "-C", source_dir, "archive", OLD_COMMIT],
                             capture_output=True, check=True).stdout
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    build = os.path.join(work, "old-build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCAIRNMILL_TESTS=OFF",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", build, "-j4", "--target", "cairnmill-build"],
                   check=True, capture_output=True)
    return os.path.join(build, "cairnmill-build")


def deutex_levels(work, iwad):
    """DeuTex's -build of freedoom1's 27 levels from their extracted files. DeuTex finds
    its IWAD as doom.wad and lowers the case of the paths it is given: they are relative."""
    deutex = shutil.which("deutex") or "/usr/games/deutex"
    folder = os.path.join(work, "deutex")
    os.makedirs(os.path.join(folder, "iwad"))
    os.makedirs(os.path.join(folder, "extract"))
    os.symlink(iwad, os.path.join(folder, "iwad", "doom.wad"))
    subprocess.run([deutex, "-doom", "iwad", "-dir", "extract", "-levels", "-xtract", iwad],
                   cwd=folder, check=True, capture_output=True)
    extract = os.path.join(folder, "extract")
    with open(os.path.join(extract, "wadinfo.txt"), "w") as f:
        f.write("[levels]\n" + "".join(f"E{e}M{m}\n" for e in (1, 2, 3) for m in range(1, 10)))
    return [deutex, "-doom", "../iwad", "-build", "wadinfo.txt", "../levels.wad"], extract


def many_lumps_source(path):
    """One UDMF level of 65,535 lumps, each of 16 bytes, back to back as editors write."""
    level = 65_535
    data = 16 * (level - 2)
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", level, 12 + data))
        f.write(b"thing{type=1;}\n\0" + bytes(data - 16))
        f.write(struct.pack("<ii8s", 0, 0, b"MAP01") + struct.pack("<ii8s", 12, 16, b"TEXTMAP"))
        f.write(b"".join(struct.pack("<ii8s", 12 + 16 * i, 16, b"ZNODES")
                         for i in range(1, level - 2)))
        f.write(struct.pack("<ii8s", 0, 0, b"ENDMAP"))


def huge_textmap_source(path, size):
    """A level whose TEXTMAP is `size` bytes: a few blocks, then zero bytes (blanks to a
    UDMF reader), the file sparse."""
    text = b'namespace = "doom";\nthing { type = 16; }\nlinedef { special = 11; }\n'
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", 3, 12 + size))
        f.write(text)
        f.truncate(12 + size)
        f.seek(12 + size)
        f.write(struct.pack("<ii8s", 0, 0, b"MAP01") + struct.pack("<ii8s", 12, size, b"TEXTMAP") +
                struct.pack("<ii8s", 0, 0, b"ENDMAP"))


def huge_directory_source(path):
    count = 134217727
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", count, 12))
        f.truncate(12 + 16 * count)
        f.seek(12 + 16 * (count - 2))
        f.write(struct.pack("<ii8s", 0, 0, b"E1M1") + struct.pack("<ii8s", 12, 16, b"THINGS"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--skip-old", action="store_true")
    args = parser.parse_args()
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tool = os.path.abspath(os.path.join(args.build_dir, "cairnmill-build"))
    for need in (tool, IWAD1, IWAD2, FREEDM):
        if not os.path.exists(need):
            raise SystemExit(f"goals: {need} not found (build first; Debian's freedoom, freedm)")
    work = tempfile.mkdtemp(prefix="cairnmill-goals-", dir=os.environ.get("TMPDIR", "/var/tmp"))
    try:
        measure(args, source_dir, tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    screens = 0
    for script in ("terminal_bytes.sh", "dialog_bench.sh"):
        path = os.path.join(source_dir, "bench", script)
        if os.path.exists(path):
            print(f"\n== bench/{script}", flush=True)
            screens |= subprocess.run(["bash", path, args.build_dir]).returncode
    return 1 if screens or not all(r[5] for r in rows) else 0


def measure(args, source_dir, tool, work):
    out = lambda name: os.path.join(work, name)  # noqa: E731
    # The build reads a copy of the IWAD written here as dd's input is, so that both read
    # what the page cache holds alike: a file installed long ago may be held in small
    # pages, which makes every read of it dearer (the row after shows by how much).
    with open(IWAD1, "rb") as f, open(out("freedoom1.wad"), "wb") as copy:
        copy.write(f.read())
    iwad1 = out("freedoom1.wad")
    slots = shuffled_slots(iwad1)
    build = [tool, "-o", out("levels.wad")] + slots
    run(build)
    size = os.path.getsize(out("levels.wad"))
    with open(IWAD1, "rb") as f, open(out("input"), "wb") as copy:
        copy.write(f.read(size))
    dd = ["dd", f"if={out('input')}", f"of={out('dd.wad')}", "bs=1M", "conv=fsync",
          "status=none"]
    walls, cpus = pairs(build, dd, args.pairs)
    row("27 shuffled freedoom1 levels, cpu", cpus, "dd bs=1M conv=fsync", 1.2)
    row("same, wall", walls, "dd bs=1M conv=fsync", 1.1)
    installed = [tool, "-o", out("levels.wad")] + shuffled_slots(IWAD1)
    _, cpus = pairs(installed, dd, args.pairs)
    info("same, cpu, from the installed IWAD", f"{statistics.median(cpus):.2f}x "
         f"({min(cpus):.2f}-{max(cpus):.2f})", "dd bs=1M conv=fsync")

    if not args.skip_old:
        old = build_old(work, source_dir)
        old_build = [old, "-o", out("old.wad")] + slots
        run(old_build)
        with open(out("old.wad"), "rb") as a, open(out("levels.wad"), "rb") as b:
            same = a.read() == b.read()
        _, cpus = pairs(build, old_build, args.pairs)
        row("same, cpu" + ("" if same else " (NOT the same bytes)"), cpus,
            f"the build of {OLD_COMMIT}", 1.0)
        rows[-1] = rows[-1][:5] + (rows[-1][5] and same,)
        old_count = instructions(old_build, work)
        info(f"instructions of the build of {OLD_COMMIT}", f"{old_count / 1e6:.2f} M", "")
    count = instructions(build, work)
    absolute("instructions of the build (callgrind)", count / 1e6, "M",
             "2.35 M at cdc6f55", 3)

    deutex, extract = deutex_levels(work, IWAD1)
    run(deutex, cwd=extract)
    plain27 = [tool, "-o", out("plain27.wad")] + [
        f"E{e}M{m}={iwad1}" for e in (1, 2, 3) for m in range(1, 10)]
    walls, cpus, copies = [], [], []
    deutex_out = os.path.join(work, "deutex", "levels.wad")
    for i in range(args.pairs):
        first = run(plain27) if i % 2 == 0 else None
        if os.path.exists(deutex_out):
            os.remove(deutex_out)
        d = run(deutex, cwd=extract)
        c = first or run(plain27)
        cpus.append(c[1] / d[1] if d[1] > 0 else float("inf"))
        copies.append(run(dd)[1] / d[1] if d[1] > 0 else float("inf"))
    row("vs DeuTex -build of the same levels, cpu", cpus, "DeuTex 5.2.2", 0.5)
    # DeuTex leaves its output to the kernel to write out; the durable copy of the same
    # bytes, beside it, is the floor of any build that flushes its output to disk.
    info("same, dd conv=fsync of the bytes, cpu", f"{statistics.median(copies):.2f}x "
         f"({min(copies):.2f}-{max(copies):.2f})", "DeuTex 5.2.2")

    dm = [f"MAP0{n}={FREEDM}" for n in range(1, 9)]
    with_res = [tool, "--with-resources", "--iwad", IWAD2, "-o", out("res.wad")] + dm
    plain = [tool, "-o", out("plain.wad")] + dm
    run(with_res)
    _, cpus = pairs(with_res, plain, args.pairs)
    row("--with-resources, 8 freedm levels, cpu", cpus, "the plain build", 1.3)

    # Into 27 slots: 1.77 million lumps copied.
    many_lumps_source(out("many.wad"))
    many = [tool, "-o", out("many-out.wad")] + [
        f"MAP{n:02}={out('many.wad')}:MAP01" for n in range(1, 28)]
    run(many)
    with open(out("many-out.wad"), "rb") as f, open(out("many-input"), "wb") as copy:
        copy.write(f.read())
    many_dd = ["dd", f"if={out('many-input')}", f"of={out('many-dd.wad')}", "bs=1M",
               "conv=fsync", "status=none"]
    walls, _ = pairs(many, many_dd, max(5, args.pairs // 3))
    row("one level of 65,535 lumps (1.77 M entries), wall", walls, "dd conv=fsync", 2.0)

    textmap_size = 1900 * 1000 * 1000
    huge_textmap_source(out("textmap.wad"), textmap_size)
    textmap_peak = peak([tool, "-o", out("textmap-out.wad"), f"MAP01={out('textmap.wad')}"])
    os.remove(out("textmap-out.wad"))
    dd_peak = peak(["dd", f"if={out('textmap.wad')}", f"of={out('textmap-dd')}", "bs=1M",
                    "conv=fsync", "status=none"])
    os.remove(out("textmap-dd"))
    absolute("a 1.9 GB UDMF TEXTMAP, one slot, peak memory", textmap_peak / 1024, "MiB",
             f"dd: {dd_peak / 1024:.1f} MiB", 64)
    os.remove(out("textmap.wad"))

    huge_directory_source(out("huge.wad"))
    huge_build = [tool, "-o", out("huge-out.wad"), f"E1M1={out('huge.wad')}"]
    run(["cat", out("huge.wad")])
    listing = [tool, "--list", out("huge.wad")]
    walls, _ = pairs(listing, huge_build, 3)
    list_peak = peak(listing)
    write_wad(out("game.wad"), [("E1M1", b"")], b"IWAD")
    check = subprocess.run([tool, "--check", "--iwad", out("game.wad"), out("huge.wad")],
                           capture_output=True)
    build_peak = peak(huge_build)
    absolute("--list of a 2 GiB sparse file (134 M entries), peak", list_peak / 1024, "MiB",
             f"the build: {build_peak / 1024:.1f} MiB", 64)
    row("same, --list wall", walls, "the build of one slot", 1.5)
    info("same, --check", "refused: " + check.stderr.decode().strip().split(": ", 2)[-1],
         "exit status %d" % check.returncode)
    os.remove(out("huge.wad"))

    starts = []
    for i in range(args.pairs * 4):
        a = run([tool, "--version"])
        b = run(["dd", "--version"])
        starts.append(a[0] / b[0])
    info("start-up, --version, wall", f"{statistics.median(starts):.2f}x "
         f"({min(starts):.2f}-{max(starts):.2f})", "dd --version")
    print_table()


def print_table():
    print(f"{'figure':<55} {'now':>12} {'spread':>11}  {'reference':<30} {'goal':>10}")
    for figure, now, spread, reference, goal, met in rows:
        mark = "" if met else "  MISSED"
        print(f"{figure:<55} {now:>12} {spread:>11}  {reference:<30} {goal:>10}{mark}")


if __name__ == "__main__":
    sys.exit(main())
