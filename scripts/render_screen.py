#!/usr/bin/env python3
"""Renders a terminal capture (tmux capture-pane -e -p: UTF-8 text with SGR colours) as a PNG
in the VGA text-mode palette.

    render_screen.py CAPTURE.ansi OUT.png [--columns 80] [--rows 25]

Box-drawing and block characters are drawn as shapes, so frames join up from cell to cell
the way they do on a PC screen; other characters come from DejaVu Sans Mono.
"""

import argparse
import re
import sys

from PIL import Image, ImageDraw, ImageFont

CELL_WIDTH = 10
CELL_HEIGHT = 20
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_SIZE = 16

# The VGA's sixteen text colours in ANSI order (red at 1, blue at 4).
VGA = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FOREGROUND = 7
DEFAULT_BACKGROUND = 0

# Line weights (up, down, left, right) of the box-drawing characters: 1 single, 2 double.
BOX = {
    "─": (0, 0, 1, 1), "│": (1, 1, 0, 0), "┌": (0, 1, 0, 1), "┐": (0, 1, 1, 0),
    "└": (1, 0, 0, 1), "┘": (1, 0, 1, 0), "├": (1, 1, 0, 1), "┤": (1, 1, 1, 0),
    "┬": (0, 1, 1, 1), "┴": (1, 0, 1, 1), "┼": (1, 1, 1, 1),
    "═": (0, 0, 2, 2), "║": (2, 2, 0, 0), "╔": (0, 2, 0, 2), "╗": (0, 2, 2, 0),
    "╚": (2, 0, 0, 2), "╝": (2, 0, 2, 0), "╠": (2, 2, 0, 2), "╣": (2, 2, 2, 0),
    "╦": (0, 2, 2, 2), "╩": (2, 0, 2, 2), "╬": (2, 2, 2, 2),
    "╒": (0, 1, 0, 2), "╓": (0, 2, 0, 1), "╕": (0, 1, 2, 0), "╖": (0, 2, 1, 0),
    "╘": (1, 0, 0, 2), "╙": (2, 0, 0, 1), "╛": (1, 0, 2, 0), "╜": (2, 0, 1, 0),
    "╞": (1, 1, 0, 2), "╟": (2, 2, 0, 1), "╡": (1, 1, 2, 0), "╢": (2, 2, 1, 0),
    "╤": (0, 1, 2, 2), "╥": (0, 2, 1, 1), "╧": (1, 0, 2, 2), "╨": (2, 0, 1, 1),
    "╪": (1, 1, 2, 2), "╫": (2, 2, 1, 1),
}
# The share of foreground dots in the shade characters.
SHADES = {"░": 1, "▒": 2, "▓": 3}
GAP = 2  # half the distance between the strokes of a double line


def colour_256(n):
    """An xterm 256-colour index as RGB: the sixteen, the 6x6x6 cube, the greys."""
    if n < 16:
        return VGA[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    grey = 8 + (n - 232) * 10
    return (grey, grey, grey)


class Pen:
    def __init__(self):
        self.foreground = VGA[DEFAULT_FOREGROUND]
        self.background = VGA[DEFAULT_BACKGROUND]
        self.reverse = False

    def colours(self):
        if self.reverse:
            return self.background, self.foreground
        return self.foreground, self.background


# SGR's eight-colour ranges: first code, the pen's colour it sets, the VGA colour of the first.
COLOUR_RANGES = ((30, "foreground", 0), (90, "foreground", 8),
                 (40, "background", 0), (100, "background", 8))
DEFAULT_CODES = {39: ("foreground", DEFAULT_FOREGROUND), 49: ("background", DEFAULT_BACKGROUND)}


def extended_colour(numbers, i):
    """The colour of "38;5;n" or "38;2;r;g;b" at numbers[i] and how many numbers it takes."""
    if i + 2 < len(numbers) and numbers[i + 1] == 5:
        return colour_256(numbers[i + 2]), 2
    if i + 4 < len(numbers) and numbers[i + 1] == 2:
        return tuple(numbers[i + 2:i + 5]), 4
    return None, 0


def apply_sgr(pen, parameters):
    numbers = [int(p) if p else 0 for p in re.split("[;:]", parameters)]
    i = 0
    while i < len(numbers):
        p = numbers[i]
        if p == 0:
            pen.__init__()
        elif p in (7, 27):
            pen.reverse = p == 7
        elif p in DEFAULT_CODES:
            attribute, colour = DEFAULT_CODES[p]
            setattr(pen, attribute, VGA[colour])
        elif p in (38, 48):
            colour, used = extended_colour(numbers, i)
            if colour is not None:
                setattr(pen, "foreground" if p == 38 else "background", colour)
            i += used
        for first, attribute, vga in COLOUR_RANGES:
            if first <= p <= first + 7:
                setattr(pen, attribute, VGA[vga + p - first])
        i += 1


SGR = re.compile(r"\x1b\[([0-9;:]*)m|\x1b\[[0-9;:?]*[@-~]|(.)", re.DOTALL)


def parse_capture(text, columns, rows):
    """The cells (character, foreground, background) of a capture, row by row. The pen
    carries over from one line to the next, as tmux writes it."""
    blank = (" ", VGA[DEFAULT_FOREGROUND], VGA[DEFAULT_BACKGROUND])
    screen = [[blank] * columns for _ in range(rows)]
    pen = Pen()
    for row, line in enumerate(text.split("\n")[:rows]):
        column = 0
        for match in SGR.finditer(line):
            if match.group(1) is not None:
                apply_sgr(pen, match.group(1))
            elif match.group(2) is not None and column < columns:
                character = match.group(2)
                if character in "\r\x1b":
                    continue
                foreground, background = pen.colours()
                screen[row][column] = (character, foreground, background)
                column += 1
    return screen


def double_starts(near_a, near_b, crossing):
    """Where the two strokes of a double segment start, measured from the cell's centre
    along the segment, so corners and tees close without stubs: near_a and near_b are the
    weights of the crossing segments on each stroke's side."""
    starts = []
    for side in (near_a, near_b):
        if side == 2:
            starts.append(GAP)
        elif side == 1:
            starts.append(0)
        else:
            starts.append(-GAP if 2 in crossing else 0)
    return starts


def single_start(crossing):
    """Where a single segment starts: at the near stroke of a double line running through,
    past the centre to the far stroke of a double line that ends here."""
    if crossing == (2, 2):
        return GAP
    return -GAP if 2 in crossing else 0


def draw_segments(draw, centre, across, weights, crossing, horizontal, colour):
    """The two segments of one axis (left/right or up/down) from the centre to the edges."""
    for weight, sign, end in weights:
        if weight == 0:
            continue
        if weight == 1:
            strokes = [(0, single_start(crossing))]
        else:
            strokes = list(zip((-GAP, GAP), double_starts(crossing[0], crossing[1], crossing)))
        for offset, start in strokes:
            begin = centre + sign * start
            if horizontal:
                draw.line([(begin, across + offset), (end, across + offset)], fill=colour)
            else:
                draw.line([(across + offset, begin), (across + offset, end)], fill=colour)


def draw_box(draw, x, y, weights, colour):
    up, down, left, right = weights
    cx = x + CELL_WIDTH // 2
    cy = y + CELL_HEIGHT // 2
    draw_segments(draw, cx, cy, ((left, -1, x), (right, 1, x + CELL_WIDTH - 1)), (up, down),
                  True, colour)
    draw_segments(draw, cy, cx, ((up, -1, y), (down, 1, y + CELL_HEIGHT - 1)), (left, right),
                  False, colour)


def draw_block(draw, x, y, character, colour):
    """Block elements and shades; False when the character is none of them."""
    w, h = CELL_WIDTH, CELL_HEIGHT
    boxes = {"█": (0, 0, w, h), "▀": (0, 0, w, h // 2), "▄": (0, h // 2, w, h),
             "▌": (0, 0, w // 2, h), "▐": (w // 2, 0, w, h)}
    if character in boxes:
        left, top, right, bottom = boxes[character]
        draw.rectangle([x + left, y + top, x + right - 1, y + bottom - 1], fill=colour)
        return True
    if character in SHADES:
        share = SHADES[character]
        for dy in range(h):
            for dx in range(w):
                # A 2x2 pattern: one, two (a checkerboard) or three dots of four.
                rank = (0, 2, 3, 1)[(dy % 2) * 2 + (dx % 2)]
                if rank < share:
                    draw.point((x + dx, y + dy), fill=colour)
        return True
    return False


def render(screen, font):
    rows, columns = len(screen), len(screen[0])
    image = Image.new("RGB", (columns * CELL_WIDTH, rows * CELL_HEIGHT))
    draw = ImageDraw.Draw(image)
    for row, cells in enumerate(screen):
        for column, (character, foreground, background) in enumerate(cells):
            x, y = column * CELL_WIDTH, row * CELL_HEIGHT
            draw.rectangle([x, y, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1], fill=background)
            if character == " ":
                continue
            if character in BOX:
                draw_box(draw, x, y, BOX[character], foreground)
            elif not draw_block(draw, x, y, character, foreground):
                draw.text((x + CELL_WIDTH / 2, y + CELL_HEIGHT / 2), character, font=font,
                          fill=foreground, anchor="mm")
    return image


def main(argv):
    parser = argparse.ArgumentParser(description="Renders a tmux capture as a PNG.")
    parser.add_argument("capture")
    parser.add_argument("output")
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--font", default=FONT_PATH)
    arguments = parser.parse_args(argv)
    with open(arguments.capture, encoding="utf-8", errors="replace") as capture:
        screen = parse_capture(capture.read(), arguments.columns, arguments.rows)
    try:
        font = ImageFont.truetype(arguments.font, FONT_SIZE)
    except OSError:
        sys.exit(f"render_screen: cannot read the font {arguments.font} "
                 "(Debian package fonts-dejavu-core)")
    render(screen, font).save(arguments.output)


if __name__ == "__main__":
    main(sys.argv[1:])
