"""Sources far larger than a Doom level: a level of 65,535 lumps, a level whose TEXTMAP is
256 MiB of real UDMF text (built), one of 100 MB (read for its resources, and rewritten
where a clash is renamed), a level whose THINGS is 1 GiB (listed, checked and built with
resources), and a 2 GiB sparse file of 134 M directory entries."""
import os
import struct
import subprocess

from goal_kit import IWAD2, MIB, peak, udmf_level_source, write_wad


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


def huge_directory_source(path):
    count = 134217727
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", count, 12))
        f.truncate(12 + 16 * count)
        f.seek(12 + 16 * (count - 2))
        f.write(struct.pack("<ii8s", 0, 0, b"E1M1") + struct.pack("<ii8s", 12, 16, b"THINGS"))


def huge_things_source(path):
    """One level whose THINGS is 1 GiB of zero bytes (a whole number of things), sparse."""
    size = 1073741820
    with open(path, "wb") as f:
        f.write(b"PWAD" + struct.pack("<ii", 2, 12 + size))
        f.truncate(12 + size)
        f.seek(12 + size)
        f.write(struct.pack("<ii8s", 12, 0, b"MAP01") + struct.pack("<ii8s", 12, size, b"THINGS"))


def checked_peak(command):
    """The peak resident memory of a command that must succeed, in MiB."""
    subprocess.run(command, check=True, capture_output=True)
    return peak(command) / 1024


def dd_peak(bench, source):
    target = bench.path("peak.dd")
    kib = peak(["dd", f"if={source}", f"of={target}", "bs=1M", "conv=fsync", "status=none"])
    os.remove(target)
    return kib


def many_lumps(bench):
    many = bench.path("many.wad")
    many_lumps_source(many)
    build = [bench.tool, "-o", bench.path("many-out.wad")] + [
        f"MAP{n:02}={many}:MAP01" for n in range(1, 28)]  # 1.77 million lumps copied
    subprocess.run(build, check=True, capture_output=True)
    dd = bench.dd_of(bench.path("many-out.wad"), "many")
    pairs = bench.pairs(build, dd, max(5, bench.pair_count // 3))
    bench.row("one level of 65,535 lumps (1.77 M entries), wall", pairs.walls, "dd conv=fsync",
              2.0)


def text_map(bench):
    source = bench.path("textmap.wad")
    size = udmf_level_source(source, 256 * MIB)
    build = [bench.tool, "-o", bench.path("textmap-out.wad"), f"MAP01={source}"]
    textmap_peak = peak(build)
    absolute_reference = f"dd: {dd_peak(bench, source) / 1024:.1f} MiB"
    bench.absolute(f"a {size / MIB:.0f} MiB UDMF TEXTMAP, one slot, peak memory",
                   textmap_peak / 1024, "MiB", absolute_reference, 64)
    dd = bench.dd_of(bench.path("textmap-out.wad"), "textmap")
    pairs = bench.pairs(build, dd, max(3, bench.pair_count // 5))
    bench.row("same, cpu", pairs.cpus, "dd bs=1M conv=fsync", 3)
    for name in ("textmap.wad", "textmap-out.wad", "textmap.input", "textmap.dd"):
        os.remove(bench.path(name))


def huge_things(bench):
    huge = bench.path("things.wad")
    huge_things_source(huge)
    game = bench.path("things-game.wad")
    write_wad(game, [("MAP01", b"")], b"IWAD")
    out = bench.path("things-out.wad")
    build_peak = checked_peak([bench.tool, "-o", out, f"MAP01={huge}"])
    reference = f"the build: {build_peak:.1f} MiB"
    for figure, command in (
            ("--list", [bench.tool, "--list", huge]),
            ("--check", [bench.tool, "--check", "--iwad", game, huge]),
            ("--with-resources", [bench.tool, "-o", out, "--with-resources", "--iwad", game,
                                  f"MAP01={huge}"])):
        bench.absolute(f"{figure} of a level whose THINGS is 1 GiB, peak", checked_peak(command),
                       "MiB", reference, 64)
    for path in (huge, game, out):
        os.remove(path)


def textmap_readers(bench):
    source = bench.path("readers.wad")
    size = udmf_level_source(source, 100_000_000)
    iwad = bench.copy_of(IWAD2)
    out = bench.path("readers-out.wad")
    build_peak = checked_peak([bench.tool, "-o", out, f"MAP01={source}"])
    reference = f"the build: {build_peak:.1f} MiB"
    for figure, options in (("--with-resources", ["--with-resources"]),
                            ("--strict", ["--strict"]),
                            ("--rename-clashes", ["--with-resources", "--rename-clashes"])):
        command = [bench.tool, "-o", out, "--iwad", iwad] + options + [f"MAP01={source}"]
        bench.absolute(f"{figure} on a {size / 1e6:.0f} MB TEXTMAP, nothing to rewrite, peak",
                       checked_peak(command), "MiB", reference, 64)
    # The source's own FLOOR4_8 differs from the game's: every sector of the level is
    # rewritten to the name the clash is renamed to, as the pack is written.
    renamed = bench.path("renamed.wad")
    udmf_level_source(renamed, 100_000_000,
                      [("F_START", b""), ("FLOOR4_8", bytes([7]) * 4096), ("F_END", b"")])
    rename = [bench.tool, "-o", out, "--iwad", iwad, "--with-resources", "--rename-clashes",
              f"MAP01={renamed}"]
    bench.absolute(f"--rename-clashes on a {size / 1e6:.0f} MB TEXTMAP, rewritten, peak",
                   checked_peak(rename), "MiB", reference, 64)
    strict = rename[:1] + ["--strict"] + rename[1:]
    bench.absolute("same, with --strict, peak", checked_peak(strict), "MiB", reference, 64)
    plain = [bench.tool, "-o", bench.path("renamed-plain.wad"), f"MAP01={renamed}"]
    bench.beside("same, cpu", bench.pairs(rename, plain, max(3, bench.pair_count // 5)).cpus,
                 "the plain build of it")
    for path in (source, out, renamed, bench.path("renamed-plain.wad")):
        os.remove(path)


def huge_directory(bench):
    huge = bench.path("huge.wad")
    huge_directory_source(huge)
    build = [bench.tool, "-o", bench.path("huge-out.wad"), f"E1M1={huge}"]
    subprocess.run(["cat", huge], check=True, stdout=subprocess.DEVNULL)
    listing = [bench.tool, "--list", huge]
    pairs = bench.pairs(listing, build, 3)
    list_peak = peak(listing)
    game = bench.path("game.wad")
    write_wad(game, [("E1M1", b"")], b"IWAD")
    check = subprocess.run([bench.tool, "--check", "--iwad", game, huge], capture_output=True)
    build_peak = peak(build)
    bench.absolute("--list of a 2 GiB sparse file (134 M entries), peak", list_peak / 1024, "MiB",
                   f"the build: {build_peak / 1024:.1f} MiB", 64)
    bench.row("same, --list wall", pairs.walls, "the build of one slot", 1.5)
    bench.info("same, --check", "refused: " + check.stderr.decode().strip().split(": ", 2)[-1],
               "exit status %d" % check.returncode)
    os.remove(huge)


def measure(bench):
    many_lumps(bench)
    text_map(bench)
    textmap_readers(bench)
    huge_things(bench)
    huge_directory(bench)
