"""Tables whose header counts more records than the file holds (a table
cut short, a count another program left wrong): abonix-cli changes only
the records the file holds, appends right after the last of them, refuses
a change beyond them with nothing written, and writes the count the file
then holds, so that dbfread and dbfdump read exactly the records, with no
record of NUL bytes.

  short_tables.py ABONIX_CLI
"""
import os
import shutil
import struct
import subprocess
import sys

from interop_support import (SYSTEM_PYTHON, Cli, check, read_with_dbfdump, read_with_dbfread, run_cases, scratch_dir,
                             write_table)

NEW = ("9876543210", "Петров-Водкин К.С.", "пл. Революции", "1а", "7")


def rows(n):
    return [("%d" % (1000 + i), "Абонент %d" % i, "ул. Ленина", str(i), "1") for i in range(n)]


def short_table(path, records, count, end_mark=True):
    """A table of `records` records whose header counts `count`."""
    write_table(path, rows(records))
    with open(path, "r+b") as f:
        f.seek(4)
        f.write(struct.pack("<I", count))
        if not end_mark:
            f.truncate(os.path.getsize(path) - 1)


def main():
    cli = Cli(sys.argv[1])
    table = os.path.join(scratch_dir(), "phones.dbf")
    readers = [("the store", lambda: [rec for _, rec in cli.find(table)])]
    if subprocess.run([SYSTEM_PYTHON, "-c", "import dbfread"], capture_output=True).returncode == 0:
        readers.append(("dbfread", lambda: read_with_dbfread(table)[0]))
    if shutil.which("dbfdump"):
        readers.append(("dbfdump", lambda: read_with_dbfdump(table)))

    def read_exactly(expected):
        header_len, rec_len = 32 + 32 * 5 + 1, 1 + 10 + 30 + 30 + 6 + 5
        check(os.path.getsize(table) == header_len + len(expected) * rec_len + 1,
              "the file is %d bytes long for %d records" % (os.path.getsize(table), len(expected)))
        with open(table, "rb") as f:
            check(struct.unpack("<I", f.read(8)[4:8])[0] == len(expected), "the header's count is not the records'")
        for name, read in readers:
            check(read() == expected, "%s reads %r" % (name, read()))

    def append_after(count):
        def case():
            short_table(table, 5, count)
            check(cli.run("append", table, *NEW) == "6\n", "the new record is not number 6")
            read_exactly(rows(5) + [NEW])
        return case

    def cut_after_19():
        short_table(table, 19, 30, end_mark=False)
        with open(table, "rb") as f:
            before = f.read()
        for args in (["delete", table, "30"], ["delete", table, "20"], ["update", table, "25"] + list(NEW)):
            result = subprocess.run([sys.argv[1]] + args, capture_output=True)
            check(result.returncode == 4 and table in result.stderr.decode(), "%s exited %d" % (args, result.returncode))
            with open(table, "rb") as f:
                check(f.read() == before, "%s wrote to the table" % args)
        check(cli.run("delete", table, "19") == "18\n", "delete 19 does not leave 18 records")
        read_exactly(rows(18))
        check(cli.run("delete", table, "1") == "17\n", "delete 1 does not leave 17 records")
        read_exactly([rows(18)[17]] + rows(18)[1:17])

    run_cases([("count 6 on 5 records: an append is record 6", append_after(6)),
               ("count 50,000,000 on 5 records: an append is record 6", append_after(50000000)),
               ("count 30 on a file cut after 19 records", cut_after_19)])


if __name__ == "__main__":
    main()
