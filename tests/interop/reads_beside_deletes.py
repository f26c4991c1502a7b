"""One abonix-cli process after another deletes records by `delete --expect`
at the front of a table of 15,000 records that stand throughout, while
others count them with `find --count` and list them with `export --trim`:
every count and every export has each standing record exactly once. Each
delete moves the table's last record, one that stands, to the front, past
which a read may already be.

  reads_beside_deletes.py ABONIX_CLI
"""
import csv
import io
import os
import subprocess
import sys
import threading

from interop_support import Cli, check, run_cases, scratch_dir, write_table

DOOMED = 150
KEPT = 15000


def doomed(i):
    return ("D%d" % i, "Уходит", "ул. Ленина", "1", "1")


def kept(k):
    return ("K%d" % k, "Стоит", "ул. Мира", str(k % 300), str(k % 97))


def main():
    cli_path = sys.argv[1]
    cli = Cli(cli_path)
    table = os.path.join(scratch_dir(), "phones.dbf")
    write_table(table, [doomed(i) for i in range(DOOMED)] + [kept(k) for k in range(KEPT)])
    wanted = sorted("K%d" % k for k in range(KEPT))
    deleting = threading.Event()
    deleting.set()
    counts, exports, failures = [], [], []

    def delete():
        for n in range(DOOMED, 0, -1):  # the front's last first, so that record n is still doomed(n - 1)
            result = subprocess.run([cli_path, "delete", table, str(n), "--expect"] + list(doomed(n - 1)),
                                    capture_output=True)
            if result.returncode != 0:
                failures.append(result.stderr.decode(errors="replace"))
        deleting.clear()

    def count():
        while deleting.is_set():
            counts.append(cli.count(table, "--fio", "Стоит"))

    def export():
        while deleting.is_set():
            rows = list(csv.reader(io.StringIO(cli.run("export", table, "--trim"))))[1:]
            exports.append(sorted(row[0] for row in rows if row[0].startswith("K")))

    threads = [threading.Thread(target=t) for t in (delete, count, export)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("%d deletes, %d counts and %d exports meanwhile" % (DOOMED, len(counts), len(exports)))

    def every_delete_made():
        check(not failures, "deletes failed: %s" % failures[:3])
        check(cli.count(table) == KEPT, "the table holds %d records" % cli.count(table))

    def every_count_whole():
        wrong = [c for c in counts if c != KEPT]
        check(counts and not wrong, "%d of %d counts were not %d: %r" % (len(wrong), len(counts), KEPT, wrong[:5]))

    def every_export_whole():
        wrong = [len(e) for e in exports if e != wanted]
        check(exports and not wrong, "%d of %d exports lacked or doubled standing records (rows: %r)" %
              (len(wrong), len(exports), wrong[:5]))

    run_cases([("every delete made", every_delete_made), ("every count whole", every_count_whole),
               ("every export whole", every_export_whole)])


if __name__ == "__main__":
    main()
