#!/usr/bin/env python3
"""Times abonix-cli against the dBase tools of Debian and two databases,
as whole processes.

  bench/peers.py [--cli PATH] [--records 1000000,10000000] [--runs 5]
                 [--generator PATH] [--dir /tmp] [--table TABLE ...]
                 [--no-databases]

The databases are DuckDB (the npm package @duckdb/node-api, which ships its
engine, installed into --dir) and SQLite (Debian's sqlite3). Each gets the
table once, untimed, through `abonix-cli export --trim`: DuckDB and SQLite
as a table loaded in a database file of their own, DuckDB also straight from
that CSV. Text compares there as UTF-8 bytes, so Ё and ё sort apart from
code page 866's order; the work is the same.

For each table (given with --table, or generated with --records into --dir
by the phone-book generator unless it is there already) every command runs
--runs times, interleaved: one round runs each command once, in order, then
the next round. Prints per table the median, minimum and maximum wall time,
the median's ratio to `cat TABLE > /dev/null`, for abonix-cli how many times
faster it is than the fastest peer doing the same task, and each command's
peak memory (GNU time's). Missing peers are installed from Debian first
(scripts/packages/bench.txt) unless --no-install is given.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
PEER_LIST = os.path.join(TOP, "scripts", "packages", "bench.txt")
NODE_PACKAGES = ["nodejs", "npm"]  # only where no node and npm are on the PATH: a machine may have its own
DUCKDB_PACKAGE = "@duckdb/node-api@2.0.0-r.1"
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-dbfread is importable


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", default=os.path.join(TOP, "build", "src", "cli", "abonix-cli"))
    p.add_argument("--records", default="1000000,10000000")
    p.add_argument("--table", action="append", default=[])
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--generator", default=os.path.join(TOP, "data", "make_phonebook.py"))
    p.add_argument("--dir", default="/tmp")
    p.add_argument("--fio", default="Пет", help="surname prefix of the selective searches")
    p.add_argument("--tel", default="12?4", help="phone pattern of the extended search")
    p.add_argument("--no-install", action="store_true")
    p.add_argument("--no-databases", action="store_true", help="leave DuckDB and SQLite out")
    return p.parse_args()


def peer_packages():
    """The Debian packages of the peers, one a line in PEER_LIST, # starting a comment."""
    with open(PEER_LIST, encoding="utf-8") as f:
        return [word for line in f for word in line.split("#", 1)[0].split()]


def install_peers():
    missing = [pkg for pkg in peer_packages()
               if subprocess.run(["dpkg-query", "-W", "-f=${Status}", pkg], capture_output=True,
                                 text=True).stdout.find("install ok installed") < 0]
    if not (shutil.which("node") and shutil.which("npm")):
        missing += NODE_PACKAGES
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing " + " ".join(missing), file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing,
                   check=True, env=env)


def tables(args):
    found = list(args.table)
    for records in filter(None, args.records.split(",")) if not args.table else []:
        path = os.path.join(args.dir, "abonix-peers-%s.dbf" % records)
        if not os.path.exists(path):
            print("generating " + path, file=sys.stderr)
            subprocess.run([sys.executable, args.generator, path, "--records", records], check=True)
        found.append(path)
    return found


def install_duckdb(folder):
    """The DuckDB package in a folder of its own; returns its node_modules."""
    modules = os.path.join(folder, "node_modules")
    if not os.path.isdir(os.path.join(modules, "@duckdb", "node-api")):
        os.makedirs(folder, exist_ok=True)
        print("installing " + DUCKDB_PACKAGE, file=sys.stderr)
        subprocess.run(["npm", "install", "--silent", "--prefix", folder, DUCKDB_PACKAGE], check=True)
    return modules


class Databases:
    """The table loaded once into DuckDB and SQLite, beside a CSV of it."""

    def __init__(self, cli, table, folder):
        self.node_path = install_duckdb(os.path.join(folder, "abonix-peers-duckdb"))
        base = os.path.join(folder, os.path.splitext(os.path.basename(table))[0])
        self.csv, self.duckdb, self.sqlite = base + ".csv", base + ".duckdb", base + ".sqlite"
        if not os.path.exists(self.csv):
            with open(self.csv, "wb") as out:
                subprocess.run([cli, "export", table, "--trim"], stdout=out, check=True)
        if not os.path.exists(self.duckdb):
            subprocess.run(self.duck(["CREATE TABLE t AS SELECT * FROM " + self.read_csv()], self.duckdb),
                           check=True, stdout=subprocess.DEVNULL)
        if not os.path.exists(self.sqlite):
            script = ("CREATE TABLE t(tel TEXT, fio TEXT, ul TEXT, dom TEXT, kv TEXT, recno TEXT);\n"
                      ".mode csv\n.import --skip 1 '%s' t\n" % self.csv)
            subprocess.run(["sqlite3", self.sqlite], input=script.encode(), check=True)

    def read_csv(self):
        return ("read_csv('%s', header=true, all_varchar=true, "
                "names=['tel','fio','ul','dom','kv','recno'])" % self.csv)

    def duck(self, statements, database=None):
        return ["env", "NODE_PATH=" + self.node_path, "node", os.path.join(HERE, "peer_duckdb.js"),
                database or self.duckdb] + statements


def commands(cli, table, fio, tel, dbs):
    """(name, argv, task, is_abonix) in the order of one round; all output
    goes to /dev/null. abonix-cli is set against the fastest peer of its task."""
    dbfread = ("import sys\nfrom dbfread import DBF\n"
               "n = sum(1 for _ in DBF(sys.argv[1], encoding='cp866'))\n")
    cmds = [
        ("cat TABLE", ["cat", table], None, False),
        ("abonix-cli find --fio %s --count" % fio, [cli, "find", table, "--fio", fio, "--count"], "prefix", True),
        ("abonix-cli find --count (all)", [cli, "find", table, "--count"], "count", True),
        ("abonix-cli find --ext --tel %s --count" % tel, [cli, "find", table, "--ext", "--tel", tel, "--count"],
         None, True),
        ("abonix-cli find --sort adr (all, printed)", [cli, "find", table, "--sort", "adr"], "sort", True),
        ("abonix-cli export (all)", [cli, "export", table], "dump", True),
        ("dbview -b", ["dbview", "-b", table], "dump", False),
        ("dbfdump", ["dbfdump", table], "dump", False),
        ("ogrinfo -ro -al -q", ["ogrinfo", "-ro", "-al", "-q", table], "dump", False),
        ("ogrinfo -ro -al -q -where FIO LIKE '%s%%'" % fio,
         ["ogrinfo", "-ro", "-al", "-q", "-where", "FIO LIKE '%s%%'" % fio, table], "prefix", False),
        ("python3-dbfread, every record", [SYSTEM_PYTHON, "-c", dbfread, table], "dump", False),
    ]
    if dbs:
        by_address = "SELECT * FROM %s ORDER BY ul, dom, kv"
        cmds += [
            ("DuckDB, loaded: every record by address", dbs.duck(
                ["COPY (%s) TO '/dev/stdout' (FORMAT csv)" % (by_address % "t")]), "sort", False),
            ("DuckDB, from the CSV: every record by address", dbs.duck(
                ["COPY (%s) TO '/dev/stdout' (FORMAT csv)" % (by_address % dbs.read_csv())]), "sort", False),
            ("DuckDB: count(*)", dbs.duck(["SELECT count(*) FROM t"]), "count", False),
            ("DuckDB: fio LIKE '%s%%'" % fio, dbs.duck(["SELECT count(*) FROM t WHERE fio LIKE '%s%%'" % fio]),
             "prefix", False),
            ("DuckDB: every record, unordered", dbs.duck(["COPY t TO '/dev/stdout' (FORMAT csv)"]), "dump", False),
            ("SQLite: every record by address", ["sqlite3", dbs.sqlite, by_address % "t"], "sort", False),
            ("SQLite: count(*)", ["sqlite3", dbs.sqlite, "SELECT count(*) FROM t"], "count", False),
            ("SQLite: fio LIKE '%s%%'" % fio,
             ["sqlite3", dbs.sqlite, "SELECT count(*) FROM t WHERE fio LIKE '%s%%'" % fio], "prefix", False),
        ]
    return cmds


def run_once(argv):
    """Wall seconds of the whole process, its output thrown away."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        result = subprocess.run(argv, stdout=null, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                   result.stderr.decode(errors="replace").strip()))
    return seconds


def peak_mib(argv):
    """The process's peak resident memory, from GNU time: the rusage of a
    child forked from this Python would count the interpreter's pages too."""
    with open(os.devnull, "wb") as null:
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=null, stderr=subprocess.PIPE, check=True)
    return int(result.stderr.decode().strip().splitlines()[-1]) / 1024.0


def measure(cmds, runs):
    times = {name: [] for name, _, _, _ in cmds}
    # One untimed round, which also measures memory: the file is then in the
    # page cache and the programs are loaded.
    peak = {name: peak_mib(argv) for name, argv, _, _ in cmds}
    for _ in range(runs):
        for name, argv, _, _ in cmds:
            times[name].append(run_once(argv))
    return times, peak


def report(table, cmds, times, peak, runs):
    median = {name: statistics.median(t) for name, t in times.items()}
    cat = median["cat TABLE"]
    fastest = {}
    for name, _, task, abonix in cmds:
        if task and not abonix and (task not in fastest or median[name] < median[fastest[task]]):
            fastest[task] = name
    size = os.path.getsize(table) / (1 << 20)
    print("\n%s (%.1f MiB), %d runs each, interleaved; fastest peer of each task: %s\n" %
          (table, size, runs, ", ".join("%s: %s" % item for item in sorted(fastest.items()))))
    print("| command | median s | min s | max s | x cat | fastest peer / this | peak RSS MiB |")
    print("|---|---|---|---|---|---|---|")
    for name, _, task, abonix in cmds:
        t = times[name]
        vs_peer = "%.1f" % (median[fastest[task]] / median[name]) if abonix and task in fastest else ""
        print("| %s | %.4f | %.4f | %.4f | %.2f | %s | %.0f |" %
              (name, median[name], min(t), max(t), median[name] / cat, vs_peer, peak[name]))
    sys.stdout.flush()


def main():
    args = parse_args()
    if not args.no_install:
        install_peers()
    tools = ["cat", args.cli, "dbview", "dbfdump", "ogrinfo", SYSTEM_PYTHON, "/usr/bin/time"]
    if not args.no_databases:
        tools += ["sqlite3", "node", "npm"]
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("peers.py: %s is not there (build abonix-cli, or install the peers)" % tool)
    for table in tables(args):
        dbs = None if args.no_databases else Databases(args.cli, table, args.dir)
        cmds = commands(args.cli, table, args.fio, args.tel, dbs)
        times, peak = measure(cmds, args.runs)
        report(table, cmds, times, peak, args.runs)


if __name__ == "__main__":
    main()
