"""The pack's picture: a build of 32 levels with --preview against the plain build of the
same levels, and its peak memory."""
import subprocess

from goal_kit import IWAD2, peak


def measure(bench):
    doom2 = bench.copy_of(IWAD2)
    maps = [f"MAP{n:02}={doom2}" for n in range(1, 33)]
    plain = [bench.tool, "-o", bench.path("plain.wad")] + maps
    preview = [bench.tool, "-o", bench.path("drawn.wad"), "--preview",
               bench.path("sheet.png")] + maps
    for command in (plain, preview):
        subprocess.run(command, check=True, capture_output=True)
    bench.row("--preview of 32 levels, cpu", bench.pairs(preview, plain).cpus,
              "the plain build of them", 10)
    plain_peak = peak(plain) / 1024
    bench.absolute("same, peak memory", peak(preview) / 1024, "MiB",
                   f"{plain_peak:.1f} MiB the plain build", 32)
