#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets (committed; needs xz and zstd).

library_document/: a few documents touching each reading rule.
zip_reader/: one "ZC" decoder input per method (see zip_reader_fuzz.cpp);
the ZIP fixtures of the tests serve as the archive seeds.
"""
import os
import struct
import subprocess
import zipfile
import zlib
import bz2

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
