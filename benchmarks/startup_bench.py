#!/usr/bin/env python3
"""Start-up of the real application against a bare web view window.

Runs the baseline program bare_webview (a GTK 3 + WebKitGTK 4.1 window of
1000 x 800 titled "Quillora" showing a small static page from its own scheme)
and app-quillora alternately, each the given number of times (each round
beginning with the next program, each start once the cores are quiet). The
first start of each program has an empty HOME (the application creates its
settings and database there); the later ones find it as the previous start
left it.

For every start it prints, measured from the moment the process is started:
  mapped  the window is mapped: the X server's MapNotify for a top-level
          window titled "Quillora" (the root window's substructure events).
  paint   the first frame that shows the page: the window's page area
          (below the menu bar's 30 pixels) holds more than one colour.
  drawn   the page as it stays: the page area becomes, and from then on
          remains, pixel for pixel what it shows once it has been still for
          three seconds (the frames are read with XGetImage every few ms).
          The wait is that long because on a first start the last piece of
          the first screen, the version badge, waits for the speech
          service's voice listing, which a loaded machine can keep for more
          than a second after the first paint.
  and the resident memory of the native process and of each WebKit helper
  process, read from /proc once the page is still.
Then the medians of the later starts with their spread (lowest-highest, in
ms), their ratios (application / bare) and the memory differences. Prints
figures; asserts nothing.

Further app-quillora executables given after the number of starts (another
build of the application, say one made from an earlier commit) take their
turn in every round after the first two, each with a HOME of its own, and
are reported beside it, named by their build folder.

  cmake -S . -B build -G Ninja -DQUILLORA_BENCHMARKS=ON && cmake --build build
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \\
      /usr/bin/python3 benchmarks/startup_bench.py build [starts of each, default 5] \\
      [other-build/app-quillora ...]
"""
import hashlib
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from x11_window import close  # noqa: E402
from Xlib import X, display  # noqa: E402
from Xlib.error import XError  # noqa: E402

TITLE = "Quillora"
PAGE_TOP = 30  # below the application's menu bar
STILL_FOR = 3.0  # seconds without a change after which the page counts as drawn
GIVE_UP = 60.0
QUIET = 0.9  # the idle share of the cores at which a start may begin
SETTLE_LIMIT = 10.0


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


def processes():
    """{pid: (parent pid, name)} of every process."""
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            found[int(entry.name)] = (parent, (entry / "comm").read_text().strip())
        except (OSError, IndexError, ValueError):
            continue
    return found


def descendants(pid):
    """(pid, name) of every process below pid."""
    children = {}
    for child, (parent, name) in processes().items():
        children.setdefault(parent, []).append((child, name))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child[0])
    return found


def end_processes_of_home(home):
    """Ends what a start left running for its HOME beside its own process
    tree: the speech service the application starts on demand."""
    for pid in processes():
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"HOME={home}".encode() in environ:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


class Frames:
    """The page area of one window, read again and again: when it first held
    more than one colour, and the digest and time of each change."""

    def __init__(self, window, width, height):
        self.window, self.width, self.height = window, width, height
        self.first_paint = None
        self.changes = []  # (time, digest)

    def read(self):
        try:
            image = self.window.get_image(0, PAGE_TOP, self.width, self.height - PAGE_TOP, X.ZPixmap, 0xFFFFFFFF)
        except XError:
            return None
        return image.data

    def sample(self, now):
        data = self.read()
        if data is None:
            return
        if self.first_paint is None and data != data[:4] * (len(data) // 4):
            self.first_paint = now
        digest = hashlib.blake2b(data, digest_size=16).digest()
        if not self.changes or self.changes[-1][1] != digest:
            self.changes.append((now, digest))

    def still_since(self):
        return self.changes[-1][0] if self.changes else None

    def drawn(self):
        """The time the last change happened if the page still shows it."""
        data = self.read()
        if data is None or not self.changes or self.first_paint is None:
            return None
        if hashlib.blake2b(data, digest_size=16).digest() != self.changes[-1][1]:
            return None
        return self.changes[-1][0]


def wait_for_map(d, deadline, process):
    """The window titled TITLE once the server maps it, and when."""
    while time.monotonic() < deadline and process.poll() is None:
        while d.pending_events():
            event = d.next_event()
            if event.type != X.MapNotify or event.override:
                continue
            try:
                if event.window.get_wm_name() == TITLE:
                    return event.window, time.monotonic()
            except XError:
                continue
        select.select([d.fileno()], [], [], 0.05)
    return None, None


def cpu_idle_share(seconds):
    """The share of all cores' time spent idle over the next `seconds`."""
    def totals():
        fields = [int(v) for v in Path("/proc/stat").read_text().split("\n", 1)[0].split()[1:]]
        return sum(fields), fields[3] + fields[4]  # idle and waiting for I/O
    total0, idle0 = totals()
    time.sleep(seconds)
    total1, idle1 = totals()
    return (idle1 - idle0) / max(total1 - total0, 1)


def settle():
    """Waits (up to SETTLE_LIMIT) until the machine is quiet, so that what a
    start leaves behind (a closing window's processes, the speech service
    being ended, caches written) does not slow the next one."""
    deadline = time.monotonic() + SETTLE_LIMIT
    while time.monotonic() < deadline and cpu_idle_share(0.25) < QUIET:
        pass


def one_start(program, name, home, d):
    env = dict(os.environ, HOME=home, WEBKIT_DISABLE_COMPOSITING_MODE="1")
    for kept_elsewhere in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env.pop(kept_elsewhere, None)
    if os.geteuid() == 0:  # WebKit's sandbox needs user namespaces a root session may lack
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    settle()
    d.sync()
    while d.pending_events():
        d.next_event()
    start = time.monotonic()
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {"mapped": None, "paint": None, "drawn": None, "memory": []}
    try:
        window, mapped_at = wait_for_map(d, start + GIVE_UP, process)
        if window is None:
            return result
        result["mapped"] = mapped_at - start
        geometry = window.get_geometry()
        frames = Frames(window, geometry.width, geometry.height)
        while time.monotonic() - start < GIVE_UP and process.poll() is None:
            now = time.monotonic()
            frames.sample(now)
            still = frames.still_since()
            if frames.first_paint is not None and still is not None and now - still >= STILL_FOR:
                break
            time.sleep(0.005)
        drawn = frames.drawn()
        if frames.first_paint is not None:
            result["paint"] = frames.first_paint - start
        if drawn is not None:
            result["drawn"] = drawn - start
        result["memory"] = [(name, resident_kib(process.pid))]
        result["memory"] += [(child, resident_kib(pid)) for pid, child in descendants(process.pid)]
        close(d, window)
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        end_processes_of_home(home)
    return result


def ms(seconds):
    return "never" if seconds is None else f"{seconds * 1000:.0f} ms"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def median_of(results, key):
    values = [r[key] for r in results if r[key] is not None]
    return statistics.median(values) if values else None


def spread_of(results, key):
    """The lowest and the highest figure, as "min-max"."""
    values = [r[key] for r in results if r[key] is not None]
    return f"{min(values) * 1000:.0f}-{max(values) * 1000:.0f}" if values else "-"


def memory_by_name(results):
    """{process name: median resident KiB} over the given starts."""
    values = {}
    for r in results:
        for name, (total, _) in r["memory"]:
            if total:
                values.setdefault(name, []).append(total)
    return {name: statistics.median(v) for name, v in values.items()}


def report(names, results):
    bare, apps = names[0], names[1:]
    later = {name: results[name][1:] for name in names}
    print(f"\nlater starts (medians of {len(later[bare])}, lowest-highest in brackets):")
    for key in ("mapped", "paint", "drawn"):
        b = median_of(later[bare], key)
        print(f"  {key:6s} {bare} {ms(b):>8s} ({spread_of(later[bare], key)})")
        for app in apps:
            a = median_of(later[app], key)
            ratio = f"{a / b:.2f}" if a and b else "-"
            print(f"         {app} {ms(a):>8s} ({spread_of(later[app], key)})   ratio {ratio}")
    first = {name: results[name][0] for name in names}
    for key in ("paint", "drawn"):
        b = first[bare][key]
        for app in apps:
            a = first[app][key]
            ratio = f"{a / b:.2f}" if a and b else "-"
            print(f"  first start {key}: {bare} {ms(b)}, {app} {ms(a)}, ratio {ratio}")
    memory = {name: memory_by_name(later[name]) for name in names}
    print("resident memory, later starts (median):")
    for role, process in {"native": None, "web process": "WebKitWebProces",
                          "network process": "WebKitNetworkPr"}.items():
        for app in apps:
            b, a = memory[bare].get(process or bare), memory[app].get(process or app)
            if b and a:
                print(f"  {role:15s} {bare} {mib(b)}, {app} {mib(a)}, difference {mib(a - b)}")


def labels(programs):
    """Each program's name, with its build folder for the further apps."""
    return [Path(p).name if i < 2 else f"{Path(p).parent.name}/{Path(p).name}" for i, p in enumerate(programs)]


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(argv[1]).resolve()
    programs = [str(build / "bare_webview"), str(build / "app-quillora")]
    programs += [str(Path(p).resolve()) for p in argv[3:]]
    for program in programs:
        if not os.access(program, os.X_OK):
            print(f"{program} is not built (configure with -DQUILLORA_BENCHMARKS=ON)", file=sys.stderr)
            return 2
    starts = int(argv[2]) if len(argv) > 2 else 5
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    names = labels(programs)
    results = {name: [] for name in names}
    with tempfile.TemporaryDirectory() as work:
        homes = {}
        for index, program in enumerate(programs):
            homes[program] = os.path.join(work, str(index))
            os.mkdir(homes[program])
        for run in range(starts):
            # Each round starts with the next program, so that every program
            # takes every place in the order equally often: with a fixed order,
            # whatever a start leaves behind, or a pattern in the machine's other
            # work, falls on the same program in every round.
            turn = run % len(programs)
            order = list(zip(programs, names))
            for program, name in order[turn:] + order[:turn]:
                r = one_start(program, name, homes[program], d)
                results[name].append(r)
                label = "first start" if run == 0 else "later start"
                rss = ", ".join(f"{n} {mib(total)} ({mib(anon)} anonymous)" for n, (total, anon) in r["memory"] if total)
                print(f"{name:13s} {run + 1} ({label}): mapped {ms(r['mapped'])}, paint {ms(r['paint'])}, "
                      f"drawn {ms(r['drawn'])}; resident: {rss}", flush=True)
    if starts > 1:
        report(names, results)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
