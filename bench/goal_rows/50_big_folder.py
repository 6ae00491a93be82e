"""A build into a new name in a folder of 50,000 files against the same build into a
folder of a few: what looking for a name of another case costs. Each run removes its
earlier output first, inside its timed process, so every build writes a new name."""
import os
import subprocess

from goal_kit import IWAD1, run

FILES = 50_000


def folder_of(bench, name, count):
    folder = bench.path(name)
    os.makedirs(folder)
    for i in range(count):
        open(os.path.join(folder, f"level{i:05}.wad"), "wb").close()
    return folder


def measure(bench):
    iwad = bench.copy_of(IWAD1)
    big, small = folder_of(bench, "big", FILES), folder_of(bench, "small", 5)

    def build_in(folder):
        output = os.path.join(folder, "new.wad")
        command = [bench.tool, "-o", output, f"E1M1={iwad}", f"E1M2={iwad}"]
        return lambda: run(command, removing=output)

    subprocess.run(["ls", "-f", big], check=True, stdout=subprocess.DEVNULL)
    pairs = bench.pairs(build_in(big), build_in(small))
    bench.row(f"a build into a new name in a {FILES:,}-file folder, cpu", pairs.cpus,
              "the same into a small folder", 1.2)
    # The floor: one plain read of the folder's names, beside the same small build.
    bench.beside("same, ls -f of the folder, cpu",
                 bench.pairs(["ls", "-f", big], build_in(small)).cpus,
                 "the build into a small folder")
