#!/usr/bin/env python3
"""Compresses every file of the built interface with brotli and writes a C++
source holding them as a table sorted by URL path."""
import os
import subprocess
import sys


def main() -> int:
    if len(sys.argv) != 4:
        print("usage: embed_assets.py DIST_DIR OUT_CPP BROTLI", file=sys.stderr)
        return 2
    dist, out_path, brotli = sys.argv[1], sys.argv[2], sys.argv[3]
    entries = []
    for root, _dirs, files in os.walk(dist):
        for name in files:
            full = os.path.join(root, name)
            url = "/" + os.path.relpath(full, dist).replace(os.sep, "/")
            data = subprocess.run([brotli, "-c", "-q", "11", full], check=True, stdout=subprocess.PIPE).stdout
            entries.append((url.encode("utf-8"), data))
    if not any(url == b"/index.html" for url, _ in entries):
        print(f"embed_assets.py: {dist} has no index.html", file=sys.stderr)
        return 1
    entries.sort(key=lambda e: e[0])
    lines = ['#include "hosts/common/assets.hpp"', "", "namespace quillora {", "namespace {"]
    for i, (_url, data) in enumerate(entries):
        body = ",".join(str(b) for b in data)
        lines.append(f"const std::uint8_t asset_{i}[] = {{{body}}};")
    lines.append("const EmbeddedAsset table[] = {")
    for i, (url, data) in enumerate(entries):
        lines.append(f'    {{"{url.decode()}", {{asset_{i}, {len(data)}}}}},')
    lines += ["};", "}  // namespace", "",
              "std::span<const EmbeddedAsset> embedded_assets() { return table; }", "",
              "}  // namespace quillora", ""]
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
