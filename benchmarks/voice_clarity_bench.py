#!/usr/bin/env python3
"""How clearly each installed English voice speaks, with an offline recogniser as the yardstick.

The same 40 sentences are rendered by each English voice of the default-voice
order (src/domain/speech/default_voice.cpp) whose engine is installed, with that
engine's own program (the voices the speech service's modules use):

  festival/cmu_us_slt_arctic_hts  text2wave with the voice cmu_us_slt_arctic_hts
  flite/kal16                     flite -voice kal16
  espeak-ng/English (America)     espeak-ng -v en-us

Every rendering is converted to 16 kHz mono and recognised by pocketsphinx
with its US English model (Debian: pocketsphinx, pocketsphinx-en-us), one
batch per voice. For each voice it prints the word error rate (word-level edit
distance over the reference words, after lower-casing and dropping
punctuation), the number of sentences recognised without an error, the audio's
length and the real-time factor of synthesis: the time the program took
beyond its own start (the median time of rendering an empty text, loading
included, taken away) over the length of the audio it made. Prints figures;
asserts nothing.

With --rates it prints instead, for flite and festival, the spoken length at
each listening speed relative to the normal one (target 1/speed) when the
speech service's rate for that speed is applied the way the module applies it;
these are the figures behind the rate tables in src/services/speech/speech_rate.cpp.

  python3 benchmarks/voice_clarity_bench.py [--rates] [--keep DIR]
"""
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SENTENCES = [
    "The train to the city leaves from the second platform every morning.",
    "She forgot her umbrella at the office and walked home in the rain.",
    "Could you tell me where the nearest post office is?",
    "We are planning a small party for my sister next weekend.",
    "The museum is closed on Mondays but open late on Fridays.",
    "He has been learning to play the piano since he was a child.",
    "Please remember to turn off the lights when you leave the room.",
    "The weather forecast says it will be sunny and warm tomorrow.",
    "I would like a cup of coffee with a little milk, please.",
    "They moved to a quiet village near the coast last year.",
    "Our teacher asked us to read the first chapter before class.",
    "The children played football in the park until it got dark.",
    "If you have any questions, feel free to send me an email.",
    "My brother works at a hospital in the center of town.",
    "The restaurant on the corner serves the best soup in the area.",
    "It takes about twenty minutes to walk to the station from here.",
    "She always reads the newspaper while she eats her breakfast.",
    "We need to buy some bread, cheese and fresh vegetables.",
    "The meeting has been moved to Thursday afternoon.",
    "I think you should talk to your doctor about that problem.",
    "The library lends books, music and films to its members for free.",
    "After dinner we usually take the dog for a long walk.",
    "He lost his keys again and had to wait for his wife to come home.",
    "The company is looking for people who can speak two languages.",
    "Many birds fly south for the winter when the days get shorter.",
    "Would you mind opening the window a little?",
    "The store was so crowded that we decided to come back later.",
    "Learning a new language takes patience and a lot of practice.",
    "The old bridge across the river was built by hand.",
    "She thanked everyone who had helped her prepare for the exam.",
    "Please write your name and address at the top of the form.",
    "The garden looks beautiful when all the flowers are in bloom.",
    "We missed the last bus and had to take a taxi home.",
    "My grandmother tells wonderful stories about her childhood.",
    "The price of fruit usually goes down in the summer.",
    "I am sorry, but I did not hear what you just said.",
    "The plane landed safely despite the strong wind.",
    "He fixed the broken chair with a few nails and some glue.",
    "Most students finish their homework before they watch television.",
    "Thank you very much for inviting me to your wedding.",
]

# The listening speeds the learner can choose, slowest first.
SPEEDS = [0.5, 0.6, 0.7, 0.8, 0.9, 1.0]

HTS_VOICE_DIR = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts"
POCKETSPHINX_MODEL = "/usr/share/pocketsphinx/model/en-us"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The file the learner's festival server loads (see the README): it makes
# festival's HTS voices follow the speech service's rate.
FESTIVAL_SERVER_SCM = os.path.join(REPO, "desktop", "festival-server.scm")


def run(command, stdin=None):
    subprocess.run(command, input=stdin, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)


def render_festival(text, out, duration_stretch=1.0):
    # text2wave reads the text from standard input; the server file is loaded
    # first, as festival's server loads it, and the module's rate setting is
    # a Duration_Stretch.
    run(["text2wave", "-eval", FESTIVAL_SERVER_SCM, "-eval", "(voice_cmu_us_slt_arctic_hts)",
         "-eval", f"(Parameter.set 'Duration_Stretch {duration_stretch})", "-o", out], stdin=text)


def render_flite(text, out, duration_stretch=1.0):
    run(["flite", "-voice", "kal16", "--setf", f"duration_stretch={duration_stretch}", "-t", text, "-o", out])


def render_espeak(text, out):
    run(["espeak-ng", "-v", "en-us", "-w", out, text])


# In the default-voice order.
VOICES = [
    ("festival/cmu_us_slt_arctic_hts", render_festival,
     lambda: shutil.which("text2wave") and os.path.isdir(HTS_VOICE_DIR)),
    ("flite/kal16", render_flite, lambda: shutil.which("flite")),
    ("espeak-ng/English (America)", render_espeak, lambda: shutil.which("espeak-ng")),
]


def seconds_of(path):
    out = subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True).stdout
    return float(out)


def words(text):
    return re.sub(r"[^a-z' ]+", " ", text.lower().replace("-", " ")).split()


def edit_distance(reference, hypothesis):
    previous = list(range(len(hypothesis) + 1))
    for i, ref in enumerate(reference, 1):
        current = [i]
        for j, hyp in enumerate(hypothesis, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ref != hyp)))
        previous = current
    return previous[-1]


def recognise(wav_dir, names):
    """Hypotheses by name, from one pocketsphinx batch over <wav_dir>/<name>.wav (16 kHz mono)."""
    control = os.path.join(wav_dir, "batch.ctl")
    hypotheses = os.path.join(wav_dir, "batch.hyp")
    with open(control, "w") as f:
        f.write("".join(name + "\n" for name in names))
    run(["pocketsphinx_batch", "-adcin", "yes", "-cepdir", wav_dir, "-cepext", ".wav", "-ctl", control,
         "-hyp", hypotheses, "-logfn", "/dev/null", "-hmm", os.path.join(POCKETSPHINX_MODEL, "en-us"),
         "-lm", os.path.join(POCKETSPHINX_MODEL, "en-us.lm.bin"),
         "-dict", os.path.join(POCKETSPHINX_MODEL, "cmudict-en-us.dict")])
    found = {}
    with open(hypotheses) as f:
        for line in f:
            match = re.match(r"^(.*?)\s*\((\S+)(?:\s+-?\d+)?\)\s*$", line)
            if match:
                found[match.group(2)] = match.group(1)
    return found


def start_cost(render, work):
    """The median time the program takes for an empty text: its start and loading."""
    times = []
    for i in range(3):
        begun = time.monotonic()
        render("", os.path.join(work, f"empty{i}.wav"))
        times.append(time.monotonic() - begun)
    return statistics.median(times)


def clarity(keep):
    if not shutil.which("pocketsphinx_batch") or not os.path.isdir(POCKETSPHINX_MODEL):
        sys.exit("pocketsphinx and pocketsphinx-en-us are needed: apt-get install pocketsphinx pocketsphinx-en-us")
    total_words = sum(len(words(s)) for s in SENTENCES)
    print(f"{len(SENTENCES)} sentences, {total_words} words; recogniser: pocketsphinx (en-us model)")
    print(f"{'voice':32} {'WER':>7} {'exact':>6} {'audio s':>8} {'synth s':>8} {'RTF':>7}")
    for voice_id, render, installed in VOICES:
        if not installed():
            print(f"{voice_id:32} not installed")
            continue
        work = tempfile.mkdtemp(prefix="voice-clarity-", dir=keep)
        cost = start_cost(render, work)
        synthesis = 0.0
        audio = 0.0
        names = []
        for n, sentence in enumerate(SENTENCES):
            name = f"s{n:02d}"
            rendered = os.path.join(work, name + ".raw.wav")
            begun = time.monotonic()
            render(sentence, rendered)
            synthesis += max(0.0, time.monotonic() - begun - cost)
            audio += seconds_of(rendered)
            run(["sox", rendered, "-r", "16000", "-c", "1", "-b", "16", os.path.join(work, name + ".wav")])
            names.append(name)
        heard = recognise(work, names)
        errors = 0
        exact = 0
        for name, sentence in zip(names, SENTENCES):
            distance = edit_distance(words(sentence), words(heard.get(name, "")))
            errors += distance
            exact += distance == 0
        print(f"{voice_id:32} {100.0 * errors / total_words:6.1f}% {exact:3d}/{len(SENTENCES)} {audio:8.1f} "
              f"{synthesis:8.2f} {synthesis / audio:7.3f}")
        if not keep:
            shutil.rmtree(work)


# How each module turns the speech service's rate (-100..100) into its
# engine's setting, and the rate whose spoken length is closest to 1/speed.
# flite's module: duration_stretch = 1 - rate / 50 below 0.
# festival's module: (speechd-set-rate) sets the speaking rate 2^(rate/100),
# that is Duration_Stretch 2^(-rate/100).
RATE_MAPPINGS = [
    ("flite", render_flite, lambda rate: 1 - rate / 50 if rate < 0 else 1 - rate / 175,
     lambda speed: -50 * (1 / speed - 1)),
    ("festival", render_festival, lambda rate: 2 ** (-rate / 100), lambda speed: 100 * math.log2(speed)),
]


def rates(keep):
    sample = SENTENCES[:3]
    for module, render, stretch_of_rate, rate_of_speed in RATE_MAPPINGS:
        installed = dict((v[0].split("/")[0], v[2]) for v in VOICES)[module]
        if not installed():
            print(f"{module}: not installed")
            continue
        work = tempfile.mkdtemp(prefix="voice-rates-", dir=keep)

        def length(stretch):
            total = 0.0
            for n, sentence in enumerate(sample):
                out = os.path.join(work, f"{module}-{stretch:.4f}-{n}.wav")
                render(sentence, out, stretch)
                total += seconds_of(out)
            return total

        normal = length(1.0)
        print(f"{module}: {len(sample)} sentences, {normal:.2f} s at the normal rate")
        print(f"  {'speed':>5} {'rate':>5} {'stretch':>8} {'seconds':>8} {'ratio':>6} {'target':>6} {'off':>6}")
        for speed in SPEEDS:
            rate = round(rate_of_speed(speed))
            stretch = stretch_of_rate(rate)
            seconds = length(stretch)
            ratio = seconds / normal
            print(f"  {speed:5.1f} {rate:5d} {stretch:8.3f} {seconds:8.2f} {ratio:6.3f} {1 / speed:6.3f} "
                  f"{100 * (ratio * speed - 1):+5.1f}%")
        if not keep:
            shutil.rmtree(work)


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        keep = args[args.index("--keep") + 1]
        os.makedirs(keep, exist_ok=True)
    if "--rates" in args:
        rates(keep)
    else:
        clarity(keep)


if __name__ == "__main__":
    main()
