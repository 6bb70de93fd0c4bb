#!/usr/bin/python3
# An assistive tool for the accessibility tests: it joins the AT-SPI bus as
# a screen reader does (listening for text, caret and selection events),
# finds the editor of the application named on the command line, and
# answers commands read from standard input, one JSON line for each.
#
#   find               the editor: the first text object in the
#                      application's main window (waits up to 30 s for it)
#   text               the editor's whole text
#   caret              the caret offset
#   selection          the first selection's start and end offsets
#   count              the number of characters
#   line OFFSET        the line at an offset, with its start and end
#   tree               role and name of every object under the application
#   events TYPE        the editor's events since the last call, once one of
#                      the given type has come (waits up to 10 s)
#   listen             registers for the events again: an application whose
#                      bridge started after the first registration may have
#                      missed it (Qt asks the registry once, then hears only
#                      of later registrations)
#
# Failures come back as {"error": "..."}, so that the test can say what the
# tool met.
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APP = sys.argv[1]
editor = None
events = []


def answer(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def on_event(event):
    try:
        if editor is None or event.source is None or event.source.get_role() != Atspi.Role.TEXT:
            return
        if APP not in (event.source.get_application().get_name() or ""):
            return
        data = event.any_data if isinstance(event.any_data, str) else None
        events.append({"type": event.type, "detail1": event.detail1, "detail2": event.detail2, "data": data})
    except GLib.Error:
        pass


def applications():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and APP in (app.get_name() or ""):
            yield app


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from descendants(node.get_child_at_index(i), depth + 1)


def find_editor():
    for app in applications():
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is None or window.get_role() != Atspi.Role.FRAME:
                continue
            for node in descendants(window):
                # The output pane's texts have names of their own.
                if node.get_role() == Atspi.Role.TEXT and node.get_name() not in ("Output", "Input"):
                    return node
    return None


def listen():
    for kind in KINDS:
        listener.deregister(kind)
        listener.register(kind)
    pump(0.2)


def run(command, argument):
    global editor
    if command == "listen":
        listen()
        return {"listening": True}
    if command == "find":
        end = time.monotonic() + 30
        while editor is None and time.monotonic() < end:
            editor = find_editor()
            if editor is None:
                pump(0.1)
        return {"found": editor is not None}
    if command == "tree":
        return {"tree": [[node.get_role_name(), node.get_name() or ""]
                         for app in applications() for node in descendants(app)]}
    if editor is None:
        return {"error": "no editor found"}
    if command == "text":
        return {"text": Atspi.Text.get_text(editor, 0, -1)}
    if command == "caret":
        return {"caret": Atspi.Text.get_caret_offset(editor)}
    if command == "selection":
        if Atspi.Text.get_n_selections(editor) == 0:
            return {"selection": None}
        r = Atspi.Text.get_selection(editor, 0)
        return {"selection": [r.start_offset, r.end_offset]}
    if command == "count":
        return {"count": Atspi.Text.get_character_count(editor)}
    if command == "line":
        # GetTextAtOffset: Qt 6.4's bridge has no GetStringAtOffset.
        r = Atspi.Text.get_text_at_offset(editor, int(argument), Atspi.TextBoundaryType.LINE_START)
        return {"line": [r.content, r.start_offset, r.end_offset]}
    if command == "events":
        end = time.monotonic() + 10
        while not any(e["type"] == argument for e in events) and time.monotonic() < end:
            pump(0.05)
        pump(0.2)  # what belongs with it
        got = list(events)
        events.clear()
        return {"events": got}
    return {"error": "unknown command " + command}


KINDS = ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed")
listener = None


def main():
    global listener
    Atspi.init()
    listener = Atspi.EventListener.new(on_event)
    for kind in KINDS:
        listener.register(kind)
    Atspi.get_desktop(0).get_child_count()  # joins the bus, starting it if need be
    answer({"ready": True})
    for line in sys.stdin:
        command, _, argument = line.strip().partition(" ")
        if not command:
            continue
        try:
            answer(run(command, argument))
        except GLib.Error as e:
            answer({"error": e.message})


if __name__ == "__main__":
    main()
