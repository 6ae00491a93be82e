"""--with-resources against the plain build of the same levels."""
import subprocess

from goal_kit import FREEDM, IWAD2


def measure(bench):
    freedm = bench.copy_of(FREEDM)
    levels = [f"MAP0{n}={freedm}" for n in range(1, 9)]
    with_resources = [bench.tool, "--with-resources", "--iwad", bench.copy_of(IWAD2), "-o",
                      bench.path("res.wad")] + levels
    plain = [bench.tool, "-o", bench.path("plain.wad")] + levels
    subprocess.run(with_resources, check=True, capture_output=True)
    bench.row("--with-resources, 8 freedm levels, cpu", bench.pairs(with_resources, plain).cpus,
              "the plain build", 1.3)
