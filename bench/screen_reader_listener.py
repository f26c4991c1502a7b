#!/usr/bin/python3
"""A stand-in for a screen reader on the accessibility bus: it registers
for the events Orca registers for and, on each, reads what Orca reads of
the event's source (name, role, states, child count, a table's size and
its selected row's cells), so that the program's bridge has a listener to
send to and a client asking back, as it has on an Orca user's desktop.

  screen_reader_listener.py [--log FILE] [--get-children]

Prints "ready" once it listens; ends on SIGTERM. With --log, writes one
line per event: its type, the source's role and what was asked of it.
With --get-children, each time a table's cell is selected it also asks the
table for all its children at once (AT-SPI's GetChildren, as a client
walking the tree does) and logs how many came back and how long it took.
"""
import argparse
import signal
import sys
import time

import pyatspi

# The event classes Orca's script manager registers for (Orca 43).
EVENTS = [
    "document:",
    "focus:",
    "mouse:button",
    "object:active-descendant-changed",
    "object:announcement",
    "object:attributes-changed",
    "object:children-changed",
    "object:column-reordered",
    "object:property-change",
    "object:row-reordered",
    "object:selection-changed",
    "object:state-changed",
    "object:text-attributes-changed",
    "object:text-caret-moved",
    "object:text-changed",
    "object:text-selection-changed",
    "object:value-changed",
    "object:visible-data-changed",
    "window:",
]


def describe(acc):
    """What Orca reads of an event's source before it speaks."""
    parts = [acc.name or "", acc.getRoleName()]
    states = acc.getState()
    parts.append("focused" if states.contains(pyatspi.STATE_FOCUSED) else "")
    parts.append("children=%d" % acc.childCount)
    try:
        table = acc.queryTable()
    except NotImplementedError:
        table = None
    if table is not None:
        parts.append("rows=%d cols=%d" % (table.nRows, table.nColumns))
        rows = table.getSelectedRows()
        if rows:
            cells = [table.getAccessibleAt(rows[0], c) for c in range(table.nColumns)]
            parts.append("|".join((cell.name or "").strip() for cell in cells if cell is not None))
    return " ".join(p for p in parts if p)


def get_children(table):
    """AT-SPI's GetChildren of the table, timed: (children, seconds)."""
    from gi.repository import Gio, GLib

    if not hasattr(get_children, "bus"):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        get_children.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
    start = time.monotonic()
    reply = get_children.bus.call_sync(table.app.bus_name, table.path, "org.a11y.atspi.Accessible", "GetChildren",
                                       None, None, Gio.DBusCallFlags.NONE, 600000, None)
    return len(reply.unpack()[0]), time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log")
    parser.add_argument("--get-children", action="store_true")
    args = parser.parse_args()
    log = open(args.log, "a", encoding="utf-8") if args.log else None

    def on_event(event):
        try:
            text = describe(event.source) if event.source is not None else ""
            if event.any_data is not None and hasattr(event.any_data, "getRoleName"):
                text += " / " + describe(event.any_data)
        except Exception as e:  # the source may be gone by the time it is read
            text = "(%s)" % e
        if args.get_children and event.type == "object:state-changed:selected" and event.detail1 == 1:
            try:
                table = event.source.parent
                if table is not None and table.getRole() == pyatspi.ROLE_TABLE:
                    count, seconds = get_children(table)
                    text += " / GetChildren of the table: %d in %.3f s" % (count, seconds)
            except Exception as e:
                text += " / GetChildren failed: %s" % e
        if log:
            log.write("%s %s %s\n" % (event.type, event.detail1, text))
            log.flush()

    for e in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, e)
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    sys.exit(main())
