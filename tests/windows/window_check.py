#!/usr/bin/env python3
"""The checks of scripts/check-windows-window that read what the window
program left behind: the table, the registry and the window's places.

  window_check.py target FOUND.txt             the entry that edit mode will change
  window_check.py table BEFORE.dbf AFTER.dbf RECNO TEL FIO
  window_check.py registry EXPORT.reg TABLE.dbf WINDOWS-PATH
  window_check.py places LINUX.txt WINDOWS.txt DPI
  window_check.py rect DRIVER-OUTPUT TITLE     the window's place for a crop: WxH+X+Y

Each check prints what it found and exits 1 when something is wrong.
"""
import re
import struct
import sys

FIELDS = [("TEL", 10), ("FIO", 30), ("UL", 30), ("DOM", 6), ("KV", 5)]
BLOCK_SIZE = 336
PATH_AT = 74
STREET_COUNT_AT = 332
VERSION = "2.0.0.0"


def fail(message):
    print("FAULT: " + message)
    return 1


def target(found_path):
    """The first entry that abonix-cli lists for the search and order that
    the window is driven through; it has to be the only one at its address,
    or which one the window shows first would be a matter of chance."""
    with open(found_path, encoding="utf-8") as f:
        rows = [line.rstrip("\r\n").split("\t") for line in f if line.strip()]
    if len(rows) < 2:
        return fail("the search finds %d entries in the generated table; the check needs several" % len(rows))
    first, second = rows[0], rows[1]
    if [v.rstrip() for v in first[3:6]] == [v.rstrip() for v in second[3:6]]:
        return fail("the first two entries by address share it (%s); choose another search" % " ".join(first[3:6]))
    print("found %d entries; the first by address is record %s: %s" %
          (len(rows), first[0], " | ".join(v.rstrip() for v in first[1:6])))
    print("RECNO=%s" % first[0])
    return 0


def header(data):
    count, header_len, rec_len = struct.unpack_from("<IHH", data, 4)
    return count, header_len, rec_len


def field_offsets():
    at, offsets = 1, {}
    for name, length in FIELDS:
        offsets[name] = (at, length)
        at += length
    return offsets


def table(before_path, after_path, recno, tel, fio):
    """The record changed holds the typed values, blank-filled in code page
    866, and every other byte of the file is as it was."""
    before = open(before_path, "rb").read()
    after = open(after_path, "rb").read()
    recno = int(recno)
    errors = 0
    count, header_len, rec_len = header(before)
    if len(after) != len(before):
        errors += fail("the table is %d bytes long, it was %d" % (len(after), len(before)))
    if header(after) != header(before):
        errors += fail("the header counts %d records of %d bytes after %d, it counted %d" %
                       (header(after)[0], header(after)[2], header(after)[1], count))
    start = header_len + (recno - 1) * rec_len
    expected = bytearray(before)
    offsets = field_offsets()
    for name, value in (("TEL", tel), ("FIO", fio)):
        at, length = offsets[name]
        expected[start + at:start + at + length] = value.encode("cp866").ljust(length, b" ")
    if errors == 0 and bytes(expected) != after:
        changed = [i for i in range(len(after)) if after[i] != expected[i]]
        where = sorted({(i - header_len) // rec_len + 1 if i >= header_len else 0 for i in changed})
        errors += fail("%d bytes differ from the expected table, in records %s (0: the header)" %
                       (len(changed), ", ".join(map(str, where[:20]))))
    # An independent reader sees the same.
    import dbfread
    rows = list(dbfread.DBF(after_path, encoding="cp866", char_decode_errors="strict", load=True))
    old = list(dbfread.DBF(before_path, encoding="cp866", char_decode_errors="strict", load=True))
    if len(rows) != count:
        errors += fail("dbfread reads %d records, the table had %d" % (len(rows), count))
    else:
        record = rows[recno - 1]
        if record["TEL"] != tel or record["FIO"] != fio:
            errors += fail("dbfread reads record %d as %s | %s, not %s | %s" %
                           (recno, record["TEL"], record["FIO"], tel, fio))
        others = [i + 1 for i in range(count) if i != recno - 1 and rows[i] != old[i]]
        if others:
            errors += fail("dbfread reads other records changed: %s" % ", ".join(map(str, others[:20])))
        print("record %d now: %s" % (recno, " | ".join(str(record[n]) for n, _ in FIELDS)))
    print("records: %d before, %d after; file %d bytes before and after" % (count, header(after)[0], len(after)))
    return 1 if errors else 0


def reg_values(export_path):
    """The values of the one key that `regedit /E` wrote, by name: text or bytes."""
    text = open(export_path, "rb").read().decode("utf-16")
    text = re.sub(r"\\\r?\n\s*", "", text)  # continued lines
    values = {}
    for line in text.splitlines():
        m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if not m:
            continue
        name, value = m.group(1), m.group(2)
        if value.startswith('"'):
            values[name] = re.sub(r"\\(.)", r"\1", value[1:-1])
        elif value.startswith("hex:"):
            values[name] = bytes(int(b, 16) for b in value[4:].split(",") if b)
        else:
            values[name] = value
    return values


def comma_text(text):
    """The comma text of a string list: quoted items with doubled quotes."""
    items, at = [], 0
    while at < len(text):
        if text[at] == '"':
            end, item = at + 1, ""
            while end < len(text):
                if text[end] == '"' and end + 1 < len(text) and text[end + 1] == '"':
                    item += '"'
                    end += 2
                elif text[end] == '"':
                    break
                else:
                    item += text[end]
                    end += 1
            items.append(item)
            at = end + 2  # the closing quote and the comma
        else:
            end = text.find(",", at)
            end = len(text) if end < 0 else end
            items.append(text[at:end])
            at = end + 1
    return items


def registry(export_path, table_path, windows_path):
    values = reg_values(export_path)
    errors = 0
    print("registry values: " + ", ".join(sorted(values)))
    if values.get("Version") != VERSION:
        errors += fail("Version is %r, not %r" % (values.get("Version"), VERSION))
    block = values.get("IDBase")
    count = header(open(table_path, "rb").read())[0]
    import dbfread
    streets = {r["UL"].rstrip() for r in dbfread.DBF(table_path, encoding="cp866")} - {""}
    if not isinstance(block, bytes) or len(block) != BLOCK_SIZE:
        errors += fail("IDBase is not a block of %d bytes: %r" % (BLOCK_SIZE, block if block is None else len(block)))
    else:
        n = block[PATH_AT]
        raw = block[PATH_AT + 1:PATH_AT + 1 + n]
        try:
            path = raw.decode("utf-8")
        except UnicodeDecodeError:
            path = None
        print("IDBase: %d records, %d streets, path %s (%d bytes)" %
              (struct.unpack_from("<i", block, 0)[0], struct.unpack_from("<i", block, STREET_COUNT_AT)[0],
               path if path is not None else raw, n))
        if path != windows_path:
            errors += fail("IDBase holds the path %r, not %r" % (path if path is not None else raw, windows_path))
        if struct.unpack_from("<i", block, 0)[0] != count:
            errors += fail("IDBase counts %d records, the table %d" % (struct.unpack_from("<i", block, 0)[0], count))
        if struct.unpack_from("<i", block, STREET_COUNT_AT)[0] != len(streets):
            errors += fail("IDBase counts %d streets, the table has %d" %
                           (struct.unpack_from("<i", block, STREET_COUNT_AT)[0], len(streets)))
    listed = comma_text(values.get("Street", ""))
    if {s.rstrip() for s in listed} != streets or len(listed) != len(streets):
        missing = sorted(streets - {s.rstrip() for s in listed})[:5]
        extra = sorted({s.rstrip() for s in listed} - streets)[:5]
        errors += fail("Street lists %d streets, the table has %d (missing %s, extra %s)" %
                       (len(listed), len(streets), missing, extra))
    else:
        print("Street: the table's %d streets, from %r to %r" % (len(listed), listed[0].rstrip(), listed[-1].rstrip()))
    if "Option" in values:
        errors += fail("Option was written, but the settings were not to be saved")
    return 1 if errors else 0


def read_places(path):
    places = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if ":" in line:
                key, value = line.split(":", 1)
                places[key.strip()] = value.strip()
    return places


def label(key):
    name = key.split()[-1] if key.startswith("control ") else ""
    return name.startswith("lb") or name.startswith("Label")


def spans_client(key, a, b, linux, windows):
    """A control as wide as the client area on both systems, in the same place."""
    if not key.startswith("control ") or a is None or b is None:
        return False
    a, b = a.split(), b.split()
    width = lambda places: places.get("client", "").split()[:1]
    return a[:2] == b[:2] and a[3:4] == b[3:4] and a[2:3] == width(linux) and b[2:3] == width(windows)


# Labels the window places just after another label's text, so that their
# place moves with that text's width in the system's font.
FOLLOWS = {"lbReadOnly": "lbCZap"}


def follows_label(key, a, b, linux, windows):
    """A label after another's text, at that text's end on each system (a
    hidden one is placed when it is shown); its width is its own text's."""
    name = key.split()[-1] if key.startswith("control ") else ""
    if name not in FOLLOWS or a is None or b is None or a.split()[1:2] != b.split()[1:2]:
        return False
    if a.endswith(" hidden") and b.endswith(" hidden"):
        return True

    def at_end(places, own):
        led = places.get("control " + FOLLOWS[name], "").split()
        return len(led) >= 4 and int(own.split()[0]) == int(led[0]) + int(led[2]) and own.split()[1] == led[1]

    return at_end(linux, a) and at_end(windows, b)


def scroll_bar_width(places, state):
    m = re.search(r"vertical scroll bar (\d+) wide", places.get("grid %s cells" % state, ""))
    return int(m.group(1)) if m else None


def room_for_scroll_bar(key, a, b, linux, windows):
    """Columns that gave way to the vertical scroll bar by its width on each system."""
    m = re.match(r"grid (\w+) columns$", key)
    if not m or a is None or b is None:
        return False
    state = m.group(1)
    wl, ww = scroll_bar_width(linux, state), scroll_bar_width(windows, state)
    if wl is None or ww is None:
        return False
    return sum(map(int, a.split())) - sum(map(int, b.split())) == ww - wl


def places(linux_path, windows_path, dpi):
    """Every difference is printed. Those the systems cannot help (the frame
    and the menu bar drawn by the system, the width of a label that takes the
    width of its text in the system's font and the place of a label that
    follows such a text, the room a scroll bar of the
    system's width leaves and the columns that give way to it) are noted; any other difference inside the client
    area fails the check. The client area at other than 96 pixels per inch
    is scaled with the frame, as the program scales its outer size."""
    linux, windows = read_places(linux_path), read_places(windows_path)
    errors = 0
    noted = {"frame", "menubar", "window"}
    if dpi != "96":
        noted.add("client")
    for key in sorted(set(linux) | set(windows), key=lambda k: (k.startswith("grid"), k)):
        a, b = linux.get(key), windows.get(key)
        if a == b:
            continue
        if a is not None and b is not None and label(key) and a.split()[:2] == b.split()[:2]:
            print("  %s dpi, %s: Linux %s, Windows %s (the label's text in the system's font)" % (dpi, key, a, b))
        elif follows_label(key, a, b, linux, windows):
            print("  %s dpi, %s: Linux %s, Windows %s (after the text of %s)" % (dpi, key, a, b, FOLLOWS[key.split()[-1]]))
        elif spans_client(key, a, b, linux, windows) and "client" in noted:
            print("  %s dpi, %s: Linux %s, Windows %s (as wide as the client area)" % (dpi, key, a, b))
        elif room_for_scroll_bar(key, a, b, linux, windows):
            print("  %s dpi, %s: Linux %s, Windows %s (room for the system's scroll bar)" % (dpi, key, a, b))
        elif key in noted or key.endswith(" cells"):
            print("  %s dpi, %s: Linux %s, Windows %s (the system's own)" % (dpi, key, a, b))
        else:
            hint = ""
            if key.endswith(" scroll bars"):
                cells = key[:-len(" scroll bars")] + " cells"
                hint = " (the grid's room: Linux %s; Windows %s)" % (linux.get(cells), windows.get(cells))
            print("FAULT: %s dpi, %s: Linux %s, Windows %s%s" % (dpi, key, a, b, hint))
            errors += 1
    same = sum(1 for k in linux if linux.get(k) == windows.get(k))
    print("  %s dpi: %d facts agree, %d differences fail" % (dpi, same, errors))
    return 1 if errors else 0


def rect(output_path, title):
    with open(output_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(title + ": window "):
                x, y, w, h = line.split(": window ")[1].split()[:4]
                print("%sx%s+%s+%s" % (w, h, x, y))
                return 0
    return 1


def main(argv):
    commands = {"target": target, "table": table, "registry": registry, "places": places, "rect": rect}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    return commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
