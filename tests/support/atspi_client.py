#!/usr/bin/python3
# A screen reader's view of the editor over AT-SPI, the interface that screen readers use on
# Linux. It listens for text, caret, selection, focus, showing and name events from the
# start and prints each as one JSON line, a caret event with the window that a screen reader
# takes for its source's (see window_of); commands on standard input ask about the editor's accessible
# objects, each answered with one JSON line:
#   objects   every object of the application: role, name, states, depth, single or multi line
#   focused   the object that holds the keyboard focus, or null
#   text      the whole text of the multi-line editing area
#   ancestors the objects above the editing area, nearest first, up to the application
#   line N    the line of the editing area at offset N, with its start and end offsets
#   attributes N   the text attributes of the editing area at offset N, with their run
# The first line printed is {"ready": true}, once the registry answers and the listeners are
# registered, so that a program started afterwards sends its events here from its first one.
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APPLICATION = "text_editor"
EVENTS = (
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:state-changed:focused",
    "object:state-changed:showing",
    # As screen readers do: without a listener the toolkit sends no name changes, and the
    # names that libatspi keeps would go stale.
    "object:property-change:accessible-name",
)
# The roles at which a screen reader stops when it looks for the window of an object
# (Orca's top-level object): a caret event from an object whose window is not the active
# one is dropped.
WINDOW_ROLES = {"frame", "dialog", "alert", "file chooser", "window"}


def emit(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == APPLICATION:
            return app
    return None


def states(accessible):
    state_set = accessible.get_state_set()
    return [s.value_nick for s in state_set.get_states()]


def describe(accessible, depth=0):
    described = {
        "role": accessible.get_role_name(),
        "name": accessible.get_name(),
        "states": states(accessible),
        "depth": depth,
    }
    return described


def window_of(accessible):
    """The nearest object, the accessible itself included, whose role is a window's, or
    else the top-level object below the application."""
    while accessible is not None:
        if accessible.get_role_name() in WINDOW_ROLES:
            return accessible
        parent = accessible.get_parent()
        if parent is None or parent.get_role_name() == "application":
            return accessible
        accessible = parent
    return None


def ancestors(accessible):
    found = []
    parent = accessible.get_parent()
    while parent is not None:
        found.append(describe(parent))
        if parent.get_role_name() == "application":
            break
        parent = parent.get_parent()
    return found


def walk(accessible, depth=0):
    yield accessible, depth
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def editing_area(app):
    for accessible, _ in walk(app):
        if accessible.get_role_name() == "text" and "multi-line" in states(accessible):
            return accessible
    return None


def answer(command):
    app = application()
    if command == "objects":
        found = [describe(a, d) for a, d in walk(app)] if app else []
        emit({"objects": found})
    elif command == "focused":
        # The first in the tree that reports the focused state.
        focused = None
        if app:
            for accessible, depth in walk(app):
                if "focused" in states(accessible):
                    focused = describe(accessible, depth)
                    break
        emit({"focused": focused})
    elif command == "ancestors":
        area = editing_area(app) if app else None
        emit({"ancestors": ancestors(area) if area is not None else None})
    elif command == "text":
        area = editing_area(app) if app else None
        text = None
        if area is not None:
            count = Atspi.Text.get_character_count(area)
            text = Atspi.Text.get_text(area, 0, count)
        emit({"text": text})
    elif command.startswith("line ") or command.startswith("attributes "):
        area = editing_area(app) if app else None
        if area is None:
            emit({"error": "no editing area"})
            return
        offset = int(command.split()[1])
        if command.startswith("line "):
            # Qt answers the older call, not its successor with granularities.
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", DeprecationWarning)
                found = Atspi.Text.get_text_at_offset(
                    area, offset, Atspi.TextBoundaryType.LINE_START
                )
            emit({"line": found.content, "start": found.start_offset, "end": found.end_offset})
        else:
            attributes, start, end = Atspi.Text.get_attribute_run(area, offset, False)
            emit({"attributes": dict(attributes), "start": start, "end": end})
    else:
        emit({"error": "unknown command " + command})


def on_event(event):
    data = event.any_data
    source = event.source
    emit(
        {
            "event": event.type,
            "detail1": event.detail1,
            "detail2": event.detail2,
            "text": data if isinstance(data, str) else None,
            "role": source.get_role_name() if source else None,
            "name": source.get_name() if source else None,
            # Asked for caret events only, where a screen reader checks it, to keep the
            # client quick.
            "window": describe_window(source)
            if event.type == "object:text-caret-moved"
            else None,
        }
    )


def describe_window(source):
    try:
        window = window_of(source) if source else None
        if window is None:
            return None
        return {
            "role": window.get_role_name(),
            "name": window.get_name(),
            "active": "active" in states(window),
        }
    except GLib.Error:
        # The object went away before it could be asked.
        return None


def on_input(channel, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Atspi.event_quit()
        return False
    line = channel.readline()
    if not line:
        Atspi.event_quit()
        return False
    command = line.strip()
    if command:
        try:
            answer(command)
        except GLib.Error as error:
            emit({"error": str(error)})
    return True


def main():
    # Asking the desktop starts the registry on the accessibility bus if it is not running.
    Atspi.get_desktop(0).get_child_count()
    listener = Atspi.EventListener.new(on_event)
    for event in EVENTS:
        listener.register(event)
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_input)
    emit({"ready": True})
    Atspi.event_main()


if __name__ == "__main__":
    main()
