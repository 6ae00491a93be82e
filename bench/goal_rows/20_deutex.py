"""The plain build against DeuTex's -build of the same 27 levels, like for like: both read
the same copy of the IWAD, each replaces its earlier output inside its timed process (DeuTex
will not write over a file, so its run removes the old one before it starts), and a second
row flushes DeuTex's file and folder to disk as the build does its own."""
import os
import subprocess

from goal_kit import IWAD1, doom_slots, run


def deutex_levels(bench, iwad):
    """DeuTex's -build of the IWAD's 27 levels from their extracted files. DeuTex finds its
    IWAD as doom.wad and lowers the case of the paths it is given: they are relative."""
    folder = bench.path("deutex")
    os.makedirs(os.path.join(folder, "iwad"))
    os.makedirs(os.path.join(folder, "extract"))
    os.symlink(iwad, os.path.join(folder, "iwad", "doom.wad"))
    subprocess.run([bench.deutex, "-doom", "iwad", "-dir", "extract", "-levels", "-xtract", iwad],
                   cwd=folder, check=True, capture_output=True)
    extract = os.path.join(folder, "extract")
    with open(os.path.join(extract, "wadinfo.txt"), "w") as f:
        f.write("[levels]\n" + "".join(name + "\n" for name in doom_slots()))
    command = [bench.deutex, "-doom", "../iwad", "-build", "wadinfo.txt", "../levels.wad"]
    return command, extract, os.path.join(folder, "levels.wad")


def measure(bench):
    iwad = bench.copy_of(IWAD1)
    deutex, extract, deutex_out = deutex_levels(bench, iwad)
    output = bench.path("plain27.wad")
    plain27 = [bench.tool, "-o", output] + [f"{slot}={iwad}" for slot in doom_slots()]
    run(plain27)
    run(deutex, cwd=extract, removing=deutex_out)
    ours = lambda: run(plain27)  # noqa: E731
    theirs = lambda: run(deutex, cwd=extract, removing=deutex_out)  # noqa: E731
    flushed = lambda: run(deutex, cwd=extract, removing=deutex_out,  # noqa: E731
                          flushing=(deutex_out, os.path.dirname(deutex_out)))
    bench.row("vs DeuTex -build of the same levels, cpu", bench.pairs(ours, theirs).cpus,
              "DeuTex 5.2.2", 0.5)
    bench.row("same, DeuTex's file and folder flushed, cpu", bench.pairs(ours, flushed).cpus,
              "DeuTex 5.2.2 + fsync", 0.5)
    dd = bench.dd_of(output, "plain27")
    bench.beside("same, dd conv=fsync of the bytes, cpu",
                 bench.pairs(lambda: run(dd), theirs).cpus, "DeuTex 5.2.2")
    bench.info("same, bytes written", f"{os.path.getsize(output):,}",
               f"DeuTex: {os.path.getsize(deutex_out):,}")
