"""A table changed by abonix-cli (appends, updates, deletes) reads back the
same records and count in another program's reader, with no error, and the
bytes of its header other than the count, the date and the code-page byte
among them, are as they were.

  written_by_abonix.py ABONIX_CLI dbfread|dbfdump|ogrinfo
"""
import os
import sys

from interop_support import (Cli, check, header_and_descriptors, need_module, need_program, read_with_dbfdump,
                             read_with_dbfread, read_with_ogrinfo, run_cases, scratch_dir, write_table)

START = [
    ("2354257", "Воронцова В.И.", "ул. Восточная", "121", "49"),
    ("6639906", "Гончаров Ф.А.", "пр. Куйбышева", "185", "53"),
    ("613214", "Попов А.Э.", "ул. Вокзальная", "176", "15"),
]


def change_through_cli(cli, table):
    """The changes, and the records they leave by the store's rules: a
    delete moves the last record into the deleted one's place."""
    rows = list(START)
    for row in [("1234", "Ёлкина Ю.", "ул. Ленина", "10", "1"),
                ("9876543210", "Петров-Водкин Кузьма Сергеевич", "пл. Революции", "1а", ""),
                ("555", "Яшин Л.И.", "ул. Кирова", "9", "250")]:
        cli.run("append", table, *row)
        rows.append(row)
    updated = ("7000001", "Юдин А.А.", "ул. Ленина", "12", "7")
    cli.run("update", table, "2", *updated)
    rows[1] = updated
    cli.run("delete", table, "3")  # the last record moves into place 3
    rows[2] = rows.pop()
    cli.run("delete", table, str(len(rows)))  # the last record goes
    rows.pop()
    cli.run("update", table, str(len(rows)), "42", "Щукин Щ.Щ.", "ул. Щорса", "3", "4")
    rows[-1] = ("42", "Щукин Щ.Щ.", "ул. Щорса", "3", "4")
    return rows


READERS = {
    "dbfread": (lambda: need_module("dbfread", "python3-dbfread"), read_with_dbfread),
    "dbfdump": (lambda: need_program("dbfdump", "shapelib"), lambda path: (read_with_dbfdump(path), None)),
    "ogrinfo": (lambda: need_program("ogrinfo", "gdal-bin"), read_with_ogrinfo),
}


def main():
    cli, reader = Cli(sys.argv[1]), sys.argv[2]
    need, read = READERS[reader]
    need()
    table = os.path.join(scratch_dir(), "phones.dbf")
    write_table(table, START)
    before = header_and_descriptors(table)
    expected = change_through_cli(cli, table)

    def same_records():
        rows, count = read(table)
        check(rows == expected, "%s read %r, the store wrote %r" % (reader, rows, expected))
        check(count in (None, len(expected)), "%s counts %s records, the store wrote %d" % (reader, count, len(expected)))

    def same_as_abonix_reads():
        found = cli.find(table)
        check([rec for _, rec in found] == expected, "abonix-cli reads back %r" % found)

    def header_kept():
        check(header_and_descriptors(table) == before, "header bytes other than the count changed")
        with open(table, "rb") as f:
            head = f.read(32)
        check(head[29] == 0x26 and head[1:4] == bytes([124, 5, 17]), "code-page byte or date changed: %r" % head)

    run_cases([("%s reads the records the store wrote" % reader, same_records),
               ("abonix-cli reads the same records", same_as_abonix_reads),
               ("the header is kept but for the count", header_kept)])


if __name__ == "__main__":
    main()
