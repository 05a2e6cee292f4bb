#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets (committed; needs xz and zstd).

library_document/: a few documents touching each reading rule.
zip_reader/: one "ZC" decoder input per method (see zip_reader_fuzz.cpp);
the ZIP fixtures of the tests serve as the archive seeds.
subtitles/: subtitle files touching the reader's blocks and markup.
dispatcher/: one call per command: the command's name, a line feed, then its
argument object.
"""
import os
import struct
import subprocess
import zipfile
import zlib
import bz2
import json

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tests", "fixtures", "libraries", "zip")

DOCUMENTS = {
    "full.yaml": "title: T\ndescription: D\nsentence_infos:\n  - id: 007\n    text: true\n    translation: 訳\n"
                 "    audio_path: ''\n  - text: ~\n    translation: \"b\"\n    level: 3\n",
    "flow.yaml": "{title: T, description: , sentence_infos: [{id: ~, text: a, translation: b}]}",
    "alias.yaml": "title: &t T\ndescription: *t\nsentence_infos:\n  - &s {text: a, translation: b}\n  - *s\n",
    "duplicate.yaml": "title: T\ntitle: U\ndescription: D\nsentence_infos:\n",
    "missing.yaml": "title: T\nsentence_infos:\n  -\n",
    "block.yaml": "title: |\n  two\n  lines\ndescription: >\n  folded\n  text\nsentence_infos: []\n",
}

# Every command of the application's table, with an argument object each.
CALLS = [
    ("load_config", {}),
    ("save_config", {"req": {"config": {"library_root_path": "library", "voice_id": "fake-female"}}}),
    ("load_library_files", {"req": {}}),
    ("insert_study_log", {"req": {"file_path": "library/a.quillora.yaml", "sentence_id": "s1", "hint_count": 0,
                                  "audio_count": 1, "duration_ms": 1500, "created_at": 1700000000}}),
    ("fetch_rows_by_query", {"req": {"sql": "select count(*) as n, max(created_at) from study_logs"}}),
    ("fetch_study_logs", {"req": {"days": 7}}),
    ("fetch_recent_study_log_summaries", {"req": {"days": -1}}),
    ("play", {"req": {"library_path": "a.quillora.zip", "sentence_id": "s1", "playback_rate": 0.5}}),
    ("greet", {"name": "x\u0000y"}),
    ("speak", {"req": {"text": "hello", "rate": 1.5, "pitch": -1e300, "volume": 18446744073709551615}}),
    ("toggle_devtools", {}),
    ("diagnose", {"req": {}}),
    ("return_error", {}),
    ("list_voices", {}),
    ("greet_in_english", {"name": "\ud83d\ude00"}),
    ("show_context_menu", {}),
    ("search_in_dictionary", {"req": {"text": "two words"}}),
    ("reveal_library_directory", {"req": {"nested": [[[[[[[[{}]]]]]]]]}}),
    ("load_preferences", {"req": {}}),
    ("save_preferences", {"req": {"preferences": {"playback_rate": 0.7, "daily_goal": 500}}}),
    ("split_text_into_sentences", {"req": {"text": "Mr. Smith left.\tあ\n\nDr. No.", "translations": "一\n二"}}),
    ("read_text_file", {"req": {"path": "config/config.json"}}),
    ("read_subtitles", {"req": {"subtitle_path": "library/none.srt", "translation_path": None}}),
    ("create_library", {"req": {"title": "..a/b", "sentences": [{"text": "A.", "translation": "", "start_ms": None}],
                                "media_path": None}}),
    ("library_creation_progress", {}),
    ("cancel_library_creation", {}),
]

# Subtitle files for the subtitle reader, one per kind of block and markup.
SUBTITLES = {
    "cues.srt": "1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>Hello</i> &amp; [MUSIC]\r\nthere\r\n\r\n"
                "00:00:03,000 --> 00:00:04,000\r\n>> BOB: (laughs) Bye.\r\n",
    "blocks.vtt": "WEBVTT\n\nNOTE x --> y\n\nSTYLE\n::cue {}\n\nid\n00:01.000 --> 00:02.000 align:start\n"
                  "<v A><c.x>so we</c><00:01.500> go</v>\n\n00:02.000 --> 00:03.000\nso we go\n"
                  "<ruby>字<rt>じ</rt></ruby> ♪ la ♪ &#x27;\n",
}

# The order of kMethods in zip_reader_fuzz.cpp.
METHODS = ["stored", "deflate", "deflate64", "bzip2", "lzma", "zstd", "xz"]


def tool(command, data):
    return subprocess.run(command, input=data, check=True, stdout=subprocess.PIPE).stdout


def raw_entry(archive, name):
    """The compressed bytes of one entry, as stored in the archive."""
    with zipfile.ZipFile(archive) as z:
        info = z.getinfo(name)
    with open(archive, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_len, extra_len = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset + 30 + name_len + extra_len)
        return f.read(info.compress_size), info.file_size


def main():
    os.makedirs(os.path.join(HERE, "dispatcher"), exist_ok=True)
    for command, args in CALLS:
        with open(os.path.join(HERE, "dispatcher", command + ".json"), "wb") as f:
            f.write(command.encode() + b"\n" + json.dumps(args).encode())
    os.makedirs(os.path.join(HERE, "subtitles"), exist_ok=True)
    for name, text in SUBTITLES.items():
        with open(os.path.join(HERE, "subtitles", name), "w") as f:
            f.write(text)
    for name, text in DOCUMENTS.items():
        with open(os.path.join(HERE, "library_document", name), "w") as f:
            f.write(text)
    data = (DOCUMENTS["full.yaml"] * 4).encode()[:320]
    lzma_compressor = zipfile.LZMACompressor()
    streams = {
        "stored": (data, len(data)),
        "deflate": (zlib.compress(data)[2:-4], len(data)),
        "deflate64": raw_entry(os.path.join(FIXTURES, "deflate64.quillora.zip"), "s001.mp3"),
        "bzip2": (bz2.compress(data), len(data)),
        "lzma": (lzma_compressor.compress(data) + lzma_compressor.flush(), len(data)),
        "zstd": (tool(["zstd", "-c", "-q"], data), len(data)),
        "xz": (tool(["xz", "-c"], data), len(data)),
    }
    for index, method in enumerate(METHODS):
        stream, size = streams[method]
        assert size % 16 == 0 and size // 16 < 65536
        with open(os.path.join(HERE, "zip_reader", "codec-" + method), "wb") as f:
            f.write(b"ZC" + bytes([index]) + struct.pack("<H", size // 16) + stream)


if __name__ == "__main__":
    main()
