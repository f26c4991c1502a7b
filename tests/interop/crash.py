"""A change killed (SIGKILL) at each of its steps leaves a table that the
store, dbfread and dbfdump read without error, with no record lost: at
worst the record a delete moves shows twice until the next change, which
completes the delete from its journal; the change itself is either made
or not. The table then takes the next change as usual, and after it every
record shows once.

  crash.py ABONIX_CLI ABONIX_INTERRUPTED_CHANGE

Prints, per change, each kill point and what the readers found there.
"""
import collections
import os
import shutil
import subprocess
import sys

from interop_support import (SYSTEM_PYTHON, Cli, Failure, check, read_with_dbfdump, read_with_dbfread, run_cases,
                             scratch_dir, write_table)

START = [
    ("2354257", "Воронцова В.И.", "ул. Восточная", "121", "49"),
    ("6639906", "Гончаров Ф.А.", "пр. Куйбышева", "185", "53"),
    ("613214", "Попов А.Э.", "ул. Вокзальная", "176", "15"),
    ("1234", "Ёлкина Ю.", "ул. Ленина", "10", "1"),
    ("555", "Яшин Л.И.", "ул. Кирова", "9", "250"),
]
NEW = ("9876543210", "Петров-Водкин К.С.", "пл. Революции", "1а", "7")


def counts(rows):
    return collections.Counter(rows)


# Each change: its arguments, and for each record how often it may show
# after a kill (low, high); records not named must show exactly once.
def bounds_append():
    return ["append"] + list(NEW), {NEW: (0, 1)}


def bounds_update():
    return ["update", "2"] + list(NEW), {START[1]: (0, 1), NEW: (0, 1)}


def bounds_delete_middle():
    return ["delete", "2"], {START[1]: (0, 1), START[4]: (1, 2)}


def bounds_delete_last():
    return ["delete", "5"], {START[4]: (0, 1)}


CHANGES = [("append", bounds_append), ("update 2", bounds_update), ("delete 2 of 5", bounds_delete_middle),
           ("delete 5 of 5", bounds_delete_last)]


def readers():
    found = [("store", None)]
    if subprocess.run([SYSTEM_PYTHON, "-c", "import dbfread"], capture_output=True).returncode == 0:
        found.append(("dbfread", lambda path: read_with_dbfread(path)[0]))
    else:
        print("note: python3-dbfread is not installed; the store and dbfdump read the tables")
    if shutil.which("dbfdump"):
        found.append(("dbfdump", read_with_dbfdump))
    else:
        print("note: dbfdump (shapelib) is not installed")
    return found


def check_rows(reader, rows, bounds, where):
    seen = counts(rows)
    for row in set(START) | set(bounds) | set(seen):
        low, high = bounds.get(row, (1, 1) if row in START else (0, 0))
        check(low <= seen[row] <= high, "%s, %s: %r shows %d times (allowed %d to %d)" %
              (where, reader, row, seen[row], low, high))
    if START[1] in bounds and NEW in bounds:  # an update: the record is either old or new, never gone
        check(seen[START[1]] + seen[NEW] == 1, "%s, %s: the updated record shows %d times" %
              (where, reader, seen[START[1]] + seen[NEW]))


def main():
    cli, driver = Cli(sys.argv[1]), sys.argv[2]
    folder = scratch_dir()
    peers = readers()

    def read(name, fn, table):
        return [rec for _, rec in cli.find(table)] if fn is None else fn(table)

    def kill_everywhere(name, make):
        args, bounds = make()
        table = os.path.join(folder, "phones.dbf")
        write_table(table, START)
        steps = int(subprocess.run([driver, "0", table] + args, capture_output=True, check=True).stdout)
        outcomes = []
        for step in range(1, steps + 1):
            write_table(table, START)
            killed = subprocess.run([driver, str(step), table] + args, capture_output=True)
            check(killed.returncode == -9, "%s: step %d: the change was not killed (%d: %s)" %
                  (name, step, killed.returncode, killed.stderr.decode(errors="replace")))
            where = "%s, killed before step %d of %d" % (name, step, steps)
            seen = {}
            for reader, fn in peers:
                rows = read(reader, fn, table)
                check_rows(reader, rows, bounds, where)
                seen[reader] = len(rows)
            # The next change goes through, and nothing is lost by it.
            marker = ("1", "Метка", "", "", "")
            cli.run("append", table, *marker)
            after = counts(rec for _, rec in cli.find(table))
            check(after[marker] == 1 and all(after[row] >= 1 for row in START if row not in bounds) and
                  all(n == 1 for n in after.values()),
                  "%s: after the next append the store reads %r" % (where, after))
            outcomes.append("before step %d: %s" % (step, ", ".join("%s %d" % kv for kv in seen.items())))
        print("%s: %d kill points; records read: %s" % (name, steps, "; ".join(outcomes)))

    run_cases([(name, lambda name=name, make=make: kill_everywhere(name, make)) for name, make in CHANGES])


if __name__ == "__main__":
    main()
