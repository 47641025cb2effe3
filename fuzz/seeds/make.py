#!/usr/bin/env python3
"""Writes the fuzzers' small seed files: a baked font, an icon, images in the
formats the image loader reads, and short sounds. Run once; the files beside
this script are what it wrote."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def png(w, h, pixels, colour_type=6, channels=4):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + pixels[y * w * channels:(y + 1) * w * channels] for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def rgba(w, h):
    return b"".join(bytes((x * 60 % 256, y * 80 % 256, (x + y) * 30 % 256, 255 if (x + y) % 3 else 128))
                    for y in range(h) for x in range(w))


def bmp(w, h):
    row = b"".join(bytes(((x * 40) % 256, 90, 200)) for x in range(w))
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * h
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def tga(w, h):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 8)
    return header + rgba(w, h)


def gif():
    # 2 x 2, two colours.
    return bytes.fromhex("47494638396102000200800000ffffff00000021f90401000000002c00000000020002000002028c5300"
                         "3b")


def icon():
    image = png(16, 16, rgba(16, 16))
    entry = struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def font():
    # VHFONT1: line spacing, default character, glyph count, atlas size; glyphs
    # (code point, x, y, width, height, offset x, offset y, advance); coverage bytes.
    w, h = 8, 4
    glyphs = [(ord("A"), 0, 0, 3, 4, 0, 0, 4), (ord("a"), 3, 0, 3, 3, 0, 1, 4), (ord("?"), 6, 0, 2, 4, 0, 0, 3)]
    data = b"VHFONT1\0" + struct.pack("<IIIII", 5, ord("?"), len(glyphs), w, h)
    for g in glyphs:
        data += struct.pack("<8I", *g)
    return data + bytes((x * 37 + y * 11) % 256 for y in range(h) for x in range(w))


def wav(rate, channels, bits, frames):
    samples = b""
    for i in range(frames * channels):
        v = int(((i * 37) % 200 - 100) * (120 if bits == 8 else 300))
        samples += struct.pack("<B", (v // 120 + 128) & 0xFF) if bits == 8 else struct.pack("<h", v)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


write("image/tiny.png", png(3, 2, rgba(3, 2)))
write("image/grey.png", png(2, 2, bytes([0, 90, 180, 255]), colour_type=0, channels=1))
write("image/tiny.bmp", bmp(3, 2))
write("image/tiny.gif", gif())
write("image/tiny.tga", tga(2, 2))
write("icon/tiny.ico", icon())
write("font/tiny.spritefont", font())
write("sound/mono16.wav", wav(8000, 1, 16, 64))
write("sound/stereo8.wav", wav(22050, 2, 8, 32))
