"""Pictures into a pack and back out, against DeuTex on the same files: 100 patches of
64 x 128, a 320 x 200 title picture (true colour, so both search the nearest palette
entries) and 20 sounds built into a PWAD, each tool replacing its earlier output inside
its timed run and DeuTex's file and folder flushed as our build flushes its own; and
freedoom2.wad taken apart into PNGs (--extract against DeuTex -png -xtract), each into a
new folder, the old one removed outside the timed run."""
import os
import shutil
import struct
import zlib

from goal_kit import IWAD1, IWAD2, run

PATCHES = 100
SOUNDS = 20
RATE = 11025


def png(path, width, height, pixel):
    """A true-colour PNG (colour type 2) whose pixel (x, y) is pixel(x, y) = (r, g, b)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def wav(path, count, pitch):
    samples = bytes(128 + (50 if (i // pitch) % 2 else -50) for i in range(count))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8) + b"data" +
                struct.pack("<I", len(samples)) + samples)


def fixtures(extract):
    """The files, in DeuTex's folders; returns the patch, picture and sound names."""
    for folder in ("patches", "graphics", "sounds"):
        os.makedirs(os.path.join(extract, folder))
    patches = [f"PAT{i:03d}" for i in range(PATCHES)]
    sounds = [f"DSX{i:03d}" for i in range(SOUNDS)]
    for i, name in enumerate(patches):
        # Bricks of a few hundred colours, none of them DeuTex's transparent cyan.
        png(os.path.join(extract, "patches", name.lower() + ".png"), 64, 128,
            lambda x, y, i=i: ((x * 4 + i) % 256, (y * 2) % 200, ((x // 8 + y // 16) * 37) % 256))
    png(os.path.join(extract, "graphics", "titlepic.png"), 320, 200,
        lambda x, y: ((x * 255) // 319, (y * 255) // 199, ((x ^ y) * 3) % 256))
    for i, name in enumerate(sounds):
        wav(os.path.join(extract, "sounds", name.lower() + ".wav"), RATE // 2, 10 + i)
    return patches, sounds


def into_a_pack(bench):
    folder = bench.path("deutex-pictures")
    os.makedirs(os.path.join(folder, "iwad"))
    os.symlink(bench.copy_of(IWAD1), os.path.join(folder, "iwad", "doom.wad"))
    extract = os.path.join(folder, "extract")
    patches, sounds = fixtures(extract)
    with open(os.path.join(extract, "wadinfo.txt"), "w") as f:
        f.write("[graphics]\nTITLEPIC\n[patches]\n" + "".join(p + "\n" for p in patches) +
                "[sounds]\n" + "".join(s + "\n" for s in sounds))
    # The same files as a slot file: a pack of these lumps and no level.
    with open(os.path.join(extract, "pack.txt"), "w") as f:
        f.write("output = ../ours.wad\nlump TITLEPIC = graphics/titlepic.png\n" +
                "".join(f"patch {p} = patches/{p.lower()}.png\n" for p in patches) +
                "".join(f"lump {s} = sounds/{s.lower()}.wav\n" for s in sounds))
    theirs_out = os.path.join(folder, "theirs.wad")
    deutex = [bench.deutex, "-doom", "../iwad", "-build", "wadinfo.txt", "../theirs.wad"]
    ours = [bench.tool, "--slots", os.path.join(extract, "pack.txt")]
    run(ours)
    run(deutex, cwd=extract, removing=theirs_out)
    theirs = lambda: run(deutex, cwd=extract, removing=theirs_out,  # noqa: E731
                         flushing=(theirs_out, folder))
    bench.row("100 patches, a 320 x 200 title and 20 sounds into a pack, cpu",
              bench.pairs(ours, theirs).cpus, "DeuTex 5.2.2 -build + fsync", 1.0)


def back_out(bench):
    iwad = bench.copy_of(IWAD2)
    ours_dir = bench.path("extract-ours")
    theirs_dir = bench.path("extract-theirs")

    def ours():
        shutil.rmtree(ours_dir, ignore_errors=True)
        return run([bench.tool, "--extract", ours_dir, iwad])

    def theirs():
        shutil.rmtree(theirs_dir, ignore_errors=True)
        os.makedirs(theirs_dir)
        return run([bench.deutex, "-png", "-xtract", iwad], cwd=theirs_dir)

    ours()
    theirs()
    bench.row("--extract of freedoom2, cpu", bench.pairs(ours, theirs).cpus,
              "DeuTex 5.2.2 -png -xtract", 1.0)
    sizes = []
    for folder in (ours_dir, theirs_dir):
        sizes.append(sum(os.path.getsize(os.path.join(root, name))
                         for root, _, names in os.walk(folder) for name in names
                         if name.endswith(".png")))
    bench.info("same, bytes of PNG written", f"{sizes[0]:,}", f"DeuTex: {sizes[1]:,}")


def measure(bench):
    into_a_pack(bench)
    back_out(bench)
