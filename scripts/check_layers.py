#!/usr/bin/env python3
"""Fails when a native source includes a header of a higher layer.

The layers, lowest first; a file may include its own layer's headers and those
of the layers below. services and commands stand side by side over the domain
and include neither of each other. A header-only include would compile without
a link error, which is why the build's per-layer libraries are not enough.
"""
import pathlib
import re
import sys

# Layer folder (under src/) -> the folders it may include from.
ALLOWED = {
    "base": {"base"},
    "formats": {"base", "formats"},
    "domain": {"base", "formats", "domain"},
    "commands": {"base", "formats", "domain", "commands"},
    "services": {"base", "formats", "domain", "services"},
    "hosts/common": {"base", "formats", "domain", "commands", "hosts/common"},
    "hosts/window": {"base", "formats", "domain", "commands", "services", "hosts/common", "hosts/window"},
    "hosts/devhost": {"base", "formats", "domain", "commands", "services", "hosts/common", "hosts/devhost"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(relative: str) -> str | None:
    for layer in sorted(ALLOWED, key=len, reverse=True):
        if relative == layer or relative.startswith(layer + "/"):
            return layer
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".in"):
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            problems.append(f"{relative}: not inside a layer folder ({', '.join(sorted(ALLOWED))})")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = layer_of(included)
            if target is None:
                problems.append(f"{relative}: includes \"{included}\", which is in no layer")
            elif target not in ALLOWED[own]:
                problems.append(f"{relative}: includes \"{included}\" of layer {target}, above or beside {own}")
    for problem in problems:
        print(problem)
    print(f"layer check: {len(problems)} include(s) out of place")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
