#!/usr/bin/env python3
"""Times abonix-cli against the dBase tools of Debian, as whole processes.

  bench/peers.py [--cli PATH] [--records 1000000,10000000] [--runs 5]
                 [--generator PATH] [--dir /tmp] [--table TABLE ...]

For each table (given with --table, or generated with --records into --dir
by the phone-book generator unless it is there already) every command runs
--runs times, interleaved: one round runs each command once, in order, then
the next round. Prints per table the median, minimum and maximum wall time,
the median's ratio to `cat TABLE > /dev/null`, for abonix-cli how many times
faster it is than the fastest peer, and each command's peak memory (the
child's ru_maxrss). Missing peers are installed from Debian first
(scripts/packages/peers.txt) unless --no-install is given.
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
PEER_PACKAGES = ["dbview", "shapelib", "gdal-bin", "python3-dbfread", "time"]
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-dbfread is importable


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", default=os.path.join(TOP, "build", "src", "cli", "abonix-cli"))
    p.add_argument("--records", default="1000000,10000000")
    p.add_argument("--table", action="append", default=[])
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--generator", default="/work/shared/tools/make_phonebook.py")
    p.add_argument("--dir", default="/tmp")
    p.add_argument("--fio", default="Пет", help="surname prefix of the selective searches")
    p.add_argument("--tel", default="12?4", help="phone pattern of the extended search")
    p.add_argument("--no-install", action="store_true")
    return p.parse_args()


def install_peers():
    missing = [pkg for pkg in PEER_PACKAGES
               if subprocess.run(["dpkg-query", "-W", "-f=${Status}", pkg], capture_output=True,
                                 text=True).stdout.find("install ok installed") < 0]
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


def commands(cli, table, fio, tel):
    """(name, argv, is_abonix) in the order of one round; all output goes to /dev/null."""
    dbfread = ("import sys\nfrom dbfread import DBF\n"
               "n = sum(1 for _ in DBF(sys.argv[1], encoding='cp866'))\n")
    return [
        ("cat TABLE", ["cat", table], False),
        ("abonix-cli find --fio %s --count" % fio, [cli, "find", table, "--fio", fio, "--count"], True),
        ("abonix-cli find --count (all)", [cli, "find", table, "--count"], True),
        ("abonix-cli find --ext --tel %s --count" % tel, [cli, "find", table, "--ext", "--tel", tel, "--count"], True),
        ("abonix-cli find --sort adr (all, printed)", [cli, "find", table, "--sort", "adr"], True),
        ("dbview -b", ["dbview", "-b", table], False),
        ("dbfdump", ["dbfdump", table], False),
        ("ogrinfo -ro -al -q", ["ogrinfo", "-ro", "-al", "-q", table], False),
        ("ogrinfo -ro -al -q -where FIO LIKE '%s%%'" % fio,
         ["ogrinfo", "-ro", "-al", "-q", "-where", "FIO LIKE '%s%%'" % fio, table], False),
        ("python3-dbfread, every record", [SYSTEM_PYTHON, "-c", dbfread, table], False),
    ]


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
    times = {name: [] for name, _, _ in cmds}
    # One untimed round, which also measures memory: the file is then in the
    # page cache and the programs are loaded.
    peak = {name: peak_mib(argv) for name, argv, _ in cmds}
    for _ in range(runs):
        for name, argv, _ in cmds:
            times[name].append(run_once(argv))
    return times, peak


def report(table, cmds, times, peak, runs):
    median = {name: statistics.median(t) for name, t in times.items()}
    cat = median["cat TABLE"]
    peers = [name for name, argv, abonix in cmds if not abonix and name != "cat TABLE"]
    fastest = min(peers, key=lambda n: median[n])
    size = os.path.getsize(table) / (1 << 20)
    print("\n%s (%.1f MiB), %d runs each, interleaved; fastest peer: %s\n" % (table, size, runs, fastest))
    print("| command | median s | min s | max s | x cat | fastest peer / this | peak RSS MiB |")
    print("|---|---|---|---|---|---|---|")
    for name, _, abonix in cmds:
        t = times[name]
        vs_peer = "%.1f" % (median[fastest] / median[name]) if abonix else ""
        print("| %s | %.4f | %.4f | %.4f | %.2f | %s | %.0f |" %
              (name, median[name], min(t), max(t), median[name] / cat, vs_peer, peak[name]))
    sys.stdout.flush()


def main():
    args = parse_args()
    if not args.no_install:
        install_peers()
    for tool in ["cat", args.cli, "dbview", "dbfdump", "ogrinfo", SYSTEM_PYTHON, "/usr/bin/time"]:
        if not shutil.which(tool):
            sys.exit("peers.py: %s is not there (build abonix-cli, or install the peers)" % tool)
    for table in tables(args):
        cmds = commands(args.cli, table, args.fio, args.tel)
        times, peak = measure(cmds, args.runs)
        report(table, cmds, times, peak, args.runs)


if __name__ == "__main__":
    main()
