#!/usr/bin/env python3
"""Times abonix-cli against the dBase tools of Debian and two databases,
as whole processes.

  bench/peers.py [--cli PATH] [--records 1000000,10000000] [--runs 5]
                 [--generator PATH] [--dir /tmp] [--table TABLE ...]
                 [--cores 0,0-1,all] [--no-databases] [--skip-dbase]
                 [--leave-out TEXT ...]

The databases are DuckDB (the npm package @duckdb/node-api, which ships its
engine, installed into --dir) and SQLite (Debian's sqlite3). Each gets the
table once, untimed, through `abonix-cli export --trim`: DuckDB and SQLite
as a table loaded in a database file of their own, DuckDB also straight from
that CSV. Text compares there as UTF-8 bytes, so Ё and ё sort apart from
code page 866's order; the work is the same. The imports all read one CSV,
`abonix-cli export TABLE` (the fields as the table holds them), into a
fresh table or database file made before each run, untimed.

--cores names the CPU sets to run on, each a CPU, a range A-B or `all`:
every command of a round, `cat` too, runs under `taskset -c SET`, and
DuckDB is told as many threads (`SET threads=N`). abonix-cli takes its
threads from the affinity mask; SQLite and the dBase tools use one.
--skip-dbase leaves the dBase tools out (each takes about a minute per
run at 10M); --leave-out TEXT leaves out each command whose name holds
TEXT (e.g. "from the CSV"), to keep a long run short.

For each table (given with --table, or generated with --records into --dir
by the phone-book generator unless it is there already) every command runs
--runs times, interleaved: one round runs each command once, in order, then
the next round. Prints per table the median, minimum and maximum wall time,
the median's ratio to `cat TABLE > /dev/null`, for abonix-cli how many times
faster it is than the fastest peer doing the same task, and each command's
peak memory (GNU time's), for each core set. Missing peers are installed
from Debian first (scripts/packages/bench.txt) unless --no-install is given.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from collections import namedtuple

from import_export import empty_copy

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
PEER_LIST = os.path.join(TOP, "scripts", "packages", "bench.txt")
NODE_PACKAGES = ["nodejs", "npm"]  # only where no node and npm are on the PATH: a machine may have its own
DUCKDB_PACKAGE = "@duckdb/node-api@2.0.0-r.1"
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-dbfread is importable
COLUMNS = ["tel", "fio", "ul", "dom", "kv", "recno"]  # as abonix-cli export writes them
SQLITE_TABLE = "CREATE TABLE t(%s)" % ", ".join(c + " TEXT" for c in COLUMNS)
# What `check` lets through in a field: ASCII's printable characters and the Russian letters.
ALLOWED = " -~А-яЁё"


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
    p.add_argument("--skip-dbase", action="store_true", help="leave the dBase tools out")
    p.add_argument("--cores", default="all", help="CPU sets to run on, e.g. 0,0-1,all")
    p.add_argument("--leave-out", action="append", default=[], metavar="TEXT",
                   help="leave out each command whose name holds TEXT")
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


def exported(cli, table, folder):
    """The CSV every import reads: `abonix-cli export TABLE`, made once."""
    path = os.path.join(folder, os.path.splitext(os.path.basename(table))[0] + "-export.csv")
    if not os.path.exists(path):
        with open(path, "wb") as out:
            subprocess.run([cli, "export", table], stdout=out, check=True)
    return path


class Databases:
    """The table loaded once into DuckDB and SQLite, beside a CSV of it; and
    the export's CSV that the imports read."""

    def __init__(self, cli, table, folder):
        self.node_path = install_duckdb(os.path.join(folder, "abonix-peers-duckdb"))
        base = os.path.join(folder, os.path.splitext(os.path.basename(table))[0])
        self.csv, self.duckdb, self.sqlite = base + ".csv", base + ".duckdb", base + ".sqlite"
        self.export_csv = exported(cli, table, folder)
        if not os.path.exists(self.csv):
            with open(self.csv, "wb") as out:
                subprocess.run([cli, "export", table, "--trim"], stdout=out, check=True)
        if not os.path.exists(self.duckdb):
            subprocess.run(self.duck(["CREATE TABLE t AS SELECT * FROM " + self.read_csv()], self.duckdb),
                           check=True, stdout=subprocess.DEVNULL)
        if not os.path.exists(self.sqlite):
            subprocess.run(self.sqlite_import(self.sqlite, self.csv), check=True)

    def read_csv(self, csv=None):
        return ("read_csv('%s', header=true, all_varchar=true, names=[%s])" %
                (csv or self.csv, ",".join("'%s'" % c for c in COLUMNS)))

    def duck(self, statements, database=None):
        return ["env", "NODE_PATH=" + self.node_path, "node", os.path.join(HERE, "peer_duckdb.js"),
                database or self.duckdb] + statements

    @staticmethod
    def sqlite_import(database, csv):
        return ["sqlite3", database, SQLITE_TABLE, ".mode csv", ".import --skip 1 '%s' t" % csv]


Command = namedtuple("Command", "name argv task abonix prepare", defaults=[None])
"""One timed command. task names what abonix-cli is set against (the
fastest peer of the same task); prepare, when given, runs untimed before
each run (a fresh target for an import)."""


def removing(*paths):
    def remove():
        for path in paths:
            if os.path.exists(path):
                os.remove(path)
    return remove


def copying(source, target):
    return lambda: shutil.copyfile(source, target)


def commands(args, table, dbs, threads):
    """The commands of one round, in order; all output goes to /dev/null."""
    cli, fio, tel = args.cli, args.fio, args.tel
    work = os.path.join(args.dir, "abonix-peers-work")
    os.makedirs(work, exist_ok=True)
    empty, target = os.path.join(work, "empty.dbf"), os.path.join(work, "imported.dbf")
    empty_copy(table, empty)
    cmds = [
        Command("cat TABLE", ["cat", table], None, False),
        Command("abonix-cli find --fio %s --count" % fio, [cli, "find", table, "--fio", fio, "--count"],
                "prefix", True),
        Command("abonix-cli find --ext --tel %s --count" % tel,
                [cli, "find", table, "--ext", "--tel", tel, "--count"], None, True),
        Command("abonix-cli find --count (all)", [cli, "find", table, "--count"], "count", True),
        Command("abonix-cli find --fio %s (printed)" % fio, [cli, "find", table, "--fio", fio],
                "prefix, printed", True),
        Command("abonix-cli find --sort adr (all, printed)", [cli, "find", table, "--sort", "adr"], "sort", True),
        Command("abonix-cli export (all)", [cli, "export", table], "dump", True),
        Command("abonix-cli check (sound table)", [cli, "check", table], "check", True),
    ]
    cmds.append(Command("abonix-cli import of the export's CSV",
                        [cli, "import", target, exported(cli, table, args.dir)], "import", True,
                        copying(empty, target)))
    if not args.skip_dbase:
        dbfread = ("import sys\nfrom dbfread import DBF\n"
                   "n = sum(1 for _ in DBF(sys.argv[1], encoding='cp866'))\n")
        cmds += [
            Command("dbview -b", ["dbview", "-b", table], "dump", False),
            Command("dbfdump", ["dbfdump", table], "dump", False),
            Command("ogrinfo -ro -al -q", ["ogrinfo", "-ro", "-al", "-q", table], "dump", False),
            # ogrinfo prints each feature it finds: the printed search.
            Command("ogrinfo -ro -al -q -where FIO LIKE '%s%%'" % fio,
                    ["ogrinfo", "-ro", "-al", "-q", "-where", "FIO LIKE '%s%%'" % fio, table],
                    "prefix, printed", False),
            Command("python3-dbfread, every record", [SYSTEM_PYTHON, "-c", dbfread, table], "dump", False),
        ]
    if dbs:
        cmds += database_commands(dbs, fio, threads, work)
    return cmds


def database_commands(dbs, fio, threads, work):
    by_address = "SELECT * FROM %s ORDER BY ul, dom, kv"
    prefix = "SELECT %%s FROM t WHERE fio LIKE '%s%%%%'" % fio
    # A value holding a character outside what the table may hold: what check looks for.
    foreign = " OR ".join("%s GLOB '*[^%s]*'" % (c, ALLOWED) for c in COLUMNS[:5])
    foreign_re = " OR ".join("regexp_matches(%s, '[^%s]')" % (c, ALLOWED) for c in COLUMNS[:5])
    to_stdout = "COPY (%s) TO '/dev/stdout' (FORMAT csv)"
    duck_db, sqlite_db = os.path.join(work, "imported.duckdb"), os.path.join(work, "imported.sqlite")
    threads_set = "SET threads=%d" % threads

    def duck(*statements, database=None):
        return dbs.duck([threads_set] + list(statements), database)

    return [
        Command("DuckDB, loaded: every record by address", duck(to_stdout % (by_address % "t")), "sort", False),
        Command("DuckDB, from the CSV: every record by address", duck(to_stdout % (by_address % dbs.read_csv())),
                "sort", False),
        Command("DuckDB: count(*)", duck("SELECT count(*) FROM t"), "count", False),
        Command("DuckDB: count of fio LIKE '%s%%'" % fio, duck(prefix % "count(*)"), "prefix", False),
        Command("DuckDB: rows of fio LIKE '%s%%'" % fio, duck(to_stdout % (prefix % "*")), "prefix, printed", False),
        Command("DuckDB: every record, unordered", duck("COPY t TO '/dev/stdout' (FORMAT csv)"), "dump", False),
        Command("DuckDB: count of values with a foreign character", duck("SELECT count(*) FROM t WHERE " + foreign_re),
                "check", False),
        Command("DuckDB: CREATE TABLE AS read_csv of the CSV, fresh file",
                duck("CREATE TABLE t AS SELECT * FROM " + dbs.read_csv(dbs.export_csv), database=duck_db),
                "import", False, removing(duck_db, duck_db + ".wal")),
        Command("SQLite: every record by address", ["sqlite3", dbs.sqlite, by_address % "t"], "sort", False),
        Command("SQLite: count(*)", ["sqlite3", dbs.sqlite, "SELECT count(*) FROM t"], "count", False),
        Command("SQLite: count of fio LIKE '%s%%'" % fio, ["sqlite3", dbs.sqlite, prefix % "count(*)"], "prefix",
                False),
        Command("SQLite: rows of fio LIKE '%s%%'" % fio, ["sqlite3", dbs.sqlite, prefix % "*"], "prefix, printed",
                False),
        Command("SQLite: count of values with a foreign character",
                ["sqlite3", dbs.sqlite, "SELECT count(*) FROM t WHERE " + foreign], "check", False),
        Command("SQLite: .import of the CSV, fresh file", dbs.sqlite_import(sqlite_db, dbs.export_csv), "import",
                False, removing(sqlite_db, sqlite_db + "-journal")),
    ]


def on_cores(cmd, cores):
    """The command run on the CPU set, or as it is for all of them."""
    return cmd if cores == "all" else cmd._replace(argv=["taskset", "-c", cores] + cmd.argv)


def cpu_count(cores):
    if cores == "all":
        return len(os.sched_getaffinity(0))
    first, _, last = cores.partition("-")
    return int(last or first) - int(first) + 1


def run_once(cmd):
    """Wall seconds of the whole process, its output thrown away."""
    if cmd.prepare:
        cmd.prepare()
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        result = subprocess.run(cmd.argv, stdout=null, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd.argv), result.returncode,
                                                   result.stderr.decode(errors="replace").strip()))
    return seconds


def peak_mib(cmd):
    """The process's peak resident memory, from GNU time: the rusage of a
    child forked from this Python would count the interpreter's pages too."""
    if cmd.prepare:
        cmd.prepare()
    with open(os.devnull, "wb") as null:
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd.argv, stdout=null, stderr=subprocess.PIPE,
                                check=True)
    return int(result.stderr.decode().strip().splitlines()[-1]) / 1024.0


def measure(cmds, runs):
    times = {cmd.name: [] for cmd in cmds}
    # One untimed round, which also measures memory: the file is then in the
    # page cache and the programs are loaded.
    peak = {cmd.name: peak_mib(cmd) for cmd in cmds}
    for _ in range(runs):
        for cmd in cmds:
            times[cmd.name].append(run_once(cmd))
    return times, peak


def report(table, cores, cmds, times, peak, runs, load):
    median = {name: statistics.median(t) for name, t in times.items()}
    cat = median["cat TABLE"]
    fastest = {}
    for cmd in cmds:
        if cmd.task and not cmd.abonix and (cmd.task not in fastest or median[cmd.name] < median[fastest[cmd.task]]):
            fastest[cmd.task] = cmd.name
    size = os.path.getsize(table) / (1 << 20)
    where = "all cores" if cores == "all" else "taskset -c " + cores
    print("\n%s (%.1f MiB), %s, %d runs each, interleaved; load average %.2f before, %.2f after; "
          "fastest peer of each task: %s\n" %
          (table, size, where, runs, load[0], load[1], ", ".join("%s: %s" % item for item in sorted(fastest.items()))))
    print("| command | median s | min s | max s | x cat | fastest peer / this | peak RSS MiB |")
    print("|---|---|---|---|---|---|---|")
    for cmd in cmds:
        t = times[cmd.name]
        vs_peer = "%.1f" % (median[fastest[cmd.task]] / median[cmd.name]) if cmd.abonix and cmd.task in fastest else ""
        print("| %s | %.4f | %.4f | %.4f | %.2f | %s | %.0f |" %
              (cmd.name, median[cmd.name], min(t), max(t), median[cmd.name] / cat, vs_peer, peak[cmd.name]))
    sys.stdout.flush()


def main():
    args = parse_args()
    if not args.no_install:
        install_peers()
    tools = ["cat", args.cli, "taskset", "/usr/bin/time"]
    if not args.skip_dbase:
        tools += ["dbview", "dbfdump", "ogrinfo", SYSTEM_PYTHON]
    if not args.no_databases:
        tools += ["sqlite3", "node", "npm"]
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("peers.py: %s is not there (build abonix-cli, or install the peers)" % tool)
    core_sets = args.cores.split(",")
    for table in tables(args):
        dbs = None if args.no_databases else Databases(args.cli, table, args.dir)
        for cores in core_sets:
            cmds = [on_cores(cmd, cores) for cmd in commands(args, table, dbs, cpu_count(cores))
                    if cmd.name == "cat TABLE" or not any(text in cmd.name for text in args.leave_out)]
            before = os.getloadavg()[0]
            times, peak = measure(cmds, args.runs)
            report(table, cores, cmds, times, peak, args.runs, (before, os.getloadavg()[0]))


if __name__ == "__main__":
    main()
