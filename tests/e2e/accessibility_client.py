#!/usr/bin/python3
"""What a screen reader finds and hears while a user works the program.

Reads the program's tree on the accessibility bus, records its events while a user types and
searches a callsign, moves in the grid, deletes with the confirmation box, and works buttons
through their actions; fails with a message on the first thing that is not as it should be.
Started by accessibility.sh inside a private session with the program already running:
    accessibility_client.py
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

events = []


def record(event):
    try:
        role = event.source.getRoleName()
        name = event.source.name
    except Exception:  # the object went meanwhile
        role, name = "?", "?"
    events.append((event.type, role, name, event.detail1, event.detail2, event.any_data))


def pump(seconds=0.0):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.time() >= end:
            return
        time.sleep(0.01)


def fail(message):
    print("FAIL: " + message)
    print("events seen:")
    for e in events[-60:]:
        print("  ", e[:5], repr(e[5])[:60])
    sys.exit(1)


def wait_for(what, predicate, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        pump()
        result = predicate()
        if result:
            return result
        time.sleep(0.02)
    fail("never: " + what)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, env={"LC_ALL": "C.UTF-8", **__import__("os").environ})


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "eterspis":
            return app
    return None


def find(root, role, name=None, showing_only=True):
    """The first descendant with this role (and name), depth first."""
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        if showing_only and not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if child.getRoleName() == role and (name is None or child.name == name):
            return child
        found = find(child, role, name, showing_only)
        if found is not None:
            return found
    return None


def states(obj):
    return obj.getState()


def text_of(obj):
    return obj.queryText().getText(0, -1)


def seen(kind, role=None, name=None, detail1=None, data=None, since=0):
    for e in events[since:]:
        if not e[0].startswith(kind):
            continue
        if role is not None and e[1] != role:
            continue
        if name is not None and e[2] != name:
            continue
        if detail1 is not None and e[3] != detail1:
            continue
        if data is not None and e[5] != data:
            continue
        return e
    return None


def expect(what, condition):
    if not condition:
        fail(what)


for kind in ("object:state-changed:focused", "object:state-changed:showing",
             "object:text-changed", "object:text-caret-moved",
             "object:property-change:accessible-name", "object:active-descendant-changed",
             "object:value-changed", "object:property-change:accessible-value",
             "window:create", "window:activate", "window:destroy", "window:deactivate"):
    pyatspi.Registry.registerEventListener(record, kind)

app = wait_for("the program on the accessibility bus", find_app, timeout=60)

# --- the tree -----------------------------------------------------------------------------------

frame = wait_for("the main window as a frame", lambda: find(app, "frame", "ETERSPIS"))
wait_for("the frame active", lambda: states(frame).contains(pyatspi.STATE_ACTIVE))
search = find(frame, "entry", "Szukaj znaku")
expect("the search box, named by its label", search is not None)
wait_for("the search box focused", lambda: states(search).contains(pyatspi.STATE_FOCUSED))
expect("the search box editable and single-line",
       states(search).contains(pyatspi.STATE_EDITABLE) and
       states(search).contains(pyatspi.STATE_SINGLE_LINE))
labels = [r.getTarget(0).name for r in search.getRelationSet()
          if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
expect("the search box labelled by 'Szukaj znaku': %r" % labels, labels == ["Szukaj znaku"])

fields = {}
for name in ("ZNAK", "ADRES", "IMIĘ", "LOKATOR", "WOJEWÓDZTWO"):
    fields[name] = find(frame, "entry", name)
    expect("the record field " + name, fields[name] is not None)
expect("the first station in the callsign field: %r" % text_of(fields["ZNAK"]),
       text_of(fields["ZNAK"]) == "SP9ABC")
expect("its address: %r" % text_of(fields["ADRES"]),
       text_of(fields["ADRES"]) == "UL. ŹRÓDLANA 12, 31-042 KRAKÓW")

close = find(frame, "push button", "Zamknij")
expect("the close button", close is not None)
action = close.queryAction()
expect("the close button clicks with Alt+Z",
       action.nActions == 1 and action.getName(0) == "click" and
       action.getKeyBinding(0) == "<Alt>z")
find_button = find(frame, "push button", "Znajdź znak")
expect("the search button", find_button is not None and find_button.queryAction().nActions == 1)
expect("the Info button", find(frame, "push button", "Info") is not None)

toolbar = find(frame, "tool bar")
expect("the navigator as a tool bar", toolbar is not None)
buttons = {toolbar.getChildAtIndex(i).name: toolbar.getChildAtIndex(i)
           for i in range(toolbar.childCount)
           if toolbar.getChildAtIndex(i).getState().contains(pyatspi.STATE_SHOWING)}
expect("nine navigator buttons named by their hints: %r" % list(buttons),
       list(buttons) == ["Pierwszy record", "Poprzedni record", "Następny record",
                         "Ostatni record", "Dodaj record", "Edytuj record", "Zapisz",
                         "Kasuj edycję", "Odswież bazę"])
expect("First disabled on the first record",
       not states(buttons["Pierwszy record"]).contains(pyatspi.STATE_ENABLED))
expect("Last enabled", states(buttons["Ostatni record"]).contains(pyatspi.STATE_ENABLED))

status = find(frame, "status bar")
expect("the status line as a status bar: %r" % (status and status.name),
       status is not None and status.name == "Szukanie znaku")

grid = find(frame, "table")
expect("the grid as a table", grid is not None)
table = grid.queryTable()
expect("three rows of five columns: %dx%d" % (table.nRows, table.nColumns),
       table.nRows == 3 and table.nColumns == 5)
expect("column headers",
       [table.getColumnHeader(c).name for c in range(5)] == ["ZNAK", "ADRES", "IMIE", "LOK", "WOJ"])
expect("the cells' texts", [table.getAccessibleAt(r, 0).name for r in range(3)] ==
       ["SP9ABC", "SQ5XYZ", "sp7żół"])
expect("the current row selected", table.isRowSelected(0) and not table.isRowSelected(1))
bar = find(grid, "scroll bar")
expect("the grid's scroll bar at the top", bar is not None and bar.queryValue().currentValue == 0)

# --- typing and searching -----------------------------------------------------------------------

mark = len(events)
xdotool("type", "--delay", "30", "sq5")
wait_for("the typed letters told as inserted",
         lambda: seen("object:text-changed:insert", "entry", "Szukaj znaku", 2, "5", mark))
expect("each letter in upper case, in order",
       [e[5] for e in events[mark:] if e[0] == "object:text-changed:insert" and
        e[2] == "Szukaj znaku"] == ["S", "Q", "5"])
expect("the caret told as it moved",
       seen("object:text-caret-moved", "entry", "Szukaj znaku", 3, since=mark))
expect("the search box's text", text_of(search) == "SQ5")

mark = len(events)
xdotool("type", "--delay", "30", "xyz")
xdotool("key", "Return")
wait_for("the found status told as the status bar's name",
         lambda: seen("object:property-change:accessible-name", "status bar",
                      "Znaleziony znak SQ5XYZ", since=mark))
wait_for("the found status announced by a notification that shows",
         lambda: seen("object:state-changed:showing", "notification", "Znaleziony znak SQ5XYZ",
                      1, since=mark))
wait_for("the record fields follow the station found",
         lambda: seen("object:text-changed:insert", "entry", "ZNAK", since=mark))
expect("the callsign field shows it", text_of(fields["ZNAK"]) == "SQ5XYZ")
wait_for("the scroll bar's thumb off the top", lambda: bar.queryValue().currentValue == 2)
expect("its new value told", seen("object:value-changed", "scroll bar", since=mark) or
       seen("object:property-change:accessible-value", "scroll bar", since=mark))

# --- the grid -----------------------------------------------------------------------------------

mark = len(events)
xdotool("key", "Tab")
wait_for("the grid takes the focus",
         lambda: seen("object:state-changed:focused", "table", detail1=1, since=mark))
wait_for("the current cell told as the active one",
         lambda: seen("object:active-descendant-changed", "table", since=mark))
active = seen("object:active-descendant-changed", "table", since=mark)[5]
expect("the active cell is the station found: %r" % active.name, active.name == "SQ5XYZ")

mark = len(events)
xdotool("key", "Down")
wait_for("Down told as a new active cell",
         lambda: seen("object:active-descendant-changed", "table", since=mark))
expect("on the next station", seen("object:active-descendant-changed", "table",
                                   since=mark)[5].name == "sp7żół")

# --- deleting with the confirmation box ---------------------------------------------------------

mark = len(events)
xdotool("key", "ctrl+Delete")
wait_for("the confirmation box created",
         lambda: seen("window:create", "alert", since=mark))
wait_for("the box activated", lambda: seen("window:activate", "alert", since=mark))
alert = find(app, "alert")
expect("the box holds its question",
       alert is not None and find(alert, "label", "Delete record?") is not None)
expect("the box is modal", states(alert).contains(pyatspi.STATE_MODAL))
ok = find(alert, "push button", "OK")
expect("and its buttons", ok is not None and find(alert, "push button", "Cancel") is not None)
wait_for("its default button focused",
         lambda: seen("object:state-changed:focused", "push button", "OK", 1, since=mark))
xdotool("key", "Return")
# Gone by the time it is read: the event itself carries the window's name.
wait_for("the box destroyed", lambda: seen("window:destroy", data="Confirm", since=mark))
wait_for("the main window active again", lambda: seen("window:activate", "frame", since=mark))
wait_for("the station deleted", lambda: grid.queryTable().nRows == 2)

# --- buttons through their actions --------------------------------------------------------------

mark = len(events)
buttons["Pierwszy record"].queryAction().doAction(0)
wait_for("the navigator's First moves the grid",
         lambda: text_of(fields["ZNAK"]) == "SP9ABC")
wait_for("and First is disabled then",
         lambda: not states(buttons["Pierwszy record"]).contains(pyatspi.STATE_ENABLED))

mark = len(events)
search.queryEditableText().setTextContents("sq5xyz")
wait_for("the search box takes a text set through the screen reader",
         lambda: text_of(search) == "SQ5XYZ")
find_button.queryAction().doAction(0)
wait_for("the search button's action searches",
         lambda: status.name == "Znaleziony znak SQ5XYZ")

# --- keys reach the screen reader first; one it takes never reaches the window ----------------

heard = []


def listen(event):
    heard.append(event.event_string)
    return event.event_string == "b"  # the screen reader's own command: taken


pyatspi.Registry.registerKeystrokeListener(
    listen, mask=pyatspi.allModifiers(), kind=(pyatspi.KEY_PRESSED_EVENT,), synchronous=True,
    preemptive=True)
search.queryComponent().grabFocus()
wait_for("the search box focused again", lambda: states(search).contains(pyatspi.STATE_FOCUSED))
before = text_of(search)
xdotool("key", "--delay", "50", "End", "b", "a")
wait_for("a key the listener let pass reaches the window", lambda: text_of(search) == before + "A")
expect("the listener heard both keys: %r" % heard, "a" in heard and "b" in heard)
pump(0.3)
expect("the key it took never reached the window: %r" % text_of(search),
       text_of(search) == before + "A")

print("OK")
