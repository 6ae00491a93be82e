#!/usr/bin/env python3
"""cairnmill-build.exe under wine writes the same bytes as the Linux build, case by case
from one table: plain packs, Doom and Doom II slots, a slot file, resources carried with
clashes renamed, UMAPINFO, pictures imported from PNG, sounds from WAV, the pack sent down a pipe, names
found as DOS finds them, names beyond ASCII, and what a failed build leaves (nothing). The sources are
Debian's Freedoom WADs. Arguments: the Linux build folder, the Windows build folder."""
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_run  # noqa: E402

GAMES = "/usr/share/games/doom"


def png(width, height, pixel):
    """A truecolour PNG whose pixel (x, y) is pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


SLOT_FILE = """# a pack for Freedoom: Phase 2
iwad = freedoom2.wad
resources = yes
rename-clashes = yes
umapinfo = yes
output = fromslots.wad
MAP01 = freedoom1.wad:E1M1:"Outpost"
MAP02 = freedoom2.wad:MAP02
"""

# what, arguments, the output the build writes (None: nothing; "-": standard output), and
# the DLL the Windows build opens for it (scripts/build-windows builds it when it can)
CASES = [
    ("plain Doom II pack", ["-o", "out.wad", "MAP01=freedoom2.wad:MAP03",
                            "MAP02=freedoom2.wad:MAP05"], "out.wad"),
    ("Doom slots from both games", ["-o", "out.wad", "E1M1=freedoom1.wad:E2M3",
                                    "E1M2=freedoom2.wad:MAP07", "E1M3=freedoom1.wad:E1M1"],
     "out.wad"),
    ("a slot file with resources, clashes and UMAPINFO", ["@slots.txt"], "fromslots.wad"),
    ("resources carried, clashes renamed", ["--with-resources", "--rename-clashes", "--iwad",
                                            "freedoom2.wad", "-o", "out.wad",
                                            "MAP01=freedoom1.wad:E1M1",
                                            "MAP02=freedoom1.wad:E3M2"], "out.wad"),
    ("UMAPINFO with a given name and the end after the last", [
        "--umapinfo", "--end-after-last", "-o", "out.wad",
        'MAP07=freedoom2.wad:MAP10:"The Quarry"', "MAP08=freedoom2.wad:MAP11"], "out.wad"),
    ("pictures imported from PNG", ["--iwad", "freedoom2.wad", "--lump", "TITLEPIC=title.png",
                                    "--flat", "MYFLAT=flat.png", "--patch", "MYPATCH=title.png",
                                    "--texture", "MYTEX=MYPATCH", "-o", "out.wad",
                                    "MAP01=freedoom2.wad"], "out.wad", "libpng16-16.dll"),
    ("a sky imported, named in UMAPINFO", ["--iwad", "freedoom2.wad", "--umapinfo", "--sky",
                                           "MAP01=sky.png", "-o", "out.wad",
                                           "MAP01=freedoom2.wad:MAP04"], "out.wad",
     "libpng16-16.dll"),
    ("sounds imported from WAV, resampled", ["--lump", "DSPISTOL=shot.wav", "--lump",
                                             "DSSHOTGN=tone.wav", "--lump", "DSPLASMA=low.wav",
                                             "-o", "out.wad", "MAP01=freedoom2.wad:MAP08"],
     "out.wad", "libsndfile-1.dll", "libsoxr-0.dll"),
    ("the pack down a pipe", ["-o", "-", "MAP01=freedoom2.wad:MAP06"], "-"),
    ("names as DOS finds them", ["--dos-names", "-o", "out.wad", "MAP01=FREEDOOM2:MAP09",
                                 "MAP02=Freedoom1.Wad:E1M4"], "out.wad"),
    ("names beyond ASCII", ["-o", "Ausgabe é.wad", "MAP01=Straße ü.wad:MAP02"], "Ausgabe é.wad"),
    ("the dry run", ["--dry-run", "--with-resources", "--iwad", "freedoom2.wad", "-o", "out.wad",
                     "MAP01=freedoom1.wad:E1M2"], None),
    ("a level the source lacks: nothing written", ["-o", "out.wad", "MAP01=freedoom2.wad:MAP40"],
     None),
    ("an IWAD as the output: refused, kept", ["-o", "freedoom1.wad", "MAP01=freedoom2.wad"],
     None),
    ("the listing of a WAD", ["--list", "--umapinfo", "freedoom1.wad"], None),
]


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def run(command, folder, env=None):
    result = subprocess.run(command, cwd=folder, env=env, capture_output=True, timeout=300)
    # Windows writes its lines with CR LF; the words are what is compared.
    return result.returncode, result.stdout, result.stderr.replace(b"\r\n", b"\n")


def write_wav(path, rate, width):
    """A quarter second of a tone and a slower wave, mono, `width` bytes a sample."""
    frames = []
    for i in range(rate // 4):
        value = math.sin(i * 2 * math.pi * 440 / rate) * 0.6 + math.sin(i * 0.37) * 0.2
        frames.append(struct.pack("<h", int(value * 32000)) if width == 2 else
                      bytes([int(128 + value * 100)]))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(b"".join(frames))


def setup(folder):
    for name in ("freedoom1.wad", "freedoom2.wad"):
        shutil.copy(os.path.join(GAMES, name), folder)
    # A name beyond ASCII, as UTF-8 on Linux and as the wide name it is on Windows.
    os.link(os.path.join(folder, "freedoom2.wad"), os.path.join(folder, "Straße ü.wad"))
    with open(os.path.join(folder, "slots.txt"), "w") as out:
        out.write(SLOT_FILE)
    with open(os.path.join(folder, "title.png"), "wb") as out:
        out.write(png(80, 50, lambda x, y: (x * 3 % 256, y * 5 % 256, (x + y) % 256)))
    with open(os.path.join(folder, "flat.png"), "wb") as out:
        out.write(png(64, 64, lambda x, y: (255 * ((x // 8 + y // 8) % 2), 64, 32)))
    write_wav(os.path.join(folder, "shot.wav"), 22050, 2)
    write_wav(os.path.join(folder, "tone.wav"), 44100, 2)
    write_wav(os.path.join(folder, "low.wav"), 11025, 1)
    with open(os.path.join(folder, "sky.png"), "wb") as out:
        out.write(png(256, 128, lambda x, y: (y * 2 % 256, 100, 255 - y)))


def outcome(command, folder, written, env=None):
    """Status, standard output, standard error and the bytes written (None: no file)."""
    status, out, err = run(command, folder, env)
    data = None
    if written == "-":
        data, out = out, b""
    elif written is not None and os.path.exists(os.path.join(folder, written)):
        with open(os.path.join(folder, written), "rb") as written_file:
            data = written_file.read()
    for name in os.listdir(folder):
        if name.startswith("."):
            return status, out, err, data, "left behind: " + name
    return status, out.replace(b"\r\n", b"\n"), err, data, None


def main():
    linux_dir, windows_dir = sys.argv[1], sys.argv[2]
    if not os.path.isdir(GAMES) or not os.path.exists(os.path.join(GAMES, "freedoom2.wad")):
        print("Freedoom's WADs are not installed")
        return wine_run.SKIP
    with wine_run.one_server(windows_dir):
        return run_cases(linux_dir, windows_dir)


def run_cases(linux_dir, windows_dir):
    reason = wine_run.prepare_prefix(windows_dir)
    if reason:
        print(reason)
        return wine_run.SKIP
    wine = [wine_run.wine_command(), os.path.join(windows_dir, "cairnmill-build.exe")]
    env = wine_run.wine_environment(windows_dir)
    failures = 0
    skipped = []
    for what, arguments, written, *needs in CASES:
        missing = [dll for dll in needs if not os.path.exists(os.path.join(windows_dir, dll))]
        if missing:
            skipped.append(f"{what}: the Windows build has no {', '.join(missing)}")
            print(f"skip {skipped[-1]}")
            continue
        with tempfile.TemporaryDirectory() as linux_folder, \
                tempfile.TemporaryDirectory() as windows_folder:
            setup(linux_folder)
            setup(windows_folder)
            linux = outcome([os.path.join(linux_dir, "cairnmill-build")] + arguments,
                            linux_folder, written)
            windows = outcome(wine + arguments, windows_folder, written, env)
        differs = []
        for index, part in enumerate(("status", "standard output", "standard error", "bytes",
                                      "folder")):
            if linux[index] != windows[index]:
                differs.append(part)
        # A failed build's words hold the system's own reason, which differs by system.
        if linux[0] != 0 and differs == ["standard error"]:
            differs = []
        if written not in (None,) and linux[3] is None:
            differs.append("no output from the Linux build")
        if differs:
            failures += 1
            print(f"FAIL {what}: {', '.join(differs)} differ")
            for label, result in (("linux", linux), ("windows", windows)):
                data = "none" if result[3] is None else f"{len(result[3])} bytes {digest(result[3])}"
                print(f"  {label}: status {result[0]}, {data}, {result[4] or ''}")
                print("    out: " + result[1].decode(errors="replace")[:400].replace("\n", "\n    "))
                print("    err: " + result[2].decode(errors="replace")[:400].replace("\n", "\n    "))
        else:
            size = "" if linux[3] is None else f", {len(linux[3])} bytes"
            print(f"ok   {what} (status {linux[0]}{size})")
    if failures:
        return 1
    # A case that could not run is not a pass.
    return wine_run.SKIP if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
