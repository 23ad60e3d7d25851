#!/usr/bin/python3
"""Drives the program's window over the accessibility bus (AT-SPI), which
reaches it under Wayland and X alike, where xdotool reaches X alone.

  atspi.py window PID TITLE SECONDS  wait until PID shows a window named
                                     TITLE; print its widgets, one a line
  atspi.py windows PID               print PID's showing windows, one a line
  atspi.py labels PID                print the window's label captions in the
                                     order of its layout, one a line
  atspi.py press PID CAPTION         press the button named CAPTION and return
                                     once the program has handled the click

A line is "ROLE<TAB>NAME". Exit status 1 means not found or not answered in
time, 2 a usage error. Needs $DBUS_SESSION_BUS_ADDRESS of the program's bus.
"""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# A click on Button1 writes 50 MiB before the program answers again; the bus
# waits that long for a reply rather than giving up at its default 0.8 s.
REPLY_MS = 60_000


def fail(message, status=1):
    print(f"atspi: {message}", file=sys.stderr)
    sys.exit(status)


def children(node):
    # A node that went away (the program quit, a box closed) has no children.
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def line(node):
    return f"{node.get_role_name()}\t{node.get_name()}"


def application(pid):
    # The registry lists an application only once it has joined the bus;
    # an application of the same process that left already answers nothing.
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def showing_windows(pid):
    app = application(pid)
    if app is None:
        return []
    return [w for w in children(app) if w.get_state_set().contains(Atspi.StateType.SHOWING)]


def the_window(pid):
    windows = showing_windows(pid)
    if len(windows) != 1:
        fail(f"process {pid} shows {len(windows)} windows, not one")
    return windows[0]


def command_window(pid, title, seconds):
    deadline = time.monotonic() + seconds
    while True:
        windows = [w for w in showing_windows(pid) if w.get_name() == title]
        if windows:
            for widget in children(windows[0]):
                print(line(widget))
            return
        if time.monotonic() > deadline:
            fail(f"process {pid} showed no window named {title} within {seconds} s")
        time.sleep(0.2)


def command_windows(pid):
    for window in showing_windows(pid):
        print(line(window))


def command_labels(pid):
    for widget in children(the_window(pid)):
        if widget.get_role() == Atspi.Role.LABEL:
            print(widget.get_name())


def command_press(pid, caption):
    window = the_window(pid)
    buttons = [
        w for w in children(window) if w.get_role() == Atspi.Role.PUSH_BUTTON and w.get_name() == caption
    ]
    if len(buttons) != 1:
        fail(f"{len(buttons)} buttons named {caption}")
    button = buttons[0]
    # Its replacement, get_name, is hidden in Python by Accessible's own.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        actions = [button.get_action_name(i) for i in range(button.get_n_actions())]
    if "Press" not in actions:
        fail(f"button {caption} offers no Press action (only {actions})")
    # Qt answers the action at once and clicks a moment later, as a key press
    # would; a request it answers after that comes after the click's handler
    # (the extents are never cached on this side).
    if not button.do_action(actions.index("Press")):
        fail(f"button {caption} refused to be pressed")
    time.sleep(0.5)
    Atspi.Component.get_extents(window, Atspi.CoordType.WINDOW)


def main(argv):
    Atspi.set_timeout(REPLY_MS, REPLY_MS)
    try:
        command, pid, *rest = argv[1:]
        pid = int(pid)
    except ValueError:
        fail(__doc__.strip(), 2)
    try:
        if command == "window" and len(rest) == 2:
            command_window(pid, rest[0], float(rest[1]))
        elif command == "windows" and not rest:
            command_windows(pid)
        elif command == "labels" and not rest:
            command_labels(pid)
        elif command == "press" and len(rest) == 1:
            command_press(pid, rest[0])
        else:
            fail(__doc__.strip(), 2)
    except gi.repository.GLib.Error as error:
        fail(error.message)


if __name__ == "__main__":
    main(sys.argv)
