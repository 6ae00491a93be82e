"""The plain build: 27 shuffled freedoom1 levels against dd conv=fsync of the same bytes,
against the build of an older commit, and its instructions; 32 Doom II levels likewise."""
import os
import subprocess

from goal_kit import FREEDM, IWAD1, IWAD2, instructions, shuffled_slots

OLD_COMMIT = "cdc6f55"


def build_old(bench):
    """cairnmill-build at OLD_COMMIT, built from git in a temporary folder."""
    tree = bench.path("old-src")
    os.makedirs(tree)
    archive = subprocess.run(["git", "-C", bench.source_dir, "archive", OLD_COMMIT],
                             capture_output=True, check=True).stdout
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    build = bench.path("old-build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCAIRNMILL_TESTS=OFF",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", build, "-j4", "--target", "cairnmill-build"],
                   check=True, capture_output=True)
    return os.path.join(build, "cairnmill-build")


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def measure(bench):
    tool = bench.tool
    slots = shuffled_slots(bench.copy_of(IWAD1))
    build = [tool, "-o", bench.path("levels.wad")] + slots
    subprocess.run(build, check=True, capture_output=True)
    dd = bench.dd_of(bench.path("levels.wad"), "levels")
    pairs = bench.pairs(build, dd)
    bench.row("27 shuffled freedoom1 levels, cpu", pairs.cpus, "dd bs=1M conv=fsync", 1.2)
    bench.row("same, wall", pairs.walls, "dd bs=1M conv=fsync", 1.1)
    installed = [tool, "-o", bench.path("levels.wad")] + shuffled_slots(IWAD1)
    bench.beside("same, cpu, from the installed IWAD", bench.pairs(installed, dd).cpus,
                 "dd bs=1M conv=fsync")

    reference = "2.35 M at " + OLD_COMMIT
    if not bench.args.skip_old:
        old = build_old(bench)
        old_build = [old, "-o", bench.path("old.wad")] + slots
        subprocess.run(old_build, check=True, capture_output=True)
        same = same_bytes(bench.path("old.wad"), bench.path("levels.wad"))
        bench.row("same, cpu" + ("" if same else " (NOT the same bytes)"),
                  bench.pairs(build, old_build).cpus, f"the build of {OLD_COMMIT}", 1.0,
                  also_met=same)
        reference = f"{instructions(old_build, bench.work) / 1e6:.2f} M at {OLD_COMMIT}"
    bench.absolute("instructions of the build (callgrind)",
                   instructions(build, bench.work) / 1e6, "M", reference, 3)

    # Doom II: MAP01 to MAP32, the odd maps from freedoom2, the even ones from freedm.
    doom2, freedm = bench.copy_of(IWAD2), bench.copy_of(FREEDM)
    maps = [f"MAP{n:02}={doom2 if n % 2 else freedm}" for n in range(1, 33)]
    build2 = [tool, "-o", bench.path("doom2.wad")] + maps
    subprocess.run(build2, check=True, capture_output=True)
    pairs = bench.pairs(build2, bench.dd_of(bench.path("doom2.wad"), "doom2"))
    bench.row("Doom II, 32 levels from freedoom2 and freedm, cpu", pairs.cpus,
              "dd bs=1M conv=fsync", 1.2)
