"""A WAV made a DMX sound, against DeuTex's -build of the same file: 16 s of 8-bit mono at
11,025 Hz (the one kind DeuTex reads as it is), each tool writing a PWAD of it. Our build
carries a level besides (it needs a slot); DeuTex's output is removed inside its timed run
and, as our build flushes its own, its file and folder are flushed."""
import os
import struct

from goal_kit import run, write_wad

RATE = 11025
SECONDS = 16


def wav(path):
    samples = bytes(128 + int(100 * ((i * 440 * 2 // RATE) % 2 * 2 - 1) * 0.5)
                    for i in range(RATE * SECONDS))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8) + b"data" +
                struct.pack("<I", len(samples)) + samples)


def measure(bench):
    folder = bench.path("deutex-sound")
    os.makedirs(os.path.join(folder, "iwad"))
    os.makedirs(os.path.join(folder, "extract", "sounds"))
    os.symlink(bench.copy_of("/usr/share/games/doom/freedoom1.wad"),
               os.path.join(folder, "iwad", "doom.wad"))
    extract = os.path.join(folder, "extract")
    sound = os.path.join(extract, "sounds", "dspistol.wav")
    wav(sound)
    with open(os.path.join(extract, "wadinfo.txt"), "w") as f:
        f.write("[sounds]\nDSPISTOL\n")
    theirs_out = os.path.join(folder, "sound.wad")
    deutex = [bench.deutex, "-doom", "../iwad", "-build", "wadinfo.txt", "../sound.wad"]
    level = bench.path("one-level.wad")
    write_wad(level, [("E1M1", b""), ("THINGS", bytes(10))])
    ours_out = bench.path("sound-ours.wad")
    ours = [bench.tool, "-o", ours_out, f"--lump=DSPISTOL={sound}", f"E1M1={level}"]
    run(ours)
    run(deutex, cwd=extract, removing=theirs_out)
    theirs = lambda: run(deutex, cwd=extract, removing=theirs_out,  # noqa: E731
                         flushing=(theirs_out, folder))
    bench.row("WAV to DMX, 16 s of sound, cpu", bench.pairs(ours, theirs).cpus,
              "DeuTex 5.2.2 + fsync", 1.0)
