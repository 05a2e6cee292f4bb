#!/usr/bin/env python3
"""Writes a C++ source holding the migration scripts byte for byte, each with
its SHA-384 checksum (worked out here, so that the program need not hash its
own scripts at every start).

usage: embed_migrations.py OUT.cpp SCRIPT.sql...
Each script is named <version>_<description>.up.sql or .down.sql; underscores
in the description stand for spaces.
"""
import hashlib
import os
import re
import sys

NAME = re.compile(r"^(\d+)_(.+)\.(up|down)\.sql$")


def main() -> int:
    out_path, scripts = sys.argv[1], sys.argv[2:]
    entries = []
    for path in scripts:
        match = NAME.match(os.path.basename(path))
        if not match:
            print(f"embed_migrations: unexpected file name {path}", file=sys.stderr)
            return 1
        version, description, direction = match.groups()
        with open(path, "rb") as f:
            data = f.read()
        entries.append((int(version), description.replace("_", " "), direction == "up", data))
    entries.sort(key=lambda e: (e[0], not e[2]))

    lines = [
        "// Generated from migrations/ by scripts/embed_migrations.py; do not edit.",
        '#include "domain/study_log/embedded_migrations.hpp"',
        "",
        "namespace quillora::db {",
        "namespace {",
    ]
    for i, (_, _, _, data) in enumerate(entries):
        body = ",".join(str(b if b < 128 else b - 256) for b in data) or "0"
        lines.append(f"constexpr char kScript{i}[] = {{{body}}};")
    lines.append("constexpr EmbeddedScript kScripts[] = {")
    for i, (version, description, up, data) in enumerate(entries):
        desc = description.replace("\\", "\\\\").replace('"', '\\"')
        checksum = ",".join(f"0x{b:02x}" for b in hashlib.sha384(data).digest())
        lines.append(
            f'    {{{version}LL, "{desc}", {"true" if up else "false"}, std::string_view(kScript{i}, {len(data)}),'
            f" {{{checksum}}}}},"
        )
    lines.append("};")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("std::span<const EmbeddedScript> embedded_migration_scripts() { return kScripts; }")
    lines.append("")
    lines.append("}  // namespace quillora::db")
    text = "\n".join(lines) + "\n"
    try:
        with open(out_path, "r", encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
