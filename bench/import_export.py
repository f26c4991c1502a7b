#!/usr/bin/env python3
"""Times abonix-cli export of a whole table to a CSV file against abonix-cli
import of that file into an empty table of the same layout, as whole
processes, with each one's peak memory (the largest resident set the system
reports for the process); the goals are an import within 3x the export and
under 64 MiB. The first round also checks that the imported table is the
original byte for byte. With --lock-wait, one more import runs while an
append of one record to the same table starts shortly after it: the append
waits for the import's change lock, and its time is how long a writer waits.

  bench/import_export.py --cli build/src/cli/abonix-cli --table /tmp/pb1m.dbf
  bench/import_export.py --cli build/src/cli/abonix-cli --records 10000000 --runs 3   # generates the table if missing
  bench/import_export.py --cli build/src/cli/abonix-cli --table /tmp/pb1m.dbf --format tsv --lock-wait

--generator names another program that writes a table of N records (GEN OUT --records N) than the
project's own data/make_phonebook.py.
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

# The project's own generator of phone books: GEN OUT --records N.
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


GNU_TIME = "/usr/bin/time"


def timed(argv, stdout):
    """Seconds and peak resident KiB of the process. GNU time reports the
    peak of the program alone; without it the peak is the child's as this
    script forked it, which counts the forked interpreter's pages too."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as err:
        wrapped = [GNU_TIME, "-q", "-f", "%M", "-o", peak.name] + argv if os.access(GNU_TIME, os.X_OK) else argv
        start = time.perf_counter()
        process = subprocess.Popen(wrapped, stdout=stdout, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            err.seek(0)
            sys.exit("%s exited %d: %s" % (" ".join(argv), code, err.read().decode(errors="replace")))
        told = peak.read().decode().strip()
    return elapsed, int(told) if told else usage.ru_maxrss


def lock_wait(cli, empty, target, text, text_format, delay=0.05):
    """Seconds an append started `delay` after an import waits, and the import's own seconds."""
    shutil.copyfile(empty, target)
    start = time.perf_counter()
    importer = subprocess.Popen([cli, "import", target, text, "--format", text_format], stdout=subprocess.DEVNULL)
    time.sleep(delay)
    asked = time.perf_counter()
    subprocess.run([cli, "append", target, "1", "2", "3", "4", "5"], stdout=subprocess.DEVNULL, check=True)
    waited = time.perf_counter() - asked
    if importer.wait() != 0:
        sys.exit("the import exited %d" % importer.returncode)
    return waited, time.perf_counter() - start


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True)
    p.add_argument("--table", help="an existing table (otherwise one is generated in /tmp)")
    p.add_argument("--records", type=int, default=1_000_000)
    p.add_argument("--generator", default=GENERATOR,
                   help="the program that writes a table when it is missing: GEN OUT --records N")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--format", choices=["csv", "tsv"], default="csv")
    p.add_argument("--lock-wait", action="store_true", help="time an append that waits for an import")
    o = p.parse_args()

    table = o.table or "/tmp/abonix-import-export-%d.dbf" % o.records
    if not os.path.exists(table):
        print("generating %s" % table, file=sys.stderr)
        command = [o.generator] if os.access(o.generator, os.X_OK) else [sys.executable, o.generator]
        subprocess.run(command + [table, "--records", str(o.records)], check=True)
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
        print("| command | median s | min s | max s | peak MiB |")
        print("|---|---|---|---|---|")
        for name, runs in [("export TABLE --format %s > FILE" % o.format, exports),
                           ("import EMPTY FILE --format %s" % o.format, imports)]:
            times = [t for t, _ in runs]
            peak = max(kib for _, kib in runs) / 1024
            print("| %s | %.3f | %.3f | %.3f | %.1f |" % (name, statistics.median(times), min(times), max(times),
                                                         peak))
        print("import / export (medians): %.2f (goal: at most 3)" % (statistics.median(t for t, _ in imports) /
                                                                     statistics.median(t for t, _ in exports)))
        print("import's peak memory: %.1f MiB (goal: under 64)" % (max(kib for _, kib in imports) / 1024))
        if o.lock_wait:
            waits = [lock_wait(o.cli, empty, target, text, o.format) for _ in range(o.runs)]
            print("an append started 0.05 s after an import waited %.3f s (median; the import took %.3f s)"
                  % (statistics.median(w for w, _ in waits), statistics.median(i for _, i in waits)))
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
