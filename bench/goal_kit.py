"""What every row of bench/goals.py measures with: processes timed by the kernel's own
account, A/B pairs run back to back in alternating order, the table the rows join, and the
fixtures more than one row builds. A row file (bench/goal_rows/NN_topic.py) defines
`measure(bench)` and calls `bench.row`, `bench.absolute` or `bench.info`.
"""
import os
import resource
import shutil
import statistics
import struct
import subprocess
import time

IWAD1 = "/usr/share/games/doom/freedoom1.wad"
IWAD2 = "/usr/share/games/doom/freedoom2.wad"
FREEDM = "/usr/share/games/doom/freedm.wad"
MIB = 1024 * 1024


class Timed:
    """What one run cost: wall and cpu seconds, peak resident KiB."""

    def __init__(self, wall, cpu, peak_kib):
        self.wall, self.cpu, self.peak = wall, cpu, peak_kib


def _nothing():
    pass


def run(command, cwd=None, removing=None, flushing=None):
    """Runs a command and returns what it cost (Timed). The child is always forked the same
    way (a step between fork and exec), so commands compared in one row start alike.
    `removing`: a path the child removes before it execs, so that the cost of removing an
    earlier output is inside the timed process, as it is for a tool that replaces its
    output. `flushing`: paths (a file, its folder) handed to the disk once the command ends,
    their cost added, for a tool that leaves the flush to the kernel."""
    def prepare():
        if removing:
            try:
                os.remove(removing)
            except FileNotFoundError:
                pass
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL,
                               preexec_fn=prepare if removing else _nothing)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"goals: {' '.join(command)} failed ({status})")
    cpu = usage.ru_utime + usage.ru_stime
    if flushing:
        before = resource.getrusage(resource.RUSAGE_SELF)
        for path in flushing:
            descriptor = os.open(os.path.join(cwd or "", path), os.O_RDONLY)
            os.fsync(descriptor)
            os.close(descriptor)
        after = resource.getrusage(resource.RUSAGE_SELF)
        cpu += (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return Timed(time.perf_counter() - start, cpu, usage.ru_maxrss)


def peak(command, cwd=None):
    """The peak resident memory of a command in KiB, as GNU time reports it."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def instructions(command, cwd):
    """Instructions a command runs, counted by callgrind."""
    out = os.path.join(cwd, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] +
                            command, cwd=cwd, capture_output=True, text=True)
    os.remove(out)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[1].strip().replace(",", ""))
    raise SystemExit("goals: callgrind gave no count:\n" + result.stderr)


def _ratio(a, b):
    return a / b if b > 0 else float("inf")


class Pairs:
    """Ratios a/b of `count` pairs, each pair run back to back, the order alternating."""

    def __init__(self, a, b, count):
        self.walls, self.cpus = [], []
        for i in range(count):
            x, y = (a(), b()) if i % 2 == 0 else reversed((b(), a()))
            self.walls.append(_ratio(x.wall, y.wall))
            self.cpus.append(_ratio(x.cpu, y.cpu))


class Bench:
    """The run's state: the tools, the work folder, the pair count and the table."""

    def __init__(self, args, source_dir, work):
        self.args = args
        self.pair_count = args.pairs
        self.source_dir = source_dir
        self.work = work
        build = os.path.abspath(args.build_dir)
        self.tool = os.path.join(build, "cairnmill-build")
        self.interactive = os.path.join(build, "cairnmill")
        self.deutex = shutil.which("deutex") or "/usr/games/deutex"
        self.rows = []
        self._copies = {}

    def path(self, name):
        return os.path.join(self.work, name)

    def copy_of(self, source):
        """A copy of a file written in this run, so that a tool reads it from what the page
        cache holds as it holds dd's input: a file installed long ago may be held in small
        pages, which makes every read of it dearer."""
        if source not in self._copies:
            copy = self.path(os.path.basename(source))
            shutil.copyfile(source, copy)
            self._copies[source] = copy
        return self._copies[source]

    def pairs(self, a, b, count=None):
        """Pairs of two commands (lists) or two callables returning Timed."""
        as_call = lambda c: c if callable(c) else (lambda: run(c))  # noqa: E731
        return Pairs(as_call(a), as_call(b), count or self.pair_count)

    def dd_of(self, output, name):
        """dd bs=1M conv=fsync of a copy of `output`'s bytes: the floor of a build that
        writes those bytes and flushes them."""
        source = self.path(name + ".input")
        shutil.copyfile(output, source)
        return ["dd", f"if={source}", f"of={self.path(name + '.dd')}", "bs=1M", "conv=fsync",
                "status=none"]

    # The table. `ratios`: the pairs' ratios of the figure to its reference.
    def row(self, figure, ratios, reference, goal, also_met=True):
        median = statistics.median(ratios)
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}" if len(ratios) > 1 else ""
        self._add(figure, f"{median:.2f}x", spread, reference, f"<= {goal}x",
                  median <= goal and also_met)

    def beside(self, figure, ratios, reference):
        """A ratio shown beside the goals, with no goal of its own."""
        median = statistics.median(ratios)
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}" if len(ratios) > 1 else ""
        self._add(figure, f"{median:.2f}x", spread, reference, "", True)

    def absolute(self, figure, value, unit, reference, goal):
        self._add(figure, f"{value:,.2f} {unit}", "", reference, f"<= {goal:,} {unit}",
                  value <= goal)

    def info(self, figure, text, reference):
        self._add(figure, text, "", reference, "", True)

    def _add(self, figure, now, spread, reference, goal, met):
        self.rows.append((figure, now, spread, reference, goal, met))
        print(format_row(self.rows[-1]), flush=True)

    def all_met(self):
        return all(r[5] for r in self.rows)


HEADING = f"{'figure':<62} {'now':>12} {'spread':>11}  {'reference':<34} {'goal':>10}"


def format_row(r):
    figure, now, spread, reference, goal, met = r
    mark = "" if met else "  MISSED"
    return f"{figure:<62} {now:>12} {spread:>11}  {reference:<34} {goal:>10}{mark}"


def write_wad(path, lumps, magic=b"PWAD"):
    """lumps: (name, bytes)."""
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


def doom_slots():
    return [f"E{e}M{m}" for e in (1, 2, 3) for m in range(1, 10)]


def shuffled_slots(iwad):
    maps = doom_slots()
    taken = maps[7:] + maps[:7]
    taken = taken[::2] + taken[1::2]
    return [f"{target}={iwad}:{source}" for target, source in zip(maps, taken)]


def udmf_text():
    """UDMF text as an editor writes it, with comments, blank lines and the usual keys: the
    head (a namespace) and a chunk of vertices, linedefs, sidedefs, a sector and things, to
    be repeated. Every linedef names vertices and sides of the first chunk."""
    head = b'// Written by a map editor\nnamespace = "doom";\n\n'
    block = []
    for i in range(64):
        x, y = (i % 8) * 64, (i // 8) * 64
        block.append(f"vertex // {i}\n{{\nx = {x}.000;\ny = {y}.000;\n}}\n\n")
    for i in range(63):
        block.append(f"linedef // {i}\n{{\nv1 = {i};\nv2 = {i + 1};\nsidefront = {i};\n"
                     f"blocking = true;\n{'special = 11;' if i == 62 else ''}\n}}\n\n")
        block.append(f"sidedef // {i}\n{{\nsector = 0;\ntexturemiddle = \"STARTAN3\";\n}}\n\n")
    block.append('sector // 0\n{\nheightfloor = 0;\nheightceiling = 128;\n'
                 'texturefloor = "FLOOR4_8";\ntextureceiling = "CEIL3_5";\n'
                 'lightlevel = 160;\n}\n\n')
    for i in range(16):
        block.append(f"thing // {i}\n{{\nx = {32 + i * 16}.000;\ny = 32.000;\nangle = 90;\n"
                     f"type = {(1, 2001, 3004, 2011)[i % 4]};\nskill1 = true;\nskill2 = true;\n"
                     f"skill3 = true;\nskill4 = true;\nskill5 = true;\nsingle = true;\n}}\n\n")
    chunk = "".join(block).encode()
    return head, chunk


def udmf_level_source(path, size, after=()):
    """A PWAD of one UDMF level whose TEXTMAP is real UDMF text of about `size` bytes
    (written in chunks, the whole never held), then ENDMAP, then the lumps `after`
    ((name, bytes)). Returns the TEXTMAP's size."""
    head, chunk = udmf_text()
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", 3 + len(after), 0))
        f.write(head)
        written = len(head)
        big = chunk * max(1, (4 * MIB) // len(chunk))
        while written + len(big) <= size:
            f.write(big)
            written += len(big)
        while written + len(chunk) <= size or written == len(head):
            f.write(chunk)
            written += len(chunk)
        entries = []
        for name, data in after:
            entries.append(struct.pack("<ii8s", f.tell(), len(data), name.encode()))
            f.write(data)
        directory = f.tell()
        f.write(struct.pack("<ii8s", 12, 0, b"MAP01") +
                struct.pack("<ii8s", 12, written, b"TEXTMAP") +
                struct.pack("<ii8s", 12 + written, 0, b"ENDMAP") + b"".join(entries))
        f.seek(8)
        f.write(struct.pack("<i", directory))
    return written
