#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from files the program makes.

Usage: fuzz/make_seeds.py BUILD_DIR

Journal images come from o340-sim (--save-image), journal files from
journex-cli decode, archives from journex-cli sync; line recordings of the
transfer are built packet by packet from those images. Each real file is
joined by a few damaged copies. The seeds are small on purpose: the
fuzzer grows its own corpus from them. Files of the corpus folders that
this script does not make (inputs a fuzzer found worth keeping) stay.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8C if crc & 1 else crc >> 1
    return crc


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


class Tools:
    def __init__(self, build, scratch):
        self.cli = os.path.join(build, "src", "cli", "journex-cli")
        self.sim = os.path.join(build, "tools", "o340-sim", "o340-sim")
        self.scratch = scratch

    def image(self, events, ring_start=0, seed=1):
        path = os.path.join(self.scratch, f"image-{events}-{ring_start}-{seed}.bin")
        sim = subprocess.Popen(
            [self.sim, "--pty", "--quiet", "--events", str(events), "--ring-start",
             str(ring_start), "--seed", str(seed), "--save-image", path],
            stdout=subprocess.PIPE)
        sim.stdout.readline()  # the device: the image is written by now
        sim.send_signal(signal.SIGKILL)
        sim.wait()
        with open(path, "rb") as f:
            return bytearray(f.read())

    def decode(self, image):
        src = os.path.join(self.scratch, "decode.bin")
        out = os.path.join(self.scratch, "decode.mes")
        with open(src, "wb") as f:
            f.write(image)
        subprocess.run([self.cli, "decode", src, "-o", out], check=True,
                       stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()

    def sync(self, journal, archive, days):
        folder = tempfile.mkdtemp(dir=self.scratch)
        j = os.path.join(folder, "journal.mes")
        a = os.path.join(folder, "Archive_Journex-KUZ.mes")
        with open(j, "wb") as f:
            f.write(journal)
        with open(a, "wb") as f:
            f.write(archive)
        subprocess.run([self.cli, "sync", j, a, "--yes", "--days", str(days)], check=True,
                       stdout=subprocess.DEVNULL, cwd=folder)
        with open(a, "rb") as f:
            return f.read()


def event_lines(journal_file):
    return journal_file.split(b"\r\n")[1:-1]


def journal_file(lines):
    return b"".join(l + b"\r\n" for l in [str(len(lines)).encode()] + lines)


def packets(image, count):
    out = []
    for k in range(count):
        p = bytes([0x55, 0x7F, k >> 8, k & 0xFF]) + bytes(image[128 * k:128 * k + 128])
        out.append(p + bytes([crc8(p)]))
    return out


def ack(k):
    a = bytes([0xAA, 0xFD, 0x0F, k & 0xFF, 0])
    return a + bytes([crc8(a)])


def line(parts):
    """The transfer target's line: 0xFF is escaped, ('wait', n) is n time-outs."""
    out = bytearray()
    for part in parts:
        if isinstance(part, tuple):
            out += bytes([0xFF, part[1]])
        else:
            out += bytes(part).replace(b"\xff", b"\xff\x00")
    return bytes(out)


def transfer_seeds(image):
    count = struct.unpack(">H", bytes(image[0:2]))[0]
    n = min(124 if count // 8 + 5 == 125 else count // 8 + 5, 125)
    ps = packets(image, n)
    clean = []
    for k, p in enumerate(ps):
        clean += [p, ack(k)]
    put("transfer", "complete", b"\x00" + line(clean))
    bad = bytearray(ps[0])
    bad[-1] ^= 0xFF
    put("transfer", "bad-crc-then-good", b"\x00" + line([bytes(bad)] + clean))
    second = bytearray(ps[1])
    second[1] = 0x7E
    put("transfer", "noise-and-bad-second-start",
        b"\x00" + line([b"\x13\x37\x55\x00" * 10, ps[0], ack(0), bytes(second)] + clean[2:]))
    put("transfer", "silent-after-two", b"\x00" + line(clean[:4]))
    put("transfer", "waits-inside-packets",
        b"\x00" + line([ps[0][:60], ("wait", 3), ps[0][60:], ack(0)] + clean[2:]))
    put("transfer", "cancelled", b"\x03" + line(clean))
    big = bytearray(image)
    big[0:2] = struct.pack(">H", 5000)
    put("transfer", "count-beyond-the-image", b"\x00" + line([packets(big, 1)[0], ack(0)]))


def criteria(by_system=0, pult=0, rpu=0, rpu_numbers=(0, 0, 0, 0), rpd=0, rpd_range=(0, 0),
             gsm=0, by_zone=0, zones=(), by_date=0, period=(0, 0, 0, 0, 0, 0), by_event=0,
             events=()):
    b = bytes([by_system, pult, rpu, *rpu_numbers, rpd])
    b += struct.pack(">ii", *rpd_range)
    b += bytes([gsm, by_zone] + [1 if z in zones else 0 for z in range(1, 17)])
    b += bytes([by_date]) + struct.pack(">iiiiii", *period)
    b += bytes([by_event] + [1 if e in events else 0 for e in range(15)])
    return b


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp()
    try:
        tools = Tools(build, scratch)
        small = tools.image(3, 1, seed=5)
        full = tools.image(968, 400, seed=7)
        usual = tools.image(300, 123, seed=9)
        # Text seeds come from a short journal: small inputs fuzz faster.
        short = tools.image(40, 13, seed=11)

        # The decoder: real images, and damaged ones.
        put("decoder", "events-3-ring-1", small)
        put("decoder", "events-300-ring-123", usual)
        put("decoder", "events-968-ring-400", full)
        damaged = bytearray(usual)
        damaged[0:2] = struct.pack(">H", 5000)
        put("decoder", "count-beyond-the-image", damaged)
        damaged = bytearray(usual)
        damaged[512 + 16 * 5] = 42
        put("decoder", "event-code-42-in-slot-5", damaged)
        damaged = bytearray(usual)
        damaged[512 + 5:512 + 8] = b"\x00\x00\x00"
        put("decoder", "zero-date-in-slot-0", damaged)
        damaged = bytearray(usual)
        damaged[512 + 16 * 122 + 4] = 0x9A
        put("decoder", "unreadable-hour-met-by-the-wrap-correction", damaged)
        damaged = bytearray(small)
        damaged[2:4] = struct.pack(">H", 9)
        put("decoder", "ring-start-beyond-the-count", damaged)

        # Journal files: real ones, an archive with a lost-events marker,
        # and damaged ones.
        j_small = tools.decode(small)
        j_short = tools.decode(short)
        lines = event_lines(j_short)
        old = journal_file(lines[:12])
        archive = tools.sync(journal_file(lines[25:]), old, 366)
        put("journal_file", "decoded-3", j_small)
        put("journal_file", "decoded-40", j_short)
        put("journal_file", "archive-with-marker", archive)
        put("journal_file", "count-beyond-the-lines", b"2000000000\r\n" + j_small.split(b"\r\n", 1)[1])
        put("journal_file", "count-not-a-number", b"3x\r\n" + j_small.split(b"\r\n", 1)[1])
        put("journal_file", "count-negative", b"-3\r\n" + j_small.split(b"\r\n", 1)[1])
        put("journal_file", "lone-lf-and-cr", j_small.replace(b"\r\n", b"\n").replace(b"\n", b"\r", 2))
        put("journal_file", "nul-inside", j_small[:40] + b"\x00" + j_small[40:])
        put("journal_file", "second-line-short", b"1\r\nabcR\r\n")
        put("journal_file", "not-a-journal", b"hello\r\nhello world\r\n")
        put("journal_file", "marker-first", journal_file([lines[0][:0] + b" R!!!R"] + lines[:2]))

        # Settings: what was typed into the days edit, a line end, the file.
        put("settings", "defaults", b"366\n366\r\n0\r\n")
        put("settings", "txt-and-a-third-line", b"30\n30\r\n1\r\nx\r\n")
        put("settings", "too-many-days-typed", b"500\n12\r\n0\r\n")
        put("settings", "not-a-number", b"abc\nabc\r\n0\r\n")
        put("settings", "one-line", b"0\n1\r\n")
        put("settings", "empty", b"\n")
        put("settings", "out-of-range", b"+5\n99999999999\r\n-1\r\nrest\r\n")

        # Synchronisation: answers, days, the journal's lines, "\n%%\n",
        # the chosen file.
        def sync_seed(name, journal, file, answers=0, days=366):
            put("sync", name, bytes([answers, (days - 1) % 256]) + b"\r\n".join(journal) +
                b"\n%%\n" + file)
        sync_seed("overlap-file-first", lines[10:], journal_file(lines[:20]))
        sync_seed("overlap-journal-first", lines[:20], journal_file(lines[10:]))
        sync_seed("gap-file-first", lines[25:], journal_file(lines[:12]), days=1)
        sync_seed("gap-journal-first", lines[:12], journal_file(lines[25:]))
        sync_seed("gap-answered-no", lines[25:], journal_file(lines[:12]), answers=2)
        sync_seed("same-events", lines[:10], journal_file(lines[:10]))
        sync_seed("archive-with-marker", lines[30:], archive, days=2)
        sync_seed("file-not-chronological", lines[25:], journal_file(lines[20:0:-1]))
        sync_seed("count-beyond-the-lines", lines[25:], b"500\r\n" + journal_file(lines[:3]).split(b"\r\n", 1)[1])
        sync_seed("settings-asked-for", lines[25:], journal_file(lines[:12]), answers=1)

        # The transfer: recordings of the line.
        transfer_seeds(small)

        # The filter: criteria, then the journal's event lines.
        body = b"\r\n".join(lines)
        put("filter", "pult", criteria(by_system=1, pult=1) + body)
        put("filter", "rpu-rpd-gsm", criteria(by_system=1, rpu=1, rpu_numbers=(1, 0, 1, 0), rpd=1,
                                              rpd_range=(0, 191), gsm=1) + body)
        put("filter", "zones-1-3-12", criteria(by_zone=1, zones=(1, 3, 12)) + body)
        put("filter", "period", criteria(by_date=1, period=(0, 0, 1, 30, 11, 3)) + body)
        put("filter", "events", criteria(by_event=1, events=(0, 2, 5, 14)) + body)
        put("filter", "period-end-before-start", criteria(by_date=1, period=(20, 5, 3, 10, 3, 1)) + body)
        put("filter", "everything", criteria(1, 1, 1, (1, 1, 1, 1), 1, (191, 0), 1, 1,
                                             range(1, 17), 1, (0, 0, 0, 30, 11, 93), 1,
                                             range(15)) + body)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
