"""The screen renderer of scripts/screenshots on a tiny capture: the picture's size, the VGA
colours of SGR codes, the pen carried from line to line, and frames drawn to the cell edges.
Argument: the scripts folder. Exit 77 (skipped) without Pillow."""

import importlib.util
import os
import sys
import tempfile

if importlib.util.find_spec("PIL") is None:
    # A Python of one's own (pyenv, a venv) may lack Debian's python3-pil; the system one not.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and \
            os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("skipped: no Pillow (Debian package python3-pil)")
    sys.exit(77)

from PIL import Image

sys.path.insert(0, sys.argv[1])
import render_screen  # noqa: E402

W, H = render_screen.CELL_WIDTH, render_screen.CELL_HEIGHT
BLUE, RED, WHITE, GREY = (0, 0, 0xAA), (0xAA, 0, 0), (0xFF, 0xFF, 0xFF), (0xAA, 0xAA, 0xAA)
# Row 1: a white double corner and line on blue, then a red full block. Row 2 keeps the
# blue background from row 1 for its first cell; then a 256-colour background and a reset.
CAPTURE = "\x1b[97m\x1b[44m╔═\x1b[31m█\n\x1b[97m║\x1b[48;5;9m \x1b[0mx\n"

failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: {got} is not {wanted}")


with tempfile.TemporaryDirectory() as folder:
    capture = os.path.join(folder, "tiny.ansi")
    picture = os.path.join(folder, "tiny.png")
    with open(capture, "w", encoding="utf-8") as out:
        out.write(CAPTURE)
    render_screen.main([capture, picture, "--columns", "3", "--rows", "3"])
    image = Image.open(picture).convert("RGB")

expect("size", image.size, (3 * W, 3 * H))
cx, cy, gap = W // 2, H // 2, render_screen.GAP
expect("blue background", image.getpixel((0, 0)), BLUE)
expect("the corner's outer stroke", image.getpixel((cx - gap, H - 1)), WHITE)
expect("the corner's inner stroke", image.getpixel((cx + gap, H - 1)), WHITE)
expect("no stroke outside the corner", image.getpixel((cx - gap - 1, H - 1)), BLUE)
expect("the line reaches both edges", (image.getpixel((W, cy - gap)),
                                       image.getpixel((2 * W - 1, cy + gap))), (WHITE, WHITE))
expect("the full block", image.getpixel((2 * W + 1, 1)), RED)
expect("the pen carries to the next line", image.getpixel((0, H)), BLUE)
expect("the vertical line meets the corner above", image.getpixel((cx - gap, H)), WHITE)
expect("256-colour background", image.getpixel((W + 1, H + 1)), (0xFF, 0x55, 0x55))
expect("a reset", image.getpixel((2 * W, H)), (0, 0, 0))
expect("a letter in the default grey", GREY in {image.getpixel((2 * W + x, H + y))
                                                  for x in range(W) for y in range(H)}, True)
expect("cells the capture leaves out", image.getpixel((0, 2 * H)), (0, 0, 0))

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
