#!/usr/bin/env python3
"""Draws the web app's icons from the game's own art: the automatic rifle of the gun icons
(tools/content/generate_content.py draws it, with the same shapes and colours) on the title's
gold disc, over the page's dark background.

    python3 web/tools/draw_icons.py OUTPUT_DIR

writes
    icon-192.png, icon-512.png      the home-screen icon: a rounded dark square
    icon-maskable-512.png           full bleed, everything inside the central circle that any
                                    launcher's mask keeps (80 % of the side)
    apple-touch-icon.png            180 px, full bleed (that launcher rounds it itself)
    favicon.ico                     16, 32 and 48 px PNG images

Deterministic (same script, same bytes) and Python 3 standard library only. Each icon is drawn at
twice its size and averaged down, which smooths the edges.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "content"))

import generate_content as art  # noqa: E402

BACKGROUND = (16, 19, 28, 255)   # the page's background, #10131c
GOLD = (255, 204, 51, 255)       # the title's colour, #ffcc33
OUTLINE = (20, 22, 28, 255)      # the gun icons' outline


class ScaledCanvas(art.Canvas2D):
    """The gun icons' canvas with the shapes' 128 x 64 units mapped onto a larger picture, each
    shape filling only its own bounding box."""

    def __init__(self, size, scale, origin):
        super().__init__(size, size)
        self.scale = scale
        self.origin = origin

    def to_pixels(self, x, y):
        return self.origin[0] + x * self.scale, self.origin[1] + y * self.scale

    def fill_box(self, x0, y0, x1, y1, color, inside):
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            row = self.colors[y]
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                if inside(x + 0.5, y + 0.5):
                    row[x] = color

    def rect(self, x0, y0, x1, y1, color):
        (a, b), (c, d) = self.to_pixels(x0, y0), self.to_pixels(x1, y1)
        self.fill_box(a, b, c, d, color, lambda x, y: True)

    def circle(self, cx, cy, radius, color):
        cx, cy = self.to_pixels(cx, cy)
        r = radius * self.scale
        self.fill_box(cx - r, cy - r, cx + r, cy + r, color,
                      lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)

    def polygon(self, points, color):
        mapped = [self.to_pixels(x, y) for x, y in points]
        xs = [p[0] for p in mapped]
        ys = [p[1] for p in mapped]
        self.fill_box(min(xs), min(ys), max(xs), max(ys), color,
                      lambda x, y: art.inside_polygon(x, y, mapped))


def dilated(mask_rows, radius):
    """Rows as integers of bits: every set bit grown into a square of 2 * radius + 1."""
    grown = []
    for row in mask_rows:
        wide = row
        for shift in range(1, radius + 1):
            wide |= (row << shift) | (row >> shift)
        grown.append(wide)
    out = []
    for y in range(len(grown)):
        value = 0
        for dy in range(-radius, radius + 1):
            if 0 <= y + dy < len(grown):
                value |= grown[y + dy]
        out.append(value)
    return out


def rounded_square_alpha(size, x, y, corner):
    """1 inside a square of `size` with corners of radius `corner`, 0 outside (x, y: centres)."""
    cx = min(max(x, corner), size - corner)
    cy = min(max(y, corner), size - corner)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= corner * corner else 0.0


def draw(size, full_bleed, content):
    """An icon of `size` pixels (drawn at twice that): the gold disc and the gun fill `content`,
    a fraction of the side, centred."""
    big = size * 2
    disc_radius = big * content * 0.36
    gun_scale = big * content / 128.0
    gun = ScaledCanvas(big, gun_scale, (big / 2 - 64 * gun_scale, big / 2 - 34 * gun_scale))
    art.draw_gun_shapes(gun, "AutomaticRifle")

    mask = []
    for row in gun.colors:
        bits = 0
        for x, color in enumerate(row):
            if color is not None:
                bits |= 1 << x
        mask.append(bits)
    outline = dilated(mask, max(1, round(gun_scale * 1.6)))

    corner = big * 0.18
    centre = big / 2
    pixels = []
    for y in range(big):
        row = []
        for x in range(big):
            alpha = 1.0 if full_bleed else rounded_square_alpha(big, x + 0.5, y + 0.5, corner)
            if alpha == 0.0:
                row.append((0, 0, 0, 0))
                continue
            color = gun.colors[y][x]
            if color is None and (outline[y] >> x) & 1:
                color = OUTLINE
            if color is None:
                inside_disc = (x + 0.5 - centre) ** 2 + (y + 0.5 - centre) ** 2 <= disc_radius ** 2
                color = GOLD if inside_disc else BACKGROUND
            row.append(color)
        pixels.append(row)
    return downsampled(pixels, size)


def downsampled(pixels, size):
    """Averages each 2 x 2 block (colours weighted by their alpha) into one RGBA8 pixel."""
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            block = [pixels[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
            alpha = sum(p[3] for p in block)
            i = (y * size + x) * 4
            if alpha == 0:
                continue
            for channel in range(3):
                out[i + channel] = round(sum(p[channel] * p[3] for p in block) / alpha)
            out[i + 3] = round(alpha / 4)
    return out


def resized(pixels, size, target):
    """Area-averaged down to `target` pixels a side (alpha-weighted)."""
    out = bytearray(target * target * 4)
    step = size / target
    for ty in range(target):
        y0, y1 = int(ty * step), max(int(ty * step) + 1, int(math.ceil((ty + 1) * step)))
        for tx in range(target):
            x0, x1 = int(tx * step), max(int(tx * step) + 1, int(math.ceil((tx + 1) * step)))
            total = [0, 0, 0, 0]
            count = 0
            for y in range(y0, min(y1, size)):
                for x in range(x0, min(x1, size)):
                    i = (y * size + x) * 4
                    a = pixels[i + 3]
                    for channel in range(3):
                        total[channel] += pixels[i + channel] * a
                    total[3] += a
                    count += 1
            i = (ty * target + tx) * 4
            if total[3] > 0:
                for channel in range(3):
                    out[i + channel] = round(total[channel] / total[3])
                out[i + 3] = round(total[3] / count)
    return out


def ico_bytes(images):
    """An .ico file holding PNG images: [(size, png bytes)]."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    data = b""
    for size, png in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png),
                               offset + len(data))
        data += png
    return header + entries + data


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_icons.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    rounded = draw(512, full_bleed=False, content=0.78)
    write("icon-512.png", art.png_bytes(512, 512, rounded))
    write("icon-192.png", art.png_bytes(192, 192, resized(rounded, 512, 192)))
    # The mask keeps a circle of 80 % of the side: the disc and the gun stay well inside it.
    maskable = draw(512, full_bleed=True, content=0.62)
    write("icon-maskable-512.png", art.png_bytes(512, 512, maskable))
    square = draw(360, full_bleed=True, content=0.78)
    write("apple-touch-icon.png", art.png_bytes(180, 180, resized(square, 360, 180)))
    # Small sizes: the gun a little larger, so its shape still reads at 16 pixels.
    small = draw(192, full_bleed=False, content=0.9)
    write("favicon.ico", ico_bytes([(n, art.png_bytes(n, n, resized(small, 192, n)))
                                    for n in (16, 32, 48)]))


if __name__ == "__main__":
    main()
