"""abonix-cli on a disk that is full for the table: its file may not grow
(RLIMIT_FSIZE, as a full disk or a quota does). An append fails with the
error (EFBIG: the program ignores the limit's signal, which would kill it
at the write) and leaves the table's bytes as they were; overwrites and
deletes, which need no room, go through. The store, dbfread and dbfdump
read every record afterwards. A repair whose copy finds no room leaves no
copy and the table as it was, names EFBIG, and a repair with room
afterwards goes through, whatever the first left behind.

  full_disk.py ABONIX_CLI
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

from interop_support import (SYSTEM_PYTHON, Cli, check, read_with_dbfdump, read_with_dbfread, run_cases, scratch_dir,
                             write_table)

START = [
    ("2354257", "Воронцова В.И.", "ул. Восточная", "121", "49"),
    ("6639906", "Гончаров Ф.А.", "пр. Куйбышева", "185", "53"),
    ("613214", "Попов А.Э.", "ул. Вокзальная", "176", "15"),
]
NEW = ("1234", "Ёлкина Ю.", "ул. Ленина", "10", "1")


def limited(room, ignore_signal):
    def set_limit(path):
        def preexec():
            limit = os.path.getsize(path) + room
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore_signal else signal.SIG_DFL)
        return preexec
    return set_limit


def main():
    cli = Cli(sys.argv[1])
    table = os.path.join(scratch_dir(), "phones.dbf")
    have_dbfread = subprocess.run([SYSTEM_PYTHON, "-c", "import dbfread"], capture_output=True).returncode == 0

    def readers_see(rows):
        check([rec for _, rec in cli.find(table)] == rows, "the store reads %r" % cli.find(table))
        if have_dbfread:
            check(read_with_dbfread(table)[0] == rows, "dbfread reads %r" % (read_with_dbfread(table)[0],))
        if shutil.which("dbfdump"):
            check(read_with_dbfdump(table) == rows, "dbfdump reads %r" % read_with_dbfdump(table))

    def append_refused(room, ignore_signal):
        def case():
            write_table(table, START)
            with open(table, "rb") as f:
                before = f.read()
            result = subprocess.run([sys.argv[1], "append", table] + list(NEW), capture_output=True,
                                    preexec_fn=limited(room, ignore_signal)(table))
            # The program ignores the limit's signal itself, so the error is told either way.
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 4 and "EFBIG" in err and table in err,
                  "append exited %d: %s" % (result.returncode, err))
            with open(table, "rb") as f:
                check(f.read() == before, "the table's bytes changed")
            readers_see(START)
            cli.run("append", table, *NEW)  # room again: the append is made as always
            readers_see(START + [NEW])
        return case

    def change_without_room(args, rows):
        def case():
            write_table(table, START)
            result = subprocess.run([sys.argv[1]] + args[:1] + [table] + args[1:], capture_output=True,
                                    preexec_fn=limited(0, False)(table))
            check(result.returncode == 0, "%s exited %d: %s" % (args[0], result.returncode, result.stderr))
            readers_see(rows)
        return case

    def repair_without_room_for_the_copy(ignore_signal):
        def case():
            write_table(table, START)
            with open(table, "r+b") as f:
                f.seek(4)
                f.write(bytes([len(START) + 1, 0, 0, 0]))  # one record more than the file holds
            with open(table, "rb") as f:
                damaged = f.read()
            backup = table + ".bak"
            if os.path.exists(backup):
                os.remove(backup)
            result = subprocess.run([sys.argv[1], "check", table, "--repair"], capture_output=True,
                                    preexec_fn=limited(-100, ignore_signal)(table))
            # The program ignores the limit's signal itself, so the error is told either way.
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 1 and "EFBIG" in err and backup in err,
                  "check --repair exited %d: %s" % (result.returncode, err))
            check(sorted(os.listdir(os.path.dirname(table))) == ["phones.dbf"],
                  "left behind: %r" % os.listdir(os.path.dirname(table)))
            with open(table, "rb") as f:
                check(f.read() == damaged, "the table's bytes changed")
            result = subprocess.run([sys.argv[1], "check", table, "--repair"], capture_output=True)
            check(result.returncode == 0, "the next repair exited %d: %s" % (result.returncode, result.stderr))
            with open(backup, "rb") as f:
                check(f.read() == damaged, "the copy is not the table as it was")
            check(sorted(os.listdir(os.path.dirname(table))) == ["phones.dbf", "phones.dbf.bak"],
                  "left behind: %r" % os.listdir(os.path.dirname(table)))
            readers_see(START)
        return case

    run_cases([
        ("repair, no room for the copy, EFBIG", repair_without_room_for_the_copy(True)),
        ("repair, no room for the copy, SIGXFSZ at its default", repair_without_room_for_the_copy(False)),
        ("append, no room, EFBIG", append_refused(0, True)),
        ("append, room for part of the record, EFBIG", append_refused(20, True)),
        ("append, no room, SIGXFSZ at its default", append_refused(0, False)),
        ("overwrite, no room", change_without_room(["update", "2"] + list(NEW), [START[0], NEW, START[2]])),
        ("delete, no room", change_without_room(["delete", "1"], [START[2], START[1]])),
    ])


if __name__ == "__main__":
    main()
