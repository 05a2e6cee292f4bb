#!/usr/bin/env python3
"""Looks at and closes top-level windows on the X display in $DISPLAY, for the
functional window test (no window manager runs there).

  x11_window.py find TITLE    prints "<id> <width> <height>" of the mapped
                              top-level window with that title, or exits 1
  x11_window.py wmclass TITLE prints the WM_CLASS of that window as
                              "<instance> <class>", or exits 1
  x11_window.py close TITLE   asks that window to close (WM_DELETE_WINDOW), as
                              a window manager's close button does; exits 1
                              when there is no such window
  x11_window.py keys KEY...   presses and releases each key (an X key name
                              such as F10, Down, Return) at the focused window
"""
import sys
import time

from Xlib import X, display, protocol
from Xlib import XK
from Xlib.error import XError
from Xlib.ext import xtest


def mapped_window(d, title):
    for child in d.screen().root.query_tree().children:
        try:
            if child.get_wm_name() != title:
                continue
            if child.get_attributes().map_state != X.IsViewable:
                continue
            geometry = child.get_geometry()
            if geometry.width > 1 and geometry.height > 1:
                return child, geometry
        except XError:
            continue
    return None, None


def close(d, window):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.sync()


def press_keys(d, names):
    for name in names:
        code = d.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            print(f"no key named {name}", file=sys.stderr)
            return 2
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        time.sleep(0.3)
    return 0


def main(argv):
    if len(argv) < 3 or argv[1] not in ("find", "wmclass", "close", "keys") or (argv[1] != "keys" and len(argv) != 3):
        print(__doc__, file=sys.stderr)
        return 2
    d = display.Display()
    if argv[1] == "keys":
        return press_keys(d, argv[2:])
    window, geometry = mapped_window(d, argv[2])
    if window is None:
        return 1
    if argv[1] == "find":
        print(f"{window.id:#x} {geometry.width} {geometry.height}")
    elif argv[1] == "wmclass":
        instance_and_class = window.get_wm_class()
        if instance_and_class is None:
            return 1
        print(" ".join(instance_and_class))
    else:
        close(d, window)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
