"""Start-up of both tools: --version against dd --version, a program of the same kind."""


def measure(bench):
    count = bench.pair_count * 4
    bench.row("cairnmill --version, cpu", bench.pairs([bench.interactive, "--version"],
                                                      ["dd", "--version"], count).cpus,
              "dd --version", 1.1)
    bench.row("cairnmill-build --version, cpu", bench.pairs([bench.tool, "--version"],
                                                            ["dd", "--version"], count).cpus,
              "dd --version", 1.1)
