"""veyrant's window as a screen reader reads it, through AT-SPI.

    atspi_check.py VEYRANT              start it with --details, read it, check it
    atspi_check.py --activate NAME      press the menu item NAME of the running window

The second form runs in a process of its own: a menu item that opens a
modal box answers its caller only once the box is closed.
"""
import subprocess
import sys
import time

import pyatspi

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def wait_for(find, what, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes while it is walked
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    raise SystemExit("atspi_check.py: no " + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "veyrant":
            return app
    return None


def first(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def activate(name):
    app = wait_for(application, "application")
    first(app, pyatspi.ROLE_MENU_ITEM, name).queryAction().doAction(0)


def main(exe):
    window = subprocess.Popen([exe, "--details"], stdout=subprocess.DEVNULL)
    try:
        app = wait_for(application, "veyrant on the accessibility bus")
        frame = wait_for(lambda: first(app, pyatspi.ROLE_FRAME, "Veyrant"), "main window")
        text = wait_for(lambda: first(frame, pyatspi.ROLE_TEXT), "text box")
        check(text.name == "Report", "the text box is named Report, not %r" % text.name)
        states = text.getState()
        check(states.contains(pyatspi.STATE_EDITABLE), "the text box is editable")
        check(states.contains(pyatspi.STATE_MULTI_LINE), "the text box has many lines")
        report = wait_for(lambda: text.queryText().getText(0, -1) or None, "report text")
        check(report.startswith("[General]\n"), "the report is read: %r" % report[:40])
        check("\n[Processor]\n" in report, "started with --details: the report has the details")

        items = [n.name for n in walk(frame) if n.getRole() == pyatspi.ROLE_MENU_ITEM]
        for name in ("Veyrant", "Details", "Open...", "Save...", "Save for Sharing...", "Exit",
                     "About"):
            check(name in items, "menu item %s among %r" % (name, items))

        # File > Details: checked as --details started it; pressed, the mark
        # and the details go.
        details = first(frame, pyatspi.ROLE_MENU_ITEM, "Details")
        checked = lambda: details.getState().contains(pyatspi.STATE_CHECKED)
        check(checked(), "Details reads as checked")
        subprocess.run([sys.executable, __file__, "--activate", "Details"], timeout=30, check=True)
        wait_for(lambda: None if checked() else True, "Details unchecked")
        wait_for(lambda: None if "[Processor]" in text.queryText().getText(0, -1) else True,
                 "report without the details")

        # Help > About, pressed as a reader presses it.
        presser = subprocess.Popen([sys.executable, __file__, "--activate", "About"])
        about = wait_for(
            lambda: first(app, pyatspi.ROLE_DIALOG, 'About "Veyrant"'), "About box")
        ok = first(about, pyatspi.ROLE_PUSH_BUTTON)
        check(ok is not None and ok.name == "OK", "the button reads OK, not %r" % (ok and ok.name))
        link = first(about, pyatspi.ROLE_LINK)
        check(link is not None and "@" in link.name, "the address is a link")
        if link is not None:
            action = link.queryAction()
            check(action.nActions > 0, "the link can be pressed")
            check(link.getState().contains(pyatspi.STATE_FOCUSABLE), "Tab reaches the link")
        icon = first(about, pyatspi.ROLE_IMAGE)
        check(icon is not None and icon.name == "Veyrant icon", "the icon has a name")
        labels = [n.name for n in walk(about) if n.getRole() == pyatspi.ROLE_LABEL]
        check(any(n.startswith("Total physical memory: ") for n in labels),
              "the memory line is read: %r" % labels)
        if ok is not None:
            ok.queryAction().doAction(0)
        presser.wait(timeout=30)
        wait_for(lambda: None if first(app, pyatspi.ROLE_DIALOG) else True, "About box closed")
    finally:
        window.terminate()
        window.wait(timeout=30)
    if failures:
        raise SystemExit("atspi_check.py: %d failed" % len(failures))
    print("atspi_check.py: the window reads as it should")


if __name__ == "__main__":
    if sys.argv[1] == "--activate":
        activate(sys.argv[2])
    else:
        main(sys.argv[1])
