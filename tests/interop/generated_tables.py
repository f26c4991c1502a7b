#!/usr/bin/env python3
"""The project's table generator (data/make_phonebook.py), which the
benchmarks use, against an independent reader: every shape it offers is
the table it says, dbfread reads the same records as abonix-cli, and the
same arguments give the same bytes.

  generated_tables.py ABONIX_CLI GENERATOR
"""
import os
import subprocess
import sys

from interop_support import Cli, check, need_module, read_with_dbfread, run_cases, scratch_dir

cli = Cli(sys.argv[1])
generator = sys.argv[2]
here = scratch_dir()


def generate(name, *args):
    path = os.path.join(here, name)
    subprocess.run([sys.executable, generator, path] + list(args), check=True)
    return path


def check_status(table):
    return subprocess.run([cli.path, "check", table], capture_output=True).returncode


def plain():
    table = generate("plain.dbf", "--records", "300")
    rows, count = read_with_dbfread(table)
    check(count == 300 and cli.count(table) == 300, "300 records, dbfread %d, abonix-cli %d" % (count, cli.count(table)))
    check([r for _, r in cli.find(table)] == rows, "abonix-cli and dbfread read different records")
    check(check_status(table) == 0, "check finds fault with a plain table")
    check(any("Ё" in r[1] or "ё" in r[1] for r in rows), "no surname with Ё among 300")


def deleted_and_extra_field():
    table = generate("deleted.dbf", "--records", "400", "--deleted", "0.25", "--extra-field")
    rows, _ = read_with_dbfread(table)  # dbfread leaves the deleted ones out
    check(50 < 400 - len(rows) < 150, "about a quarter deleted, got %d" % (400 - len(rows)))
    check(cli.count(table) == 400, "the store finds deleted records too")
    out = subprocess.run([cli.path, "check", table], capture_output=True).stdout.decode()
    check("Замечаний: %d." % (400 - len(rows)) in out, "check counts each deleted record: %r" % out[-200:])
    extra = generate("extra.dbf", "--records", "40", "--extra-field")
    check(check_status(extra) == 0, "a sixth field is sound")


def lengths_and_names():
    table = generate("short.dbf", "--records", "50", "--lengths", "4,8,6,2,1", "--names", "A,B,C,D,E")
    with open(table, "rb") as f:
        head = f.read(32 + 5 * 32)
    check(head[10] == 1 + 4 + 8 + 6 + 2 + 1, "record length %d" % head[10])
    check(head[32:33] == b"A" and head[32 + 16] == 4, "first field A of 4 bytes")
    check(all(len(r[0]) <= 4 for _, r in cli.find(table)), "phones cut to their field")


def wrong_count_and_no_end_mark():
    for args, finding in ((["--count-delta", "1"], "записей 11"), (["--count-delta", "-2"], "записей 8"),
                          (["--no-end-mark"], "нет метки конца")):
        table = generate("odd.dbf", "--records", "10", *args)
        out = subprocess.run([cli.path, "check", table], capture_output=True).stdout.decode()
        check(finding in out, "%s: check says %r" % (" ".join(args), out))


def same_arguments_same_bytes():
    a, b = generate("a.dbf", "--records", "500", "--seed", "3"), generate("b.dbf", "--records", "500", "--seed", "3")
    c = generate("c.dbf", "--records", "500", "--seed", "4")
    with open(a, "rb") as fa, open(b, "rb") as fb, open(c, "rb") as fc:
        first, second, other = fa.read(), fb.read(), fc.read()
    check(first == second, "the same seed gave different tables")
    check(first != other, "another seed gave the same table")


need_module("dbfread", "python3-dbfread")
run_cases([("a plain table", plain), ("deleted records and an extra field", deleted_and_extra_field),
           ("field lengths and names", lengths_and_names), ("wrong counts, no end mark", wrong_count_and_no_end_mark),
           ("the same arguments give the same bytes", same_arguments_same_bytes)])
