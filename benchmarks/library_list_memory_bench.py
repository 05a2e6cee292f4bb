#!/usr/bin/env python3
"""The web process's memory while the library list shows, in the real window,
over an empty study log and over a five-year log, tried as a new user would
(nothing kept by the page: its storage is removed before every start).

Two temporary HOMEs hold the same library folder (200 libraries of 100
sentences); one has an empty study log, the other 1,000,000 records (by
default) spread evenly over the five years before now, every library and
sentence in turn, graded every way, written with Python's sqlite3 into the
database the application made on a first start. For each log, with WebKit's
compositing on (as a learner's window runs) and off, the window is started
anew: two seconds after it is mapped the library list is clicked in the
rail, and the web process's resident size is read every 100 ms for a fixed
span after the click (45 s by default). Both logs are watched over the same
span because the list keeps the web process busy for many seconds even over
an empty log (drawing its 200 cards as their figures arrive): a span that
ended with the due counts would see the empty log's list for two seconds
and the long log's for fifteen.

Prints for each start the peak (VmHWM) and the size at the end, then for each
mode the medians and the long log's growth over the empty one's.

  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build --target app-quillora
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \\
      /usr/bin/python3 benchmarks/library_list_memory_bench.py build [records] [starts] [span seconds]
"""
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from window_stall_bench import (RAIL, built_app, close_app, environment, first_start, processes_of_home,
                                wait_for_window)

LIBRARIES = 200
SENTENCES = 100
YEARS_MS = 5 * 365 * 86_400_000


def library_name(index):
    return f"lib-{index:03d}.quillora.yaml"


def make_libraries(home):
    folder = Path(home) / "quillora"
    folder.mkdir(parents=True)
    for index in range(LIBRARIES):
        lines = [f"title: Library {index}", "description: generated", "sentence_infos:"]
        for sentence in range(1, SENTENCES + 1):
            lines += [f"  - id: s{sentence}", f"    text: Sentence {sentence} of library {index}, typed now and then.",
                      f"    translation: 文{sentence}"]
        (folder / library_name(index)).write_text("\n".join(lines) + "\n")


def fill_log(home, records):
    """The n-th record is of library n % 200 and its sentence (n / 200) % 100
    + 1; a fifth mostly revealed, a fifth with replays, a fifth slowed, the
    rest typed cleanly at several paces."""
    database = Path(home) / ".config" / "com.quillora.app" / "database.db"
    now = int(time.time() * 1000)
    step = YEARS_MS // max(records, 1)
    with sqlite3.connect(database) as db:
        db.executemany(
            "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
            "mistake_count, playback_rate) values (?, ?, ?, ?, ?, ?, ?, ?)",
            ((library_name(i % LIBRARIES), f"s{(i // LIBRARIES) % SENTENCES + 1}", 40 if i % 5 == 0 else 0,
              2 if i % 5 == 1 else 0, 4000 + (i % 7) * 5000, now - YEARS_MS + i * step,
              i % 4 if i % 3 == 0 else 0, 0.8 if i % 5 == 2 else 1.0)
             for i in range(records)))


def web_process_of(home):
    """The web process a start under `home` runs, once it is there."""
    for entry in processes_of_home(home):
        try:
            if (entry / "comm").read_text().strip() == "WebKitWebProces":
                return entry
        except OSError:
            continue
    return None


def kib(status, field):
    for line in status.splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def one_start(app, home, compositing, span):
    """The web process's peak and final resident size (MiB) over `span`
    seconds after the click on the library list."""
    shutil.rmtree(Path(home) / ".local" / "share" / "app-quillora", ignore_errors=True)
    env = environment(home)
    if compositing:
        env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
    process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d, window = wait_for_window(process)
    if window is None:
        process.kill()
        return None
    time.sleep(2)
    web = web_process_of(home)
    x, y = RAIL["library list"]
    subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y), "click", "1"], check=False)
    status = ""
    deadline = time.monotonic() + span
    while time.monotonic() < deadline and web is not None:
        try:
            status = (web / "status").read_text()
        except OSError:
            break
        time.sleep(0.1)
    close_app(process, d, window, home)
    if not status:
        return None
    return kib(status, "VmHWM") / 1024, kib(status, "VmRSS") / 1024


def main(argv):
    app = built_app(argv, __doc__)
    if app is None:
        return 2
    records = int(argv[2]) if len(argv) > 2 else 1_000_000
    starts = int(argv[3]) if len(argv) > 3 else 3
    span = float(argv[4]) if len(argv) > 4 else 45.0
    with tempfile.TemporaryDirectory() as work:
        homes = {"empty log": os.path.join(work, "empty"), f"{records} records": os.path.join(work, "long")}
        started = time.monotonic()
        for home in homes.values():
            os.mkdir(home)
            make_libraries(home)
            first_start(app, home)
        fill_log(homes[f"{records} records"], records)
        print(f"made {LIBRARIES} libraries and {records} study records in {time.monotonic() - started:.0f} s",
              flush=True)
        for compositing in (True, False):
            mode = "compositing on" if compositing else "compositing off"
            peaks = {name: [] for name in homes}
            # The logs take turns, so that a drift of the machine falls on both.
            for run in range(starts):
                for name, home in homes.items():
                    measured = one_start(app, home, compositing, span)
                    if measured is None:
                        print(f"{mode}, {name}, start {run + 1}: the window did not appear", flush=True)
                        continue
                    peak, final = measured
                    peaks[name].append(peak)
                    print(f"{mode}, {name}, start {run + 1}: web process peak {peak:.0f} MiB, "
                          f"at the end {final:.0f} MiB", flush=True)
            medians = {name: statistics.median(values) for name, values in peaks.items() if values}
            if len(medians) == 2:
                empty, long_log = medians.values()
                print(f"{mode}: median peak, empty log {empty:.0f} MiB, {records} records {long_log:.0f} MiB, "
                      f"growth {long_log - empty:+.0f} MiB", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
