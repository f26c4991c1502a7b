#!/usr/bin/env python3
"""Times abonix-cli export of a whole table to a CSV file against abonix-cli
import of that file into an empty table of the same layout, as whole
processes; the goal is an import within 3x the export. The first round also
checks that the imported table is the original byte for byte.

  bench/import_export.py --cli build/src/cli/abonix-cli              # 1M records in /tmp, 5 rounds
  bench/import_export.py --cli build/src/cli/abonix-cli --records 10000000 --runs 3
  bench/import_export.py --cli build/src/cli/abonix-cli --table /tmp/pb1m.dbf --format tsv
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

GENERATOR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "make_phonebook.py")


def empty_copy(table, path):
    """The table's header with the count 0, then the end mark."""
    with open(table, "rb") as f:
        head = f.read(32)
        header_len = struct.unpack("<H", head[8:10])[0]
        header = bytearray(head + f.read(header_len - 32))
    header[4:8] = bytes(4)
    with open(path, "wb") as f:
        f.write(header + b"\x1a")


def timed(argv, stdout):
    start = time.perf_counter()
    result = subprocess.run(argv, stdout=stdout, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("%s exited %d: %s" % (" ".join(argv), result.returncode, result.stderr.decode(errors="replace")))
    return elapsed


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True)
    p.add_argument("--table", help="an existing table (otherwise one is generated in /tmp)")
    p.add_argument("--records", type=int, default=1_000_000)
    p.add_argument("--generator", default=GENERATOR)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--format", choices=["csv", "tsv"], default="csv")
    o = p.parse_args()

    table = o.table or "/tmp/abonix-import-export-%d.dbf" % o.records
    if not os.path.exists(table):
        print("generating %s" % table, file=sys.stderr)
        subprocess.run([sys.executable, o.generator, table, "--records", str(o.records)], check=True)
    work = tempfile.mkdtemp(prefix="abonix-bench-")
    try:
        text = os.path.join(work, "table." + o.format)
        empty = os.path.join(work, "empty.dbf")
        target = os.path.join(work, "target.dbf")
        empty_copy(table, empty)
        exports, imports = [], []
        for run in range(o.runs):
            with open(text, "wb") as out:
                exports.append(timed([o.cli, "export", table, "--format", o.format], out))
            shutil.copyfile(empty, target)
            imports.append(timed([o.cli, "import", target, text, "--format", o.format], subprocess.DEVNULL))
            if run == 0 and not same_bytes(table, target):
                sys.exit("the imported table differs from %s" % table)
        size = os.path.getsize(table)
        print("table %s: %d bytes; %s file %d bytes; %d runs; the imported table is the original byte for byte"
              % (table, size, o.format, os.path.getsize(text), o.runs))
        print("| command | median s | min s | max s |")
        print("|---|---|---|---|")
        for name, times in [("export TABLE --format %s > FILE" % o.format, exports),
                            ("import EMPTY FILE --format %s" % o.format, imports)]:
            print("| %s | %.3f | %.3f | %.3f |" % (name, statistics.median(times), min(times), max(times)))
        print("import / export (medians): %.2f (goal: at most 3)" % (statistics.median(imports) /
                                                                     statistics.median(exports)))
    finally:
        shutil.rmtree(work, True)


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


if __name__ == "__main__":
    main()
