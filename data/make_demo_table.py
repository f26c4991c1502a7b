#!/usr/bin/env python3
"""Writes the demo phone book: a dBase III table of five character fields
(TEL 10, FIO 30, UL 30, DOM 6, KV 5), text in code page 866."""
import random
import struct
import sys

SURNAMES = ["Петров", "Песков", "Иванов", "Сидоров", "Юдин", "Яшин", "Ёлкин", "Кузнецов",
            "Смирнов", "Попов", "Васильев", "Новиков", "Морозов", "Волков", "Соколов"]
STREETS = ["Ленина", "Кирова", "Мира", "Садовая", "Лесная", "пр. Строителей", "Советская",
           "Набережная", "Гагарина", "Пушкина"]
INITIALS = "АБВГДЕЖЗИКЛМНОПРСТ"
FIELDS = [("TEL", 10), ("FIO", 30), ("UL", 30), ("DOM", 6), ("KV", 5)]


def field(text, length):
    return text.encode("cp866")[:length].ljust(length, b" ")


def main(path, count=200):
    rnd = random.Random(866)
    header_len = 32 + 32 * len(FIELDS) + 1
    rec_len = 1 + sum(length for _, length in FIELDS)
    out = bytearray(struct.pack("<BBBBIHH", 3, 124, 1, 1, count, header_len, rec_len))
    out += bytes(17) + b"\x65" + bytes(2)  # code page byte 29: cp866
    for name, length in FIELDS:
        out += name.encode("ascii").ljust(11, b"\0") + b"C" + bytes(4) + bytes([length, 0]) + bytes(14)
    out += b"\r"
    for _ in range(count):
        surname = rnd.choice(SURNAMES)
        if rnd.random() < 0.4:
            surname += "а"  # the feminine form
        fio = f"{surname} {rnd.choice(INITIALS)}.{rnd.choice(INITIALS)}."
        out += b" " + field(str(rnd.randrange(200000, 999999)), 10) + field(fio, 30)
        out += field(rnd.choice(STREETS), 30) + field(str(rnd.randrange(1, 120)), 6)
        out += field(str(rnd.randrange(1, 300)), 5)
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
