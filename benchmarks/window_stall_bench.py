#!/usr/bin/env python3
"""Stalls of the window's thread, measured from outside the process.

A probe sends the application's window a _NET_WM_PING client message every
10 ms, as a window manager does to see whether a window still answers; GTK
answers it from the window's main loop, so the time each answer takes is how
long that loop was kept from turning. Nothing in the application is changed
or asked for beyond what a learner does (keys and clicks with xdotool).

One temporary HOME holds a study log of 1,000,000 records over five years and
200 libraries (written with Python's sqlite3 into the database the
application made on a first start) and a library folder of 2,000 ZIP
libraries (copies of a test fixture). For each case the window is started
anew; the probe runs from two seconds after the window is mapped (the click,
where there is one, comes then), or from the mapped window for the start:
  start         the window's start, from the mapped window to the first screen
  idle          the first screen, untouched
  statistics    the statistics screen over the 1,000,000 records
  library list  the library list scanning the 2,000 libraries
  silent speech a speech service that accepts connections and never answers
                (SPEECHD_ADDRESS points at a socket of this program): the
                first screen's voice listing asks it
  clip at 0.5x  a library's 6-second clip played at half speed (kept in the
                preferences): the library list, the library, key 1 for
                the in-order run, whose first sentence plays on its own
Prints, for each case, the longest stall (the slowest answer, or the age of
an answer still missing at the end), the 99th percentile and the number of
answers over 50 ms.

  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build --target app-quillora
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \\
      /usr/bin/python3 benchmarks/window_stall_bench.py build [records, default 1000000]
"""
import os
import random
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
from pathlib import Path

from Xlib import X, display, protocol
from Xlib.error import XError

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
from x11_window import close, mapped_window  # noqa: E402

TITLE = "Quillora"
PROBE_EVERY = 0.010
STALL_GOAL_MS = 50
LIBRARIES = 2000
RECORD_LIBRARIES = 200
DAYS = 5 * 365
FIXTURE = ROOT / "tests" / "fixtures" / "libraries" / "zip" / "deflate.quillora.zip"
# Places of the navigation rail's items in the 1000 x 800 window, whose rail
# centres them vertically: Home at 341, library list, statistics, settings.
RAIL = {"library list": (30, 387), "statistics": (30, 437)}


class Probe:
    """Pings one window every PROBE_EVERY seconds on a display connection of
    its own and times each answer."""

    def __init__(self, window_id):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.window = self.d.create_resource_object("window", window_id)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping = self.d.intern_atom("_NET_WM_PING")
        self.sent = {}
        self.latencies = []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def start(self):
        self.thread.start()

    def finish(self):
        self.stop.set()
        self.thread.join()
        now = time.monotonic()
        missing = [now - t for t in self.sent.values()]
        return self.latencies, max(missing, default=0.0)

    def run(self):
        serial = 1
        next_ping = time.monotonic()
        while not self.stop.is_set():
            now = time.monotonic()
            if now >= next_ping:
                event = protocol.event.ClientMessage(
                    window=self.window, client_type=self.protocols,
                    data=(32, [self.ping, serial, self.window.id, 0, 0]))
                try:
                    self.window.send_event(event, event_mask=X.NoEventMask)
                    self.d.flush()
                except XError:
                    return
                self.sent[serial] = now
                serial += 1
                next_ping += PROBE_EVERY
            while self.d.pending_events():
                event = self.d.next_event()
                if event.type != X.ClientMessage or event.client_type != self.protocols:
                    continue
                values = event.data[1]
                if values[0] != self.ping or values[2] != self.window.id:
                    continue
                sent = self.sent.pop(values[1], None)
                if sent is not None:
                    self.latencies.append(time.monotonic() - sent)
            time.sleep(0.001)


class SilentSpeechService:
    """A Unix socket that accepts every connection and never answers."""

    def __init__(self, path):
        self.path = path
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(16)
        self.held = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        self.server.close()
        for connection in self.held:
            connection.close()


def environment(home, extra=None):
    env = dict(os.environ, HOME=home, WEBKIT_DISABLE_COMPOSITING_MODE="1")
    for kept_elsewhere in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        env.pop(kept_elsewhere, None)
    if os.geteuid() == 0:  # WebKit's sandbox needs user namespaces a root session may lack
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    env.update(extra or {})
    return env


def processes_of_home(home):
    """The /proc entries of the processes running with `home` as HOME."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if f"HOME={home}".encode() in (entry / "environ").read_bytes().split(b"\0"):
                yield entry
        except OSError:
            continue


def end_processes_of_home(home):
    """Ends what a start left running for its HOME (the speech service)."""
    for entry in processes_of_home(home):
        try:
            os.kill(int(entry.name), signal.SIGKILL)
        except OSError:
            continue


def wait_for_window(process, limit=60.0):
    d = display.Display()
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and process.poll() is None:
        window, _ = mapped_window(d, TITLE)
        if window is not None:
            return d, window
        time.sleep(0.05)
    return d, None


def close_app(process, d, window, home):
    try:
        close(d, window)
        process.wait(timeout=30)
    except (subprocess.TimeoutExpired, XError):
        process.kill()
        process.wait()
    end_processes_of_home(home)


def first_start(app, home):
    """Starts the application once so that it makes its database."""
    process = subprocess.Popen([app], env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d, window = wait_for_window(process)
    if window is None:
        raise SystemExit("the window did not appear")
    time.sleep(3)
    close_app(process, d, window, home)


def make_study_log(app, home, records):
    """Starts the application once so that it makes its database, then adds
    the records as a study of five years would have left them."""
    first_start(app, home)
    database = Path(home) / ".config" / "com.quillora.app" / "database.db"
    rng = random.Random(1)
    end_ms = int(time.time() * 1000)
    span = DAYS * 86_400_000
    with sqlite3.connect(database) as db:
        db.executemany(
            "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
            "mistake_count) values (?, ?, ?, ?, ?, ?, ?)",
            ((f"library-{rng.randrange(RECORD_LIBRARIES):03d}.quillora.zip", f"sentence-{rng.randrange(200)}",
              rng.randrange(3), 1 + rng.randrange(3), 1000 + rng.randrange(20000),
              end_ms - span + span * i // records, rng.randrange(3) if rng.randrange(3) == 0 else 0)
             for i in range(records)))


def make_libraries(home):
    folder = Path(home) / "quillora"
    folder.mkdir(parents=True, exist_ok=True)
    for i in range(LIBRARIES):
        shutil.copyfile(FIXTURE, folder / f"library-{i:04d}.quillora.zip")


def make_clip_home(work):
    """A HOME whose library folder holds one ZIP library with a 6-second
    clip (a tone, through sox and lame) and whose preferences play at 0.5x."""
    home = os.path.join(work, "clip-home")
    folder = Path(home) / "quillora"
    folder.mkdir(parents=True)
    wav, mp3 = os.path.join(work, "clip.wav"), os.path.join(work, "clip.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", wav, "synth", "6", "sine", "440"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "96", wav, mp3], check=True)
    with zipfile.ZipFile(folder / "A clip.quillora.zip", "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("quillora.yaml", "title: A clip\ndescription: ''\nsentence_infos:\n"
                         "  - id: s001\n    text: A tone that lasts six seconds.\n"
                         "    translation: 6秒の音。\n    audio_path: s001.mp3\n")
        archive.write(mp3, "s001.mp3")
    settings = Path(home) / ".config" / "com.quillora.app"
    settings.mkdir(parents=True)
    (settings / "preferences.json").write_text('{"playback_rate": 0.5, "daily_goal": 20}\n')
    return home


def one_case(app, home, name, action, extra_env=None, seconds=8.0, settle=2.0):
    process = subprocess.Popen([app], env=environment(home, extra_env), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    d, window = wait_for_window(process)
    if window is None:
        process.kill()
        return name, None
    time.sleep(settle)  # the first screen's own start is a case of its own
    probe = Probe(window.id)
    probe.start()
    # An action is a click at (x, y), or steps: clicks, key names and pauses in seconds.
    for step in ([] if action is None else [action] if isinstance(action[0], int) else action):
        if isinstance(step, tuple):
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(step[0]), str(step[1]),
                            "click", "1"], check=False)
        elif isinstance(step, str):
            # To the focused window (the one under the pointer after the click): keys sent
            # to a window are marked as synthetic, and the web view ignores those.
            subprocess.run(["xdotool", "key", step], check=False)
        else:
            time.sleep(step)
    time.sleep(seconds)
    latencies, missing = probe.finish()
    close_app(process, d, window, home)
    return name, (latencies, missing)


def report(name, measured):
    if measured is None:
        print(f"  {name:14s} the window did not appear")
        return
    latencies, missing = measured
    ms = sorted(v * 1000 for v in latencies)
    if not ms:
        print(f"  {name:14s} no answer at all (the oldest ping waited {missing * 1000:.0f} ms)")
        return
    longest = max(ms[-1], missing * 1000)
    p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
    over = sum(1 for v in ms if v > STALL_GOAL_MS)
    print(f"  {name:14s} longest stall {longest:6.0f} ms   99th percentile {p99:5.1f} ms   "
          f"answers over {STALL_GOAL_MS} ms: {over} of {len(ms)}", flush=True)


def built_app(argv, usage):
    """The app-quillora of the build folder named first after the script, or
    nothing (with `usage` or the reason on standard error)."""
    if len(argv) < 2:
        print(usage, file=sys.stderr)
        return None
    app = str(Path(argv[1]).resolve() / "app-quillora")
    if not os.access(app, os.X_OK):
        print(f"{app} is not built", file=sys.stderr)
        return None
    return app


def main(argv):
    app = built_app(argv, __doc__)
    if app is None:
        return 2
    records = int(argv[2]) if len(argv) > 2 else 1_000_000
    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        started = time.monotonic()
        make_study_log(app, home, records)
        make_libraries(home)
        print(f"made {records} study records and {LIBRARIES} libraries in {time.monotonic() - started:.0f} s",
              flush=True)
        print("stalls of the window's thread (a ping every 10 ms):")
        report(*one_case(app, home, "start", None, settle=0.0))
        report(*one_case(app, home, "idle", None))
        report(*one_case(app, home, "statistics", RAIL["statistics"]))
        report(*one_case(app, home, "library list", RAIL["library list"]))
        silent = SilentSpeechService(os.path.join(work, "silent.sock"))
        # A fresh cache: with no voice list kept, the first screen asks the service.
        shutil.rmtree(Path(home) / ".cache" / "com.quillora.app", ignore_errors=True)
        report(*one_case(app, home, "silent speech", None,
                         {"SPEECHD_ADDRESS": f"unix_socket:{silent.path}"}, seconds=12.0))
        silent.close()
        # The first card of the list lies at its top left; key 1 starts the in-order run.
        report(*one_case(app, make_clip_home(work), "clip at 0.5x",
                         [RAIL["library list"], 2.0, (220, 240), 2.0, "1"], seconds=16.0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
