#!/usr/bin/env python3
"""The import of a CSV into a database's data file as a short script with Python's csv module
does it, for the whole-process comparison with `tovmu --import` (bench/csv_import_compare.sh):
the rows read as UTF-8 (a byte-order mark skipped), each value checked against its field's
width and code page 437 and put in its columns, every line 79 characters and CR LF, written to
a temporary file beside the data file, synced and renamed over it, the directory synced.
It does less than tovmu: no first-row detection, no locks, no rebuild of the index files.

    csv_import.py DATA-FILE WIDTH... < CSV
"""
import csv
import os
import sys


def main():
    data_file = sys.argv[1]
    widths = [int(w) for w in sys.argv[2:]]
    starts = [sum(widths[:k]) for k in range(len(widths))]
    record = sum(widths)
    lines = []
    reader = csv.reader(open(sys.stdin.fileno(), encoding="utf-8-sig", newline=""))
    next(reader)  # the row of names
    for number, row in enumerate(reader, start=2):
        line = bytearray(b" " * 79)
        for k, value in enumerate(row):
            room = widths[k] if k < len(widths) else 79 - record
            start = starts[k] if k < len(widths) else record
            code = value.rstrip(" ").encode("cp437")
            if len(code) > room or any(c < 32 or c == 127 for c in code):
                sys.exit(f"row {number}, column {k + 1}: refused")
            line[start:start + len(code)] = code
        if line[:10] == b" " * 10:
            sys.exit(f"row {number}: the door would skip it")
        lines.append(bytes(line))
    temporary = data_file + ".py-new"
    with open(temporary, "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))
        out.flush()
        os.fsync(out.fileno())
    os.rename(temporary, data_file)
    directory = os.open(os.path.dirname(os.path.abspath(data_file)), os.O_RDONLY)
    os.fsync(directory)
    os.close(directory)


if __name__ == "__main__":
    main()
