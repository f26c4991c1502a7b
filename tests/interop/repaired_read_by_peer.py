"""Tables damaged the ways other programs leave them, mended by
`abonix-cli check --repair`: check is clean afterwards (but for deletion
marks, which stay), the copy holds the damaged bytes, and the other
program's reader reads what it reads from the table as it should be, while
abonix-cli reads every record.

  repaired_read_by_peer.py ABONIX_CLI dbfread|dbfdump|ogrinfo
"""
import os
import subprocess
import sys

from interop_support import (FIELDS, check, need_module, need_program, read_with_dbfdump, read_with_dbfread,
                             read_with_ogrinfo, run_cases, scratch_dir, write_table, Cli)

ROWS = [
    ("2354257", "Воронцова В.И.", "ул. Восточная", "121", "49"),
    ("6639906", "Гончаров Ф.А.", "пр. Куйбышева", "185", "53"),
    ("613214", "Ёлкин А.Э.", "ул. Вокзальная", "176", "15"),
]
HEADER_LEN = 32 + 32 * len(FIELDS) + 1
REC_LEN = 1 + sum(length for _, length in FIELDS)


def set_count(data, count):
    data[4:8] = count.to_bytes(4, "little")


def flag(data, n, mark):
    data[HEADER_LEN + (n - 1) * REC_LEN] = ord(mark)


def cut_record():
    return b" " + "7000001".encode("cp866").ljust(10) + "Юдин".encode("cp866")


# Each shape: how the sound table is damaged, and the deletion marks both have.
SHAPES = {
    "count one more": (lambda d: set_count(d, 4), ()),
    "count one less": (lambda d: set_count(d, 2), ()),
    "no end mark": (lambda d: d.pop(), ()),
    "bytes after the end mark": (lambda d: d.extend(b"\x00junk\r\n"), ()),
    "a cut last record": (lambda d: (d.pop(), d.extend(cut_record())), ()),
    "deleted flags and the count one more": (lambda d: set_count(d, 4), (2,)),
}

READERS = {
    "dbfread": (lambda: need_module("dbfread", "python3-dbfread"), lambda p: read_with_dbfread(p)[0]),
    "dbfdump": (lambda: need_program("dbfdump", "shapelib"), read_with_dbfdump),
    "ogrinfo": (lambda: need_program("ogrinfo", "gdal-bin"), lambda p: read_with_ogrinfo(p)[0]),
}


def write(path, deleted, damage=None):
    write_table(path, ROWS)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    for n in deleted:
        flag(data, n, "*")
    if damage:
        damage(data)
    with open(path, "wb") as f:
        f.write(data)
    return bytes(data)


def check_status(cli, table, *args):
    return subprocess.run([cli.path, "check", table] + list(args), capture_output=True)


def repair_case(cli, read, folder, name):
    damage, deleted = SHAPES[name]

    def case():
        sound = os.path.join(folder, "sound.dbf")
        write(sound, deleted)
        table = os.path.join(folder, name.replace(" ", "_") + ".dbf")
        damaged = write(table, deleted, damage)
        check(check_status(cli, table).returncode == 1, "check finds nothing wrong with the damaged table")
        repaired = check_status(cli, table, "--repair")
        after = check_status(cli, table)
        out = after.stdout.decode()
        if deleted:
            check(repaired.returncode == 1 and after.returncode == 1, "the deletion marks are no longer found")
            check(out.count("помечена удалённой") == len(deleted) and "Замечаний: %d." % len(deleted) in out,
                  "check after the repair says:\n" + out)
        else:
            check(repaired.returncode == 0, "check --repair exited %d:\n%s%s" % (
                repaired.returncode, repaired.stdout.decode(), repaired.stderr.decode()))
            check(after.returncode == 0, "check after the repair says:\n" + out)
        with open(table, "rb") as f:
            mended = f.read()
        with open(sound, "rb") as f:
            check(mended == f.read(), "the repaired table is not the sound one")
        with open(table + ".bak", "rb") as f:
            check(f.read() == damaged, "the copy does not hold the damaged bytes")
        expected = read(sound)
        check(read(table) == expected, "the reader reads %r, from the sound table %r" % (read(table), expected))
        check([rec for _, rec in cli.find(table)] == ROWS, "abonix-cli reads %r" % cli.find(table))

    return case


def main():
    cli, reader = Cli(sys.argv[1]), sys.argv[2]
    need, read = READERS[reader]
    need()
    folder = scratch_dir()
    run_cases([("%s, read by %s after the repair" % (name, reader), repair_case(cli, read, folder, name))
               for name in SHAPES])


if __name__ == "__main__":
    main()
