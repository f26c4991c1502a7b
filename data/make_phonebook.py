#!/usr/bin/env python3
"""Writes a phone-book table of any size for the benchmarks and the tests:
a dBase III file of five character fields (phone, surname with initials,
street, house, flat), text in code page 866, the same bytes for the same
arguments.

  make_phonebook.py OUT.dbf --records 1000000
  make_phonebook.py OUT.dbf --records 50 --deleted 0.1 --extra-field
  make_phonebook.py OUT.dbf --records 10 --count-delta 1     # the header says 11
  make_phonebook.py OUT.dbf --records 10 --no-end-mark
  make_phonebook.py OUT.dbf --records 10 --lengths 8,16,12,4,3

Fields are TEL 10, FIO 30, UL 30, DOM 6, KV 5 unless --lengths and --names
say otherwise; values longer than their field are cut. Surnames come in
their masculine and feminine forms and with Ё, streets with and without a
kind ("ул.", "пр." ...), so that sorts meet long shared beginnings.
"""
import argparse
import random
import struct
import sys
import time

SURNAMES = """Абрамов Алексеев Андреев Антонов Баранов Белов Богданов Борисов Быков Васильев
Виноградов Власов Волков Воробьёв Гаврилов Голубев Гончаров Григорьев Гусев Давыдов Денисов
Дмитриев Егоров Ершов Ефимов Жуков Журавлёв Зайцев Захаров Зуев Иванов Ильин Казаков Калинин
Карпов Киселёв Климов Ковалёв Козлов Колесников Комаров Кондратьев Королёв Котов Крылов
Кудрявцев Кузнецов Кузьмин Куликов Лебедев Лазарев Лёвин Макаров Максимов Марков Матвеев
Медведев Мельников Миронов Михайлов Морозов Назаров Никитин Николаев Новиков Орлов Осипов
Павлов Панов Песков Пестов Петров Петровский Петрушин Поляков Пономарёв Попов Романов
Семёнов Сергеев Сидоров Смирнов Соболев Соколов Соловьёв Сорокин Степанов Тарасов Тихонов
Титов Трофимов Фёдоров Федотов Филиппов Фролов Чернов Шубин Щербаков Щукин Эминов Юдин Юрьев
Яковлев Яшин Ёлкин""".split()
STREETS = """Берёзовая Вокзальная Гагарина Горького Дзержинского Заводская Зелёная Калинина
Кирова Комсомольская Куйбышева Ленина Ленинградская Лермонтова Лесная Луговая Маркса Мира
Молодёжная Набережная Новая Октябрьская Парковая Первомайская Победы Полевая Пролетарская
Пушкина Рабочая Речная Садовая Северная Советская Солнечная Сосновая Строителей Суворова
Толстого Труда Фрунзе Цветочная Центральная Чапаева Чехова Школьная Энгельса Юбилейная Южная
Ёлочная""".split()
KINDS = ["ул. ", "пр. ", "пер. ", "б-р ", ""]
INITIALS = "АБВГДЕЖЗИКЛМНОПРСТУФХЭЮЯ"
BLOCK = 65536  # records built and written at a time


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("out")
    p.add_argument("--records", type=int, default=1000)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--lengths", default="10,30,30,6,5", help="the five field lengths, comma-separated")
    p.add_argument("--names", default="TEL,FIO,UL,DOM,KV", help="the five field names")
    p.add_argument("--streets", type=int, default=len(STREETS) * len(KINDS),
                   help="how many distinct streets the records use")
    p.add_argument("--deleted", type=float, default=0.0, help="share of records flagged deleted ('*')")
    p.add_argument("--extra-field", action="store_true", help="a sixth character field NOTE of 8 bytes")
    p.add_argument("--count-delta", type=int, default=0, help="added to the record count of the header")
    p.add_argument("--no-end-mark", action="store_true", help="no 0x1A after the last record")
    a = p.parse_args(argv)
    a.lengths = [int(n) for n in a.lengths.split(",")]
    a.names = a.names.split(",")
    if len(a.lengths) != 5 or len(a.names) != 5:
        p.error("--lengths and --names take five values each")
    if any(n < 1 or n > 254 for n in a.lengths) or any(not n or len(n) > 10 for n in a.names):
        p.error("a field is 1 to 254 bytes long and its name 1 to 10 characters")
    if a.records < 0 or not 0.0 <= a.deleted <= 1.0:
        p.error("--records is at least 0 and --deleted between 0 and 1")
    return a


def fitted(text, length):
    data = text.encode("cp866")[:length]
    return data + b" " * (length - len(data))


class Pools:
    """Every value a field can take, already in code page 866 at its length,
    so that a record is a handful of joins."""

    def __init__(self, lengths, street_count, rnd):
        tel, fio, ul, dom, kv = lengths
        self.fio = [fitted("%s%s %s.%s." % (s, f, a, b), fio)
                    for s in SURNAMES for f in ("", "а") for a in INITIALS[:12] for b in INITIALS[12:]]
        streets = [k + s for k in KINDS for s in STREETS]
        rnd.shuffle(streets)
        self.ul = [fitted(s, ul) for s in streets[:max(1, street_count)]]
        self.dom = [fitted(h, dom) for h in [str(n) for n in range(1, 200)] + ["%d%s" % (n, c) for n in range(1, 40)
                                                                                 for c in "абв"] + ["12/3", "7к1"]]
        self.kv = [fitted(str(n), kv) for n in range(1, 400)] + [fitted("", kv)] * 40
        self.tel_len = tel


def records(args, rnd, pools):
    extra = b"" if not args.extra_field else None
    choice, random_ = rnd.choice, rnd.random
    for _ in range(args.records):
        flag = b"*" if args.deleted and random_() < args.deleted else b" "
        tel = fitted(str(rnd.randrange(1000000, 9999999)) if random_() < 0.9 else
                     "8%09d" % rnd.randrange(10 ** 9), pools.tel_len)
        note = extra if extra is not None else fitted("прим%d" % rnd.randrange(100), 8)
        yield b"".join((flag, tel, choice(pools.fio), choice(pools.ul), choice(pools.dom), choice(pools.kv), note))


def header(args, rec_len, fields):
    count = args.records + args.count_delta
    if not -2 ** 31 <= count < 2 ** 31:
        sys.exit("make_phonebook.py: the count %d does not fit the header" % count)
    today = time.gmtime(0)  # a fixed date: the same arguments give the same bytes
    head = struct.pack("<BBBBiHH", 3, today.tm_year - 1900, today.tm_mon, today.tm_mday, count,
                       32 + 32 * len(fields) + 1, rec_len)
    head += bytes(17) + b"\x65" + bytes(2)  # byte 29: the language driver of code page 866
    for name, length in fields:
        head += name.encode("ascii").ljust(11, b"\0") + b"C" + bytes(4) + bytes([length, 0]) + bytes(14)
    return head + b"\r"


def main(argv):
    args = parse_args(argv)
    fields = list(zip(args.names, args.lengths)) + ([("NOTE", 8)] if args.extra_field else [])
    rec_len = 1 + sum(length for _, length in fields)
    if rec_len > 65535:
        sys.exit("make_phonebook.py: records of %d bytes do not fit the header" % rec_len)
    rnd = random.Random(args.seed)
    pools = Pools(args.lengths, args.streets, rnd)
    with open(args.out, "wb") as out:
        out.write(header(args, rec_len, fields))
        block = []
        for record in records(args, rnd, pools):
            block.append(record)
            if len(block) == BLOCK:
                out.write(b"".join(block))
                block.clear()
        out.write(b"".join(block))
        if not args.no_end_mark:
            out.write(b"\x1a")


if __name__ == "__main__":
    main(sys.argv[1:])
