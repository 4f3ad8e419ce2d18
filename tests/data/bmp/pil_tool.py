"""Pillow as an independent BMP writer and decoder for the BMP tests.

  pil_tool.py decode IN.bmp OUT.rgba   writes 8-byte header (width, height as
                                        little-endian 32-bit) + RGBA rows
  pil_tool.py encode MODE W H SEED OUT.bmp
                                        writes seeded random pixels in MODE
                                        (1, L, P, RGB, RGBA) as a BMP
"""
import random
import struct
import sys

from PIL import Image


def decode(src, dst):
    with Image.open(src) as im:
        im.load()
        rgba = im.convert("RGBA")
        with open(dst, "wb") as f:
            f.write(struct.pack("<ii", rgba.width, rgba.height))
            f.write(rgba.tobytes())


def encode(mode, w, h, seed, dst):
    rnd = random.Random(seed)
    if mode == "1":
        im = Image.new("1", (w, h))
        im.putdata([rnd.choice((0, 255)) for _ in range(w * h)])
    elif mode == "L":
        im = Image.new("L", (w, h))
        im.putdata([rnd.randrange(256) for _ in range(w * h)])
    elif mode == "P":
        im = Image.new("P", (w, h))
        im.putpalette([rnd.randrange(256) for _ in range(3 * 256)])
        im.putdata([rnd.randrange(256) for _ in range(w * h)])
    else:
        channels = len(mode)
        im = Image.frombytes(mode, (w, h), bytes(rnd.randrange(256) for _ in range(w * h * channels)))
    im.save(dst, "BMP")


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "encode":
        encode(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
    else:
        sys.exit("unknown command")
