#!/usr/bin/env python3
"""Writes the seed inputs of dds_fuzz into fuzz/dds_seeds/.

Each seed is a whole DDS file: every kind the reader takes (uncompressed by bit masks: 32-bit
with and without alpha, 24-bit, 16-bit, luminance, alpha alone; DXT1, DXT3, DXT5; sides not a
multiple of 4; mipmaps, cube faces and volume slices after the first surface), and files cut
short or whose header lies. Run it again after changing the seeds here; the files are kept in
the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

RGB, ALPHA_PIXELS, ALPHA, FOURCC, LUMINANCE = 0x40, 0x1, 0x2, 0x4, 0x20000


def header(width, height, pf_flags, fourcc=b"\0\0\0\0", bits=0, masks=(0, 0, 0, 0), mips=0,
           depth=0, caps2=0, size=124, pf_size=32):
    head = struct.pack("<4sIIIIIII44x", b"DDS ", size, 0x1007, height, width, 0, depth, mips)
    pf = struct.pack("<II4sIIIII", pf_size, pf_flags, fourcc, bits, *masks)
    return head + pf + struct.pack("<IIIII", 0x1000, caps2, 0, 0, 0)


def blocks(count, size, seed):
    return bytes((seed * 37 + i * 11) & 0xFF for i in range(count * size))


def main():
    seeds_dir = os.path.join(HERE, "dds_seeds")
    os.makedirs(seeds_dir, exist_ok=True)
    argb = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    abgr = (0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
    pixels = bytes(range(4 * 3 * 4))
    seeds = {
        "argb32.dds": header(4, 3, RGB | ALPHA_PIXELS, bits=32, masks=argb) + pixels,
        "abgr32_mips.dds": header(4, 3, RGB | ALPHA_PIXELS, bits=32, masks=abgr, mips=3)
        + pixels + bytes(2 * 4 + 4),
        "xrgb32.dds": header(4, 3, RGB, bits=32, masks=argb[:3] + (0,)) + pixels,
        "rgb24.dds": header(5, 3, RGB, bits=24, masks=argb[:3] + (0,)) + bytes(range(45)),
        "rgb565.dds": header(3, 3, RGB, bits=16, masks=(0xF800, 0x07E0, 0x001F, 0))
        + bytes(range(18)),
        "argb1555.dds": header(2, 2, RGB | ALPHA_PIXELS, bits=16,
                               masks=(0x7C00, 0x03E0, 0x001F, 0x8000)) + b"\x00\x80\xff\x7f" * 2,
        "l8.dds": header(3, 2, LUMINANCE, bits=8, masks=(0xFF, 0, 0, 0)) + bytes(range(6)),
        "a8l8.dds": header(2, 2, LUMINANCE | ALPHA_PIXELS, bits=16, masks=(0xFF, 0, 0, 0xFF00))
        + bytes(range(8)),
        "a8.dds": header(2, 2, ALPHA, bits=8, masks=(0, 0, 0, 0xFF)) + bytes([0, 85, 170, 255]),
        "dxt1.dds": header(8, 8, FOURCC, b"DXT1") + blocks(4, 8, 1),
        "dxt1_odd_5x3.dds": header(5, 3, FOURCC, b"DXT1") + blocks(2, 8, 2),
        "dxt1_one_bit_alpha.dds": header(4, 4, FOURCC, b"DXT1")
        + struct.pack("<HHI", 0x001F, 0xF800, 0xFFAA5500),
        "dxt3.dds": header(4, 4, FOURCC, b"DXT3") + blocks(1, 16, 3),
        "dxt5_odd_1x1.dds": header(1, 1, FOURCC, b"DXT5") + blocks(1, 16, 4),
        "dxt5_six_alphas.dds": header(4, 4, FOURCC, b"DXT5")
        + bytes([10, 200]) + blocks(1, 14, 5),
        "dxt5_mips.dds": header(8, 8, FOURCC, b"DXT5", mips=4) + blocks(4 + 1 + 1 + 1, 16, 6),
        "cube_dxt1.dds": header(4, 4, FOURCC, b"DXT1", caps2=0xFE00) + blocks(6, 8, 7),
        "volume_argb.dds": header(2, 2, RGB | ALPHA_PIXELS, bits=32, masks=argb, depth=3,
                                  caps2=0x200000) + bytes(range(48)),
        # Cut short or lying.
        "empty.dds": b"",
        "mark_only.dds": b"DDS ",
        "not_dds.dds": b"PDS " + header(1, 1, RGB, bits=32, masks=argb)[4:] + bytes(4),
        "header_cut.dds": header(4, 4, FOURCC, b"DXT1")[:100],
        "header_size_lies.dds": header(4, 4, FOURCC, b"DXT1", size=4000) + blocks(1, 8, 8),
        "format_size_lies.dds": header(4, 4, FOURCC, b"DXT1", pf_size=0) + blocks(1, 8, 8),
        "dxt1_cut.dds": header(8, 8, FOURCC, b"DXT1") + blocks(4, 8, 9)[:-1],
        "dxt5_odd_cut.dds": header(5, 5, FOURCC, b"DXT5") + blocks(3, 16, 9),
        "argb_cut.dds": header(4, 3, RGB | ALPHA_PIXELS, bits=32, masks=argb) + pixels[:-1],
        "huge_dxt1.dds": header(0xFFFFFFFF, 0xFFFFFFFF, FOURCC, b"DXT1") + blocks(1, 8, 1),
        "big_few_bytes.dds": header(8192, 8192, RGB, bits=32, masks=argb) + bytes(16),
        "zero_height.dds": header(4, 0, FOURCC, b"DXT1"),
        "dx10.dds": header(4, 4, FOURCC, b"DX10") + bytes(20) + blocks(1, 8, 1),
        "dxt2.dds": header(4, 4, FOURCC, b"DXT2") + blocks(1, 16, 1),
        "bits12.dds": header(2, 2, RGB, bits=12, masks=(0xF00, 0xF0, 0xF, 0)) + bytes(8),
        "mask_past_bits.dds": header(2, 2, RGB, bits=16, masks=(0xFF0000, 0xFF00, 0xFF, 0))
        + bytes(8),
        "mask_gap.dds": header(2, 2, RGB, bits=32, masks=(0x00F0F000, 0xFF, 0xF00, 0)) + bytes(16),
        "mask_overlap.dds": header(2, 2, RGB, bits=32, masks=(0xFFFF, 0xFF00, 0xFF0000, 0))
        + bytes(16),
        "no_format_flags.dds": header(2, 2, 0, bits=32, masks=argb) + bytes(16),
    }
    for name, data in seeds.items():
        with open(os.path.join(seeds_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
