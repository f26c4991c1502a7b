"""abonix-cli import adds all its rows or none. It holds the change lock
from its start to its end, so that other programs' appends wait for it and
land after its rows; an import cut short by the file-size limit (as a full
disk or a quota cuts it) while three other programs keep appending leaves
the table with exactly their records and none of its own, says that nothing
was added, and exits 4, whether the limit's signal was ignored or at its
default when the program started.

  import_whole.py ABONIX_CLI
"""
import fcntl
import os
import resource
import signal
import struct
import subprocess
import sys
import threading
import time

from interop_support import Cli, check, run_cases, scratch_dir, write_table

START = [("100", "Первый А.А.", "ул. Ленина", "1", "1"), ("200", "Второй Б.Б.", "пр. Мира", "2", "2")]
HEADER_LOCK = 1_000_000_000  # the byte every change of a table locks
ROWS = 100_000


def import_row(i):
    return ("%06d" % i, "Импорт %d" % i, "ул. Новая", str(i % 100), str(i % 50))


def appended(writer, i):
    return ("9%d%04d" % (writer, i), "Писатель %d-%d" % (writer, i), "ул. Старая", str(writer), str(i))


def csv_of(rows):
    return "".join(",".join(row) + "\r\n" for row in rows).encode("utf-8")


def locked_elsewhere(path):
    """Whether another process holds the header lock now."""
    with open(path, "rb") as f:
        probe = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, HEADER_LOCK, 1, 0)
        answer = fcntl.fcntl(f.fileno(), fcntl.F_GETLK, probe)
        return struct.unpack("hhqqi4x", answer)[0] != fcntl.F_UNLCK


def wait_until(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        check(time.monotonic() < deadline, "waited %d s for %s" % (seconds, what))
        time.sleep(0.01)


def main():
    cli = Cli(sys.argv[1])
    folder = scratch_dir()
    table = os.path.join(folder, "phones.dbf")

    def records():
        return [rec for _, rec in cli.find(table)]

    def writers_wait_for_the_import():
        write_table(table, START)
        rows = [import_row(i) for i in range(1000)]
        importer = subprocess.Popen([sys.argv[1], "import", table, "-"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        importer.stdin.write(csv_of(rows[:500]))
        importer.stdin.flush()
        wait_until(lambda: locked_elsewhere(table), "the import to take the lock")
        writer = subprocess.Popen([sys.argv[1], "append", table] + list(appended(1, 1)), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        time.sleep(0.5)
        check(writer.poll() is None, "the append went through while the import held the lock")
        out, err = importer.communicate(csv_of(rows[500:]), timeout=60)
        check(importer.returncode == 0 and out.strip() == b"1000", "import exited %d: %r" % (importer.returncode, err))
        out, err = writer.communicate(timeout=60)
        check(writer.returncode == 0 and out.strip() == b"1003", "append exited %d: %r %r" % (writer.returncode,
                                                                                             out, err))
        check(records() == START + rows + [appended(1, 1)], "the table holds %d records" % len(records()))

    def cut_short_by_the_file_size_limit(ignore_signal):
        def case():
            write_table(table, START)
            source = os.path.join(folder, "many.csv")
            with open(source, "wb") as f:
                f.write(csv_of(import_row(i) for i in range(ROWS)))
            limit = os.path.getsize(table) + (1 << 20)  # room for a fraction of the rows

            def preexec():
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore_signal else signal.SIG_DFL)

            done = threading.Event()
            reported = []

            def append(writer):
                i = 0
                while not done.is_set() or i < 5:
                    rec = appended(writer, i)
                    if subprocess.run([sys.argv[1], "append", table] + list(rec), capture_output=True).returncode == 0:
                        reported.append(rec)
                    i += 1

            writers = [threading.Thread(target=append, args=(w,)) for w in range(3)]
            for w in writers:
                w.start()
            result = subprocess.run([sys.argv[1], "import", table, source], capture_output=True, preexec_fn=preexec)
            done.set()
            for w in writers:
                w.join()
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 4 and not result.stdout, "import exited %d: %r" % (result.returncode, err))
            check("EFBIG" in err and "ничего не добавлено, таблица осталась как была" in err, "import said %r" % err)
            now = records()
            check(sorted(now[len(START):]) == sorted(reported) and now[:len(START)] == START,
                  "the table holds %d records, %d appended by the others" % (len(now), len(reported)))
            check("Таблица в порядке" in cli.run("check", table), "check found something")
        return case

    run_cases([
        ("other writers wait for the import", writers_wait_for_the_import),
        ("cut short by the file-size limit, its signal ignored", cut_short_by_the_file_size_limit(True)),
        ("cut short by the file-size limit, its signal at its default", cut_short_by_the_file_size_limit(False)),
    ])


if __name__ == "__main__":
    main()
