#!/usr/bin/env python3
"""Start-up of the real application: the time from starting the process until
its window is mapped and until the page inside it is drawn (not one flat
colour), and the resident memory of the native process and of each WebKit
helper process a few seconds later. The first run starts with an empty HOME
(creating the configuration and the database); the others find them.
Prints figures; asserts nothing.

  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \\
      /usr/bin/python3 benchmarks/startup_bench.py build/app-quillora [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from x11_window import close, mapped_window  # noqa: E402
from Xlib import X, display  # noqa: E402

PAGE_TOP = 30  # below the menu bar


def page_drawn(window, geometry):
    """True once the page area holds more than one colour."""
    try:
        image = window.get_image(0, PAGE_TOP, geometry.width, geometry.height - PAGE_TOP, X.ZPixmap, 0xFFFFFFFF)
    except Exception:
        return False
    data = image.data
    first = data[0:4]
    return any(data[i:i + 4] != first for i in range(0, len(data) - 3, 4 * 37))


def resident_kib(pid):
    """(resident, of which anonymous) in KiB: the rest is mapped files, mostly
    shared libraries (the software renderer's LLVM alone is over 40 MiB)."""
    values = {}
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "RssAnon"):
                values[key] = int(rest.split()[0])
    except (OSError, ValueError, IndexError):
        pass
    return values.get("VmRSS", 0), values.get("RssAnon", 0)


def descendants(pid):
    """(pid, name) of every process below pid."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            name = (entry / "comm").read_text().strip()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(entry.name), name))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child[0])
    return found


def one_run(app, home, d):
    env = dict(os.environ, HOME=home, WEBKIT_DISABLE_COMPOSITING_MODE="1")
    env.pop("XDG_CONFIG_HOME", None)
    if os.geteuid() == 0:  # WebKit's sandbox needs user namespaces a root session may lack
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    start = time.monotonic()
    process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = drawn = None
    window = geometry = None
    try:
        while time.monotonic() - start < 60 and process.poll() is None:
            if window is None:
                window, geometry = mapped_window(d, "Quillora")
                if window is not None:
                    mapped = time.monotonic() - start
            if window is not None and page_drawn(window, geometry):
                drawn = time.monotonic() - start
                break
            time.sleep(0.01)
        time.sleep(3)
        memory = [("app-quillora", resident_kib(process.pid))]
        memory += [(name, resident_kib(pid)) for pid, name in descendants(process.pid)]
        if window is not None:
            close(d, window)
        process.wait(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return mapped, drawn, memory


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    app = str(Path(argv[1]).resolve())
    runs = int(argv[2]) if len(argv) > 2 else 5
    d = display.Display()
    drawn_times = []
    with tempfile.TemporaryDirectory() as home:
        for run in range(runs):
            mapped, drawn, memory = one_run(app, home, d)
            label = "first start" if run == 0 else "later start"
            shown = lambda t: "never" if t is None else f"{t * 1000:.0f} ms"
            rss = ", ".join(f"{name} {total / 1024:.1f} MiB ({anon / 1024:.1f} anonymous)"
                            for name, (total, anon) in memory if total)
            print(f"run {run + 1} ({label}): window mapped {shown(mapped)}, page drawn {shown(drawn)}; resident: {rss}")
            if drawn is not None and run > 0:
                drawn_times.append(drawn)
    if drawn_times:
        print(f"later starts: page drawn after {statistics.median(drawn_times) * 1000:.0f} ms (median of {len(drawn_times)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
