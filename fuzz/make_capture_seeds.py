#!/usr/bin/env python3
"""Writes the seed inputs of capture_fuzz into fuzz/capture_seeds/.

Each seed is a whole capture file (see docs/capture-format.md), good or damaged in one of the
ways a file on the bench gets damaged. Run it again after changing the seeds here; the files are
kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = b"TCAP\r\n\x1a\n"
SECOND = 1_000_000_000


def frame(type_, payload=b""):
    body = bytes([len(payload) + 4, type_]) + bytes(payload)
    return b"\xa5\x5a" + body + bytes([sum(body) & 0xFF, 0xAA])


def header(line=b"115200,n,8,1", port=b"/dev/ttyUSB0", start=1_796_000_000 * SECOND):
    fields = struct.pack("<q", start) + struct.pack("<H", len(line)) + line
    fields += struct.pack("<H", len(port)) + port
    return MAGIC + struct.pack("<HH", 1, 12 + len(fields)) + fields


def record(kind, time, data):
    return kind + struct.pack("<qI", time, len(data)) + data


def index(entries, at):
    table = b"X" + struct.pack("<Q", len(entries))
    for time, offset in entries:
        table += struct.pack("<qQ", time, offset)
    return table + b"TCAPINDX" + struct.pack("<QQ", at, len(entries))


def capture(deliveries, with_index=True, head=None):
    """The file of (kind, time, bytes) deliveries, with an index of one entry a second."""
    out = head if head is not None else header()
    entries, next_point, last = [], 0, 0
    for kind, time, data in deliveries:
        last = max(last, time)
        if last >= next_point:
            entries.append((last, len(out)))
            next_point = (last // SECOND + 1) * SECOND
        out += record(kind, time, data)
    return out + (index(entries, len(out)) if with_index else b"")


def stream():
    imu = frame(0xA1, bytes(range(14)))
    motion = frame(0xA2, bytes(range(18)))
    out = []
    for i in range(40):
        time = i * 70_000_000
        out.append((b"R", time, imu + motion[: 5 + i % 10]))
        out.append((b"R", time + 2_000_000, motion[5 + i % 10:]))
        if i % 9 == 0:
            out.append((b"S", time + 3_000_000, frame(0x31, b"\x01")))
    return out


def main():
    seeds_dir = os.path.join(HERE, "capture_seeds")
    os.makedirs(seeds_dir, exist_ok=True)
    good = capture(stream())
    no_index = capture(stream(), with_index=False)
    seeds = {
        "good.tcap": good,
        "truncated_no_index.tcap": no_index,
        "truncated_mid_record.tcap": no_index[: len(no_index) - 7],
        "truncated_mid_footer.tcap": good[:-5],
        # An entry's time that is not its record's: the index is rebuilt.
        "corrupt_index_time.tcap": good[: -24 - 32] + struct.pack("<q", 123) + good[-24 - 24 :],
        # A footer whose count disagrees with the table.
        "corrupt_index_count.tcap": good[:-8] + struct.pack("<Q", 99),
        "length_past_end.tcap": capture([(b"R", 0, frame(0xA1)), (b"R", 5, b"")], False)[:-4]
        + struct.pack("<I", 1 << 20),
        "length_over_limit.tcap": capture([(b"R", 0, frame(0xA1))], False)
        + b"R" + struct.pack("<qI", 9, 0xFFFFFFFF),
        "time_backwards.tcap": capture(
            [(b"R", 3 * SECOND, frame(0xA1)), (b"R", SECOND, frame(0xA2)),
             (b"R", 2 * SECOND, frame(0xA3)), (b"S", 0, b"\x00"), (b"R", 5 * SECOND, b"")]),
        "unknown_direction.tcap": capture([(b"R", 0, frame(0xA1)), (b"Q", 5, frame(0xA2)),
                                           (b"R", 9, frame(0xA3))], False),
        "header_only.tcap": header(),
        "header_too_small.tcap": MAGIC + struct.pack("<HH", 1, 14) + b"\x00" * 20,
        "header_text_past_end.tcap": MAGIC + struct.pack("<HH", 1, 30) + b"\x00" * 8
        + struct.pack("<H", 500) + b"\x00" * 8,
        # A later version's extra header field, which a reader skips.
        "header_later_version.tcap": capture(
            stream()[:6],
            head=MAGIC + struct.pack("<HH", 2, len(header()) + 4) + header()[12:] + b"\xEE" * 4),
        "empty.tcap": b"",
        "magic_only.tcap": MAGIC,
        "raw_stream.bin": b"".join(d for _, _, d in stream()),
    }
    for name, data in seeds.items():
        with open(os.path.join(seeds_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
