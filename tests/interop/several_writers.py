"""Four abonix-cli processes append 300 records each to one table while
another searches it: every append reported as written is in the table
once, read back by the store, dbfread and dbfdump, and no search saw a
record half written.

  several_writers.py ABONIX_CLI
"""
import os
import shutil
import subprocess
import sys
import threading

from interop_support import (SYSTEM_PYTHON, Cli, check, read_with_dbfdump, read_with_dbfread, run_cases, scratch_dir,
                             write_table)

WRITERS = 4
APPENDS = 300
START = [("100", "Первый А.А.", "ул. Ленина", "1", "1")]


def record(writer, i):
    """Its fields all name the writer and the number, so that a torn record shows."""
    return ("%d%04d" % (writer, i), "Писатель %d-%d" % (writer, i), "ул. %d-%d" % (writer, i), str(writer), str(i))


def whole(rec):
    if rec in START:
        return True
    writer, i = int(rec[3]), int(rec[4])
    return rec == record(writer, i)


def main():
    cli = Cli(sys.argv[1])
    table = os.path.join(scratch_dir(), "phones.dbf")
    write_table(table, START)
    reported = [[] for _ in range(WRITERS)]
    failures = []
    torn = []
    searches = [0]
    writing = threading.Event()

    def write(writer):
        for i in range(APPENDS):
            rec = record(writer, i)
            result = subprocess.run([sys.argv[1], "append", table] + list(rec), capture_output=True)
            if result.returncode == 0:
                reported[writer].append(rec)
            else:
                failures.append(result.stderr.decode(errors="replace"))

    def search():
        while writing.is_set():
            torn.extend(rec for _, rec in cli.find(table) if not whole(rec))
            searches[0] += 1

    writing.set()
    threads = [threading.Thread(target=write, args=(w,)) for w in range(WRITERS)]
    searcher = threading.Thread(target=search)
    for t in threads + [searcher]:
        t.start()
    for t in threads:
        t.join()
    writing.clear()
    searcher.join()
    expected = sorted(START + [rec for recs in reported for rec in recs])
    print("%d appends reported, %d failed, %d searches meanwhile" %
          (len(expected) - len(START), len(failures), searches[0]))

    def nothing_failed():
        check(not failures, "appends failed: %s" % failures[:3])

    def none_torn():
        check(not torn, "searches saw records half written: %r" % torn[:3])

    def every_append_once(read):
        def case():
            rows = read(table)
            check(sorted(rows) == expected, "%d records read, %d reported as written; missing %r" %
                  (len(rows), len(expected), sorted(set(expected) - set(rows))[:5]))
        return case

    cases = [("no append failed", nothing_failed), ("no search saw a torn record", none_torn),
             ("the store reads every append once", every_append_once(lambda t: [r for _, r in cli.find(t)]))]
    if subprocess.run([SYSTEM_PYTHON, "-c", "import dbfread"], capture_output=True).returncode == 0:
        cases.append(("dbfread reads every append once", every_append_once(lambda t: read_with_dbfread(t)[0])))
    if shutil.which("dbfdump"):
        cases.append(("dbfdump reads every append once", every_append_once(read_with_dbfdump)))
    run_cases(cases)


if __name__ == "__main__":
    main()
