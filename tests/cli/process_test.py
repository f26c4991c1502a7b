"""abonix-cli as a real process, as a shell or a script meets it: its
version, data on stdout and messages on stderr, Cyrillic arguments and a
Cyrillic path, output redirected to a file, a terminal, and a quiet end
when the reader of its output goes away. The Windows build runs under the
emulator given (Wine), whose Unicode command line and console the program
must use for Cyrillic to survive.

  process_test.py ABONIX_CLI [EMULATOR]
"""
import fcntl
import os
import pty
import re
import select
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interop"))
from interop_support import check, run_cases, scratch_dir, write_table  # noqa: E402

CLI = os.path.abspath(sys.argv[1])
EMULATOR = sys.argv[2:]
# Wine turns the Unix arguments into the Unicode command line by the locale.
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
ROWS = [("1234", "Иванов И.И.", "ул. Ленина", "1", "2"),
        ("5678", "Иванова Ё.Ё.", "пр. Мира", "10а", ""),
        ("9012", "Петров П.П.", "ул. Ленина", "3", "4")]
BIG = [("%07d" % n, "Абонент №%d" % n, "ул. Длинная", str(n % 200), str(n % 90)) for n in range(4000)]


def command(*args):
    return EMULATOR + [CLI] + list(args)


def run(*args, cwd=None, stdout=subprocess.PIPE):
    return subprocess.run(command(*args), cwd=cwd, env=ENV, stdout=stdout, stderr=subprocess.PIPE, timeout=120)


def main():
    folder = scratch_dir()
    book = os.path.join(folder, "Справочник")
    os.mkdir(book)
    write_table(os.path.join(book, "Телефоны.dbf"), ROWS)
    write_table(os.path.join(folder, "big.dbf"), BIG)
    relative = "Справочник/Телефоны.dbf"

    def version():
        r = run("--version")
        check(r.returncode == 0 and re.fullmatch(rb"abonix-cli \d+\.\d+\r?\n", r.stdout) and not r.stderr,
              "--version gave %d %r %r" % (r.returncode, r.stdout, r.stderr))

    def data_on_stdout_messages_on_stderr():
        r = run("find", "нет-такой.dbf", cwd=folder)
        err = r.stderr.decode("utf-8")
        check(r.returncode == 3 and not r.stdout and "нет-такой.dbf" in err, "a missing table: %d %r" % (r.returncode, err))
        r = run("get", relative, "2", cwd=folder)
        check(r.returncode == 0 and not r.stderr and "Иванова Ё.Ё." in r.stdout.decode("utf-8"), "get: %r" % r.stdout)

    def cyrillic_arguments_path_and_redirected_output():
        out = os.path.join(folder, "вывод.txt")
        with open(out, "wb") as f:
            r = run("find", relative, "--fio", "Ив", "--count", cwd=folder, stdout=f)
        with open(out, "rb") as f:
            check(r.returncode == 0 and f.read().rstrip(b"\r\n") == b"2", "find --fio Ив --count: %r" % r.stderr)
        with open(out, "wb") as f:
            r = run("export", os.path.join(book, "Телефоны.dbf"), "--ul", "ул. Л", "--trim", cwd=folder, stdout=f)
        with open(out, "rb") as f:
            text = f.read()
        want = "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n1234,Иванов И.И.,ул. Ленина,1,2,1\r\n" \
               "9012,Петров П.П.,ул. Ленина,3,4,3\r\n".encode("utf-8")
        check(r.returncode == 0 and text == want, "export of an absolute path gave %r %r" % (text, r.stderr))

    def import_and_check_of_cyrillic_paths():
        copy = os.path.join(book, "Копия.dbf")
        write_table(copy, ROWS)
        rows = os.path.join(folder, "Новые записи.csv")
        with open(rows, "w", encoding="utf-8", newline="") as f:
            f.write("Телефон,Фамилия,Улица,Дом,Кв\r\n3456,Ёлкина Ю.,ул. Щорса,7,\r\n")
        r = run("import", "Справочник/Копия.dbf", "Новые записи.csv", cwd=folder)
        check(r.returncode == 0 and r.stdout.strip() == b"1", "import: %d %r %r" % (r.returncode, r.stdout, r.stderr))
        r = run("check", copy, cwd=folder)
        check(r.returncode == 0 and "записей 4" in r.stdout.decode("utf-8"), "check: %r %r" % (r.stdout, r.stderr))

    def dashes_and_standard_input():
        write_table(os.path.join(folder, "-dash.dbf"), ROWS)
        with open(os.path.join(folder, "-rows.csv"), "wb") as f:
            f.write("3456,Ёлкина Ю.,ул. Щорса,7,\r\n".encode("utf-8"))
        r = run("check", "--", "-dash.dbf", cwd=folder)
        check(r.returncode == 0, "check -- -dash.dbf: %d %r" % (r.returncode, r.stderr))
        r = run("import", "--", "-dash.dbf", "-rows.csv", cwd=folder)
        check(r.returncode == 0 and r.stdout.strip() == b"1", "import -- -dash.dbf -rows.csv: %d %r" % (r.returncode,
                                                                                                      r.stderr))
        r = subprocess.run(command("import", "--", "-dash.dbf", "-"), cwd=folder, env=ENV, input="5,Рябов,Мира,1,2\r\n"
                           "6,Орлова,Мира,1,2\n".encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=120)
        check(r.returncode == 0 and r.stdout.strip() == b"2", "import from a pipe: %d %r" % (r.returncode, r.stderr))
        r = run("get", "--", "-dash.dbf", "6", cwd=folder)
        check(r.stdout.decode("utf-8").split("\t")[2].rstrip() == "Орлова", "get: %r %r" % (r.stdout, r.stderr))
        r = run("-V")
        check(r.returncode == 0 and r.stdout == run("--version").stdout, "-V gave %d %r" % (r.returncode, r.stdout))

    def a_terminal_shows_cyrillic():
        master, slave = pty.openpty()
        p = subprocess.Popen(command("find", relative, "--fio", "Иванова"), cwd=folder, env=ENV, stdin=slave,
                             stdout=slave, stderr=slave)
        os.close(slave)
        shown = b""
        while True:
            ready, _, _ = select.select([master], [], [], 60)
            if not ready:
                break
            try:
                part = os.read(master, 4096)
            except OSError:  # the terminal's other side has closed
                break
            if not part:
                break
            shown += part
        os.close(master)
        p.wait(timeout=60)
        shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown).decode("utf-8", "replace")
        check(p.returncode == 0 and "Иванова Ё.Ё." in shown, "the terminal showed %r" % shown)

    def a_closed_pipe_ends_quietly():
        p = subprocess.Popen(command("export", "big.dbf"), cwd=folder, env=ENV, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        p.stdout.read(100)
        p.stdout.close()
        err = p.stderr.read()
        status = p.wait(timeout=120)
        check(status in (141, -signal.SIGPIPE) and not err, "ended with %d: %r" % (status, err))

    def a_change_held_up_by_a_reader_waits_and_says_so():
        # The read lock a stopped find would hold, held here; the byte is the
        # table's header lock (store/table_lock.h).
        held = os.path.join(folder, "held.dbf")
        write_table(held, ROWS)
        reader = os.open(held, os.O_RDONLY)
        fcntl.lockf(reader, fcntl.LOCK_SH, 1, 1000000000)
        p = subprocess.Popen(command("append", held, "777", "Новиков", "Садовая", "3", "4"), env=ENV,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        told = b""
        while b"\n" not in told:
            ready, _, _ = select.select([p.stderr], [], [], 60)
            if not ready:
                break
            part = os.read(p.stderr.fileno(), 4096)
            if not part:
                break
            told += part
        waiting = p.poll() is None
        fcntl.lockf(reader, fcntl.LOCK_UN, 1, 1000000000)
        os.close(reader)
        out, rest = p.communicate(timeout=60)
        told = (told + rest).decode("utf-8")
        check(waiting and "занята другой программой" in told and "ждёт" in told and held in told,
              "while the reader held the table: %r" % told)
        check(p.returncode == 0 and out.strip() == b"4", "after the reader let go: %d %r" % (p.returncode, out))
        r = run("get", held, "4")
        check("Новиков" in r.stdout.decode("utf-8"), "the appended record: %r %r" % (r.stdout, r.stderr))

    cases = [("--version", version),
             ("data on stdout, messages on stderr", data_on_stdout_messages_on_stderr),
             ("Cyrillic arguments and path, output redirected", cyrillic_arguments_path_and_redirected_output),
             ("import and check of Cyrillic paths", import_and_check_of_cyrillic_paths),
             ("-- before names that begin with a dash, - for standard input", dashes_and_standard_input),
             ("a terminal shows Cyrillic", a_terminal_shows_cyrillic),
             ("a closed pipe ends quietly", a_closed_pipe_ends_quietly)]
    # Wine keeps the Windows program's locks to itself: a Unix lock does not hold it up.
    if not EMULATOR:
        cases.append(("a change held up by a reader waits and says so", a_change_held_up_by_a_reader_waits_and_says_so))
    run_cases(cases)


if __name__ == "__main__":
    main()
