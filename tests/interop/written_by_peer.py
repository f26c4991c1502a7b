"""Tables that other programs write, with five character fields, are opened
and searched by abonix-cli with the right records; records that python3-dbf
marks deleted stay marked when abonix-cli changes the records around them.

  written_by_peer.py ABONIX_CLI dbfcreate|ogr2ogr|python3-dbf|python3-dbf-deleted
"""
import os
import subprocess
import sys

from interop_support import (FIELDS, SYSTEM_PYTHON, Cli, Failure, check, need_module, need_program, run_cases,
                             scratch_dir)

ROWS = [
    ("2354257", "Петров П.П.", "ул. Ленина", "10", "1"),
    ("1234", "Песков А.А.", "ул. Ленина", "9", "12"),
    ("1294", "петров п.п.", "ул. Кирова", "1", ""),
    ("1324", "Ёлкина Ю.Ю.", "пр. Мира", "12", "7"),
    ("9876543210", "Яшин Л.И.", "ул. Кирова", "1а", "250"),
    ("21", "Юдин А.А.", "ул. Ленина", "1", "3"),
]


def make_with_shapelib(path):
    spec = []
    for name, length in FIELDS:
        spec += ["-s", name, str(length)]
    run(["dbfcreate", path] + spec)
    for row in ROWS:  # dbfadd takes the values as the table's bytes
        run([b"dbfadd", path.encode()] + [v.encode("cp866") for v in row])


def make_with_ogr2ogr(path):
    source = os.path.join(os.path.dirname(path), "source.csv")
    with open(source, "w", encoding="utf-8") as f:
        f.write(",".join(name for name, _ in FIELDS) + "\n")
        for row in ROWS:
            f.write(",".join('"%s"' % v for v in row) + "\n")
    with open(source[:-4] + ".csvt", "w") as f:  # the field widths
        f.write(",".join('"String(%d)"' % length for _, length in FIELDS) + "\n")
    run(["ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP866", path, source])


PYTHON_DBF = """
import sys, dbf
t = dbf.Table(sys.argv[1], 'TEL C(10); FIO C(30); UL C(30); DOM C(6); KV C(5)', codepage='cp866', dbf_type='db3')
t.open(dbf.READ_WRITE)
for line in sys.stdin.read().splitlines():
    t.append(tuple(line.split('\\t')))
for n in sys.argv[2:]:
    dbf.delete(t[int(n) - 1])
t.close()
"""


def make_with_python_dbf(path, deleted=()):
    rows = "\n".join("\t".join(row) for row in ROWS)
    run([SYSTEM_PYTHON, "-c", PYTHON_DBF, path] + [str(n) for n in deleted], stdin=rows)


def run(argv, stdin=None):
    result = subprocess.run(argv, capture_output=True, input=stdin.encode() if stdin else None)
    if result.returncode != 0:
        raise Failure("%r exited %d: %s" % (argv[0], result.returncode, result.stderr.decode(errors="replace")))


def expect(found, numbers):
    want = [(n, ROWS[n - 1]) for n in numbers]
    check(found == want, "found %r, expected %r" % (found, want))


def search_cases(cli, table):
    return [
        ("every record, in file order", lambda: expect(cli.find(table), [1, 2, 3, 4, 5, 6])),
        ("the count", lambda: check(cli.count(table) == len(ROWS), "count %d" % cli.count(table))),
        ("a surname prefix, case kept", lambda: expect(cli.find(table, "--fio", "Пе"), [1, 2])),
        ("a house with its blank", lambda: expect(cli.find(table, "--dom", "1 "), [3, 6])),
        ("street and house together", lambda: expect(cli.find(table, "--ul", "ул. Л", "--dom", "1"), [1, 6])),
        ("a full-width phone", lambda: expect(cli.find(table, "--tel", "9876543210"), [5])),
        ("a phone pattern", lambda: expect(cli.find(table, "--ext", "--tel", "12?4"), [2, 3])),
        # пр. before ул.; house 1 (with blanks) before 1а, 10 before 9
        ("sorted by address", lambda: expect(cli.find(table, "--sort", "adr"), [4, 3, 5, 6, 1, 2])),
        ("one record by number", lambda: check(cli.run("get", table, "4").split("\t")[2].rstrip() == ROWS[3][1],
                                               "get 4 gave the wrong record")),
    ]


def flags(path):
    """The deletion flag of every record, from the file's own bytes."""
    with open(path, "rb") as f:
        data = f.read()
    count = int.from_bytes(data[4:8], "little")
    header_len = int.from_bytes(data[8:10], "little")
    rec_len = int.from_bytes(data[10:12], "little")
    return [chr(data[header_len + i * rec_len]) for i in range(count)]


PYTHON_DBF_DELETED = """
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
print(''.join('*' if dbf.is_deleted(r) else ' ' for r in t))
t.close()
"""


def deleted_cases(cli, table):
    # Records 3 and 5 are marked deleted; the changes touch their neighbours.
    def marks_kept():
        cli.run("update", table, "2", "111", "Иванов И.И.", "ул. Мира", "5", "6")
        cli.run("update", table, "4", "222", "Сидоров С.С.", "ул. Мира", "7", "8")
        cli.run("append", table, "333", "Новиков Н.Н.", "ул. Мира", "9", "10")
        cli.run("delete", table, "1")  # the appended record moves into place 1
        check(flags(table) == [" ", " ", "*", " ", "*", " "], "deletion flags now %r" % flags(table))
        out = subprocess.run([SYSTEM_PYTHON, "-c", PYTHON_DBF_DELETED, table], capture_output=True, text=True)
        check(out.returncode == 0, "python3-dbf cannot read the table: " + out.stderr)
        check(out.stdout.rstrip("\n") == "  * * ", "python3-dbf sees deletion marks %r" % out.stdout)

    def still_found():
        found = [rec[1] for _, rec in cli.find(table)]
        check(found[2] == ROWS[2][1] and found[4] == ROWS[4][1], "marked records not read: %r" % found)

    return [("records marked deleted are still read", still_found),
            ("changes around them keep the marks", marks_kept)]


def main():
    cli, writer = Cli(sys.argv[1]), sys.argv[2]
    table = os.path.join(scratch_dir(), "phones.dbf")
    try:
        if writer == "dbfcreate":
            need_program("dbfcreate", "shapelib")
            make_with_shapelib(table)
        elif writer == "ogr2ogr":
            need_program("ogr2ogr", "gdal-bin")
            make_with_ogr2ogr(table)
        else:
            need_module("dbf", "python3-dbf")
            make_with_python_dbf(table, deleted=(3, 5) if writer == "python3-dbf-deleted" else ())
    except Failure as e:
        print("FAILED: %s could not make the table: %s" % (writer, e))
        sys.exit(1)
    run_cases(deleted_cases(cli, table) if writer == "python3-dbf-deleted" else search_cases(cli, table))


if __name__ == "__main__":
    main()
