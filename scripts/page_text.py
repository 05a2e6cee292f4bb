#!/usr/bin/env python3
"""Prints the text that the running application's window shows, as its
accessibility tree reports it (one accessible's name or text a line), for the
functional window test. Needs the session bus that the application uses.

  page_text.py APPLICATION         APPLICATION: the accessible application's
                                   name (the executable's name for a GTK
                                   application); exits 1 when no such
                                   application is registered
  page_text.py APPLICATION NAME    instead activates (clicks) the first
                                   accessible named NAME that has an action;
                                   exits 1 when there is none
"""
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# get_text_iface is the name this Debian's Atspi has; newer ones deprecate it.
warnings.simplefilter("ignore", DeprecationWarning)

# Deep enough for a web page's tree, bounded against a cycle.
MAX_DEPTH = 64
MAX_NODES = 20000


def nodes(root):
    """Every accessible below root, depth first in document order."""
    seen = 0
    stack = [(root, 0)]
    while stack and seen < MAX_NODES:
        node, depth = stack.pop()
        seen += 1
        yield node
        try:
            if depth < MAX_DEPTH:
                for i in reversed(range(node.get_child_count())):
                    child = node.get_child_at_index(i)
                    if child is not None:
                        stack.append((child, depth + 1))
        except gi.repository.GLib.Error:
            continue


def texts(root):
    for node in nodes(root):
        try:
            name = node.get_name()
            if name:
                yield name
            text = node.get_text_iface()
            if text is not None:
                content = Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
                if content and content != name:
                    yield content
        except gi.repository.GLib.Error:
            continue


def activate(root, wanted):
    for node in nodes(root):
        try:
            if node.get_name() != wanted:
                continue
            action = node.get_action_iface()
            if action is not None and Atspi.Action.get_n_actions(action) > 0:
                return Atspi.Action.do_action(action, 0)
        except gi.repository.GLib.Error:
            continue
    return False


def main():
    wanted = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == wanted:
            if len(sys.argv) > 2:
                return 0 if activate(app, sys.argv[2]) else 1
            for line in texts(app):
                print(line.replace("\n", " "))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
