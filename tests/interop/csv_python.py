"""CSV and TSV between abonix-cli and an independent reader and writer,
Python's csv module: what export writes, csv reads as the same cells as
abonix-cli find prints; what csv writes, import appends as the same
values; a value with a line break is refused with its line.

  csv_python.py ABONIX_CLI
"""
import csv
import io
import os
import subprocess
import sys

from interop_support import Cli, check, run_cases, scratch_dir, write_table

NAMES = ["Телефон", "Фамилия", "Улица", "Дом", "Кв", "Запись"]
ROWS = [
    ("2354257", "Петров, Пётр", "ул. \"Восточная\"", "12,5", "1"),
    ("1234", " Ёлкина; Ю.", "пр. Мира", "", "\"\""),
    ("+7 495", "=СУММ(A1)", "Садовая", "10а", "# 3"),  # the table takes no "№": 866 would read it as another sign
    ("", "", "", "", ""),
]


def found_cells(cli, table, *criteria):
    """What abonix-cli find prints, as the six cells of the export."""
    return [[*rec, str(n)] for n, rec in cli.find_full(table, *criteria)]


class FullCli(Cli):
    def find_full(self, table, *criteria):
        """The found entries with their trailing blanks, as (RecNo, record)."""
        found = []
        for line in self.run("find", table, *criteria).splitlines():
            cells = line.split("\t")
            found.append((int(cells[0]), tuple(cells[1:])))
        return found


def export(cli, table, *args):
    result = subprocess.run([cli.path, "export", table] + list(args), capture_output=True)
    check(result.returncode == 0 and not result.stderr, "export exited %d: %s" % (result.returncode, result.stderr))
    return result.stdout.decode("utf-8")


def main():
    cli = FullCli(sys.argv[1])
    folder = scratch_dir()
    table = os.path.join(folder, "phones.dbf")
    write_table(table, ROWS)

    def csv_reads_the_export():
        rows = list(csv.reader(io.StringIO(export(cli, table), newline="")))
        check(rows[0] == NAMES, "header %r" % rows[0])
        check(rows[1:] == found_cells(cli, table), "csv read %r" % rows[1:])
        trimmed = list(csv.reader(io.StringIO(export(cli, table, "--trim", "--sort", "tel"), newline="")))
        want = [[c.rstrip(" ") for c in row[:5]] + row[5:] for row in found_cells(cli, table, "--sort", "tel")]
        check(trimmed[1:] == want, "csv read the trimmed export as %r" % trimmed[1:])

    def csv_reads_the_tsv_export():
        text = export(cli, table, "--format", "tsv")
        rows = list(csv.reader(io.StringIO(text, newline=""), delimiter="\t", quoting=csv.QUOTE_NONE))
        check(rows == [NAMES] + found_cells(cli, table), "csv read %r" % rows)

    def import_reads_what_csv_writes():
        for quoting, ending in [(csv.QUOTE_MINIMAL, "\r\n"), (csv.QUOTE_ALL, "\n")]:
            target = os.path.join(folder, "target.dbf")
            write_table(target, [])
            source = os.path.join(folder, "from_python.csv")
            with open(source, "w", encoding="utf-8", newline="") as f:
                writer = csv.writer(f, quoting=quoting, lineterminator=ending)
                writer.writerow(NAMES)
                for row in ROWS:
                    writer.writerow(list(row) + [""])
            cli.run("import", target, source)
            got = [rec for _, rec in cli.find(target)]
            check(got == [tuple(v.rstrip(" ") for v in row) for row in ROWS],
                  "quoting %d: imported %r" % (quoting, got))

    def a_line_break_is_refused_with_its_line():
        source = os.path.join(folder, "broken.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            csv.writer(f).writerows([ROWS[0], ("1", "Две\nстроки", "", "", ""), ROWS[1]])
        with open(table, "rb") as f:
            before = f.read()
        result = subprocess.run([cli.path, "import", table, source], capture_output=True)
        err = result.stderr.decode()
        check(result.returncode == 1 and "строка 2, столбец «Фамилия»: перевод строки" in err,
              "import exited %d: %s" % (result.returncode, err))
        with open(table, "rb") as f:
            check(f.read() == before, "the table changed")

    run_cases([("csv reads the export's cells", csv_reads_the_export),
               ("csv reads the TSV export", csv_reads_the_tsv_export),
               ("import reads what csv writes", import_reads_what_csv_writes),
               ("a line break inside a value is refused", a_line_break_is_refused_with_its_line)])


if __name__ == "__main__":
    main()
