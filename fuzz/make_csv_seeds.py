#!/usr/bin/env python3
"""Writes the seed inputs of csv_fuzz into fuzz/csv_seeds/.

Each seed is the bytes of a log file: files as the recorder writes them, files from other
systems, and the malformed ones the player must refuse or play without harm. A line of 10 MB
without a line end is too large for a seed; the unit tests of the line scanner cover it. Run
this again after changing the seeds here; the files are kept in the repository.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

BOM = b"\xef\xbb\xbf"
STAMP = "时间[yyyy-mm-dd|hh:mm:ss.zzz]"
ATTITUDE = "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa]," + STAMP
SENSOR = "ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz," + STAMP
COMBINED = ("偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
            "Magx,Magy,Magz," + STAMP)
RESOLUTION = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps"


def log(title, rows, end="\r\n", encoding="utf-8", bom=True):
    head = (title + end + RESOLUTION + end).encode(encoding)
    body = "".join(row + end for row in rows).encode("ascii")
    return (BOM if bom else b"") + head + body


def stamp(ms):
    return "2026-12-10|08:05:%02d.%03d" % (3 + ms // 1000, ms % 1000)


ATT_ROWS = ["12.3,0.0,-4.5,50.0,25.0,101320," + stamp(i * 20) for i in range(40)]
SEN_ROWS = ["1,2,3,-4,-5,-6,100,200,32767," + stamp(i * 20) for i in range(40)]
COM_ROWS = ["12.3,0.0,-4.5,50.0,25.0,101320,0,0,0,0,0,0,0,0,0," + stamp(0)] + [
    "-179.9,90.0,-0.1,-12.5,-40.0,0,16384,0,-16384,0,0,0,-1,-2,-3," + stamp(i * 2)
    for i in range(1, 40)
]

noise = random.Random(20261210)

SEEDS = {
    "attitude.csv": log(ATTITUDE, ATT_ROWS),
    "sensor.csv": log(SENSOR, SEN_ROWS),
    "combined.csv": log(COMBINED, COM_ROWS),
    "combined_gbk.csv": log(COMBINED, COM_ROWS, encoding="gb18030", bom=False),
    "attitude_no_bom_lf.csv": log(ATTITUDE, ATT_ROWS, end="\n", bom=False),
    "cr_only.csv": log(SENSOR, SEN_ROWS, end="\r"),
    "torn_last_line.csv": log(ATTITUDE, ATT_ROWS)[:-17],
    "title_200_commas.csv": b"," * 200 + b"\r\n" + "\r\n".join(COM_ROWS[:5]).encode(),
    "empty.csv": b"",
    "bom_only.csv": BOM,
    "nul_bytes.csv": log(ATTITUDE, ATT_ROWS[:3]) + b"\0" * 64 + b"\r\n1,\0,2\r\n\0",
    "binary_garbage.bin": bytes(noise.randrange(256) for _ in range(2048)),
    "short_and_long_rows.csv": log(COMBINED, ["", ",", "1", "1,2,3", ",,,,,,,,,,,,,,,,,,,,,,,,"]),
    "cut_utf8_title.csv": BOM + ATTITUDE.encode()[:-2],
}


def main():
    folder = os.path.join(HERE, "csv_seeds")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(SEEDS.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(SEEDS), folder))


if __name__ == "__main__":
    main()
