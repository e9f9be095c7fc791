#!/usr/bin/env python3
"""Writes the seed inputs of tga_fuzz into fuzz/tga_seeds/.

Each seed is a whole TGA file: every kind the reader takes (true colour, grey, colour-mapped;
plain and run-length encoded; rows from the bottom or the top), and files cut short or whose
header lies. Run it again after changing the seeds here; the files are kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(kind, width, height, depth, descriptor=0, id_bytes=b"", cmap=None):
    first, length, bits = cmap if cmap else (0, 0, 0)
    return (struct.pack("<BBBHHB", len(id_bytes), 1 if cmap else 0, kind, first, length, bits)
            + struct.pack("<HHHHBB", 0, 0, width, height, depth, descriptor) + id_bytes)


def runs(pixels, size):
    """Run-length packets: a repeated run where pixels repeat, a raw one elsewhere."""
    out, i = b"", 0
    while i < len(pixels):
        n = 1
        while i + n < len(pixels) and n < 128 and pixels[i + n] == pixels[i]:
            n += 1
        if n > 1:
            out += bytes([0x80 | (n - 1)]) + pixels[i]
        else:
            n = 1
            while i + n < len(pixels) and n < 128 and pixels[i + n] != pixels[i + n - 1]:
                n += 1
            out += bytes([n - 1]) + b"".join(pixels[i:i + n])
        i += n
    return out


def main():
    seeds_dir = os.path.join(HERE, "tga_seeds")
    os.makedirs(seeds_dir, exist_ok=True)
    bgr = [bytes([x * 40, y * 60, 200, 255][:3]) for y in range(3) for x in range(4)]
    bgra = [p + bytes([128]) for p in bgr]
    grey = [bytes([v * 20]) for v in range(12)]
    index = [bytes([2 + v % 3]) for v in range(12)]
    palette = bytes([0, 0, 255, 0, 255, 0, 255, 0, 0])
    same = [bytes([9, 9, 9])] * 300
    seeds = {
        "true24_bottom_up.tga": header(2, 4, 3, 24) + b"".join(bgr),
        "true32_top_down.tga": header(2, 4, 3, 32, 0x28) + b"".join(bgra),
        "true24_right_to_left.tga": header(2, 4, 3, 24, 0x30, b"id text") + b"".join(bgr),
        "grey8.tga": header(3, 4, 3, 8) + b"".join(grey),
        "mapped8.tga": header(1, 4, 3, 8, 0, b"", (2, 3, 24)) + palette + b"".join(index),
        "mapped8_map32.tga": header(1, 4, 3, 8, 0x20, b"", (2, 3, 32))
        + bytes([0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0]) + b"".join(index),
        "rle24.tga": header(10, 20, 15, 24) + runs(same, 3),
        "rle32_mixed.tga": header(10, 4, 3, 32, 0x28) + runs(bgra, 4),
        "rle_grey.tga": header(11, 4, 3, 8) + runs(grey[:6] + [grey[0]] * 6, 1),
        "rle_mapped.tga": header(9, 4, 3, 8, 0, b"", (2, 3, 24)) + palette + runs(index, 1),
        "true24_with_unused_map.tga": header(2, 4, 3, 24, 0, b"", (0, 2, 16)) + b"\x00" * 4
        + b"".join(bgr),
        # Cut short or lying.
        "header_only.tga": header(2, 4, 3, 24),
        "header_cut.tga": header(2, 4, 3, 24)[:11],
        "pixels_cut.tga": header(2, 4, 3, 24) + b"".join(bgr)[:-1],
        "rle_cut.tga": header(10, 20, 15, 24) + runs(same, 3)[:-2],
        "rle_run_past_end.tga": header(10, 2, 2, 24) + bytes([0x80 | 9, 1, 2, 3]),
        "huge_size_few_bytes.tga": header(10, 65535, 65535, 24) + bytes([0xFF, 1, 2, 3]),
        "index_outside_map.tga": header(1, 2, 1, 8, 0, b"", (2, 3, 24)) + palette + bytes([2, 9]),
        "map_cut.tga": header(1, 2, 1, 8, 0, b"", (0, 200, 24)) + palette,
        "id_past_end.tga": header(2, 1, 1, 24, 0, b"\x00" * 3)[:18] + b"",
        "zero_width.tga": header(2, 0, 3, 24),
        "depth16.tga": header(2, 2, 2, 16) + b"\x00" * 8,
        "no_image.tga": header(0, 1, 1, 24) + b"\x00" * 3,
        "empty.tga": b"",
    }
    for name, data in seeds.items():
        with open(os.path.join(seeds_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
