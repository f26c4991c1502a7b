"""What the interoperability tests share: a small dBase III writer for the
starting table, abonix-cli, the readers of other programs, and skipping.

Records are handled as tuples of five str values (TEL, FIO, UL, DOM, KV)
with trailing blanks stripped; the table's text is code page 866.
"""
import atexit
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77  # the tests' SKIP_RETURN_CODE in ctest
FIELDS = [("TEL", 10), ("FIO", 30), ("UL", 30), ("DOM", 6), ("KV", 5)]
CP866_LDID = 0x26  # the code-page byte 29 that marks code page 866
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-dbf and python3-dbfread are importable


class Failure(Exception):
    pass


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def need_program(name, package):
    if not shutil.which(name):
        skip("%s is not installed (Debian package %s)" % (name, package))


def need_module(module, package):
    if subprocess.run([SYSTEM_PYTHON, "-c", "import " + module], capture_output=True).returncode != 0:
        skip("the Python module %s is not installed (Debian package %s)" % (module, package))


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_cases(cases):
    """Runs each (name, function) case, reports every failing one, exits 1 if any failed."""
    failed = 0
    for name, case in cases:
        try:
            case()
            print("ok: " + name)
        except Failure as e:
            failed += 1
            print("FAILED: %s: %s" % (name, e))
    sys.exit(1 if failed else 0)


def scratch_dir():
    """A fresh folder, removed with everything in it when the test ends."""
    path = tempfile.mkdtemp(prefix="abonix-interop-")
    atexit.register(shutil.rmtree, path, True)
    return path


def write_table(path, rows, fields=FIELDS, date=(124, 5, 17)):
    """A dBase III table of character fields, code-page byte 29 set to 866,
    the end mark after the records; values given as str."""
    rec_len = 1 + sum(length for _, length in fields)
    header_len = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<B3BIHH", 0x03, *date, len(rows), header_len, rec_len))
    out += bytes(17) + bytes([CP866_LDID]) + bytes(2)
    for name, length in fields:
        out += name.encode("ascii").ljust(11, b"\0") + b"C" + bytes(4) + bytes([length, 0]) + bytes(14)
    out += b"\r"
    for row in rows:
        out += b" " + b"".join(v.encode("cp866").ljust(n, b" ")[:n] for v, (_, n) in zip(row, fields))
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def header_and_descriptors(path):
    """The bytes no change of the table may touch: 0-3, 8-31 and the descriptors."""
    with open(path, "rb") as f:
        head = f.read(32)
        header_len = struct.unpack("<H", head[8:10])[0]
        rest = f.read(header_len - 32)
    return head[0:4] + head[8:32] + rest


class Cli:
    def __init__(self, path):
        self.path = path

    def run(self, *args):
        result = subprocess.run([self.path] + list(args), capture_output=True)
        if result.returncode != 0:
            raise Failure("abonix-cli %s exited %d: %s" %
                          (" ".join(args), result.returncode, result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode("utf-8")

    def find(self, table, *criteria):
        """The found entries as (RecNo, record) in the order printed."""
        found = []
        for line in self.run("find", table, *criteria).splitlines():
            cells = line.split("\t")
            check(len(cells) == 6, "abonix-cli find printed %r" % line)
            found.append((int(cells[0]), tuple(c.rstrip(" ") for c in cells[1:])))
        return found

    def count(self, table, *criteria):
        return int(self.run("find", table, "--count", *criteria).strip())


def read_with_dbfread(path):
    """Every record as dbfread sees it, deleted ones left out as dbfread does, and the count."""
    script = ("import json, sys\nfrom dbfread import DBF\n"
              "t = DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict')\n"
              "rows = [[r[n] for n in ('TEL', 'FIO', 'UL', 'DOM', 'KV')] for r in t]\n"
              "print(json.dumps({'rows': rows, 'count': len(t)}))\n")
    out = run_reader([SYSTEM_PYTHON, "-c", script, path], "dbfread")
    data = json.loads(out)
    return [tuple(v.rstrip(" ") for v in row) for row in data["rows"]], data["count"]


def read_with_dbfdump(path):
    """Every record as shapelib's dbfdump -m prints it."""
    out = run_reader(["dbfdump", "-m", path], "dbfdump", encoding="cp866")
    rows, current = [], None
    for line in out.splitlines():
        if line.startswith("Record: "):
            current = {}
            rows.append(current)
        elif current is not None and ": " in line:
            name, value = line.split(": ", 1)
            current[name] = value.rstrip(" ")
    return [tuple(r.get(n, "") for n, _ in FIELDS) for r in rows]


def read_with_ogrinfo(path):
    """Every feature as GDAL's ogrinfo prints it (recoded to UTF-8 by the code-page byte), and the count."""
    out = run_reader(["ogrinfo", "-ro", "-al", "-q", path], "ogrinfo")
    rows, current = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            current = {}
            rows.append(current)
        elif current is not None and " (String) = " in line:
            name, value = line.strip().split(" (String) = ", 1)
            current[name] = value.rstrip(" ")
    summary = run_reader(["ogrinfo", "-ro", "-al", "-so", path], "ogrinfo")
    count = [int(l.split(":")[1]) for l in summary.splitlines() if l.startswith("Feature Count:")]
    check(len(count) == 1, "ogrinfo -so printed no feature count:\n" + summary)
    return [tuple(r.get(n, "") for n, _ in FIELDS) for r in rows], count[0]


def run_reader(argv, name, encoding="utf-8"):
    result = subprocess.run(argv, capture_output=True)
    err = result.stderr.decode(errors="replace").strip()
    check(result.returncode == 0 and not err, "%s exited %d: %s" % (name, result.returncode, err))
    return result.stdout.decode(encoding)

