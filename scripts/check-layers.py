#!/usr/bin/env python3
"""Fails when a source includes a header from a layer above its own.

Order, lowest first: core; logging; config, utils and candles; models; indicators; conditions; report; engine;
analysis, validation and import with services, telemetry, storage and history beside them; the app; the host.
A folder may include its own layer and every layer below it, never one above; folders that share a
layer may include each other only where ALLOWED_PEERS says so.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Folder under src/ -> rank. Folders that share a rank sit beside each other.
RANKS = {
    "domain/core": 0,
    "domain/logging": 1,
    "domain/config": 2,
    "domain/utils": 2,
    "domain/candles": 2,
    "domain/models": 3,
    "domain/indicators": 4,
    "domain/conditions": 5,
    "domain/report": 6,
    "domain/engine": 7,
    "domain/analysis": 8,
    "domain/validation": 8,
    "domain/import": 8,
    "domain/services": 8,
    "domain/telemetry": 8,
    "domain/storage": 8,
    "domain/history": 8,
    # The command-line programs drive the domain library as the app does, without the app.
    "tools": 9,
    "app": 10,
    "host": 11,
}

# Same-rank includes that are part of the design: (from, to). The importers check what they build
# with the validators; telemetry sends through the backend client and keeps its queue in storage;
# the historical-data downloads use the client's HTTP transport.
ALLOWED_PEERS = {
    ("domain/history", "domain/services"),
    ("domain/import", "domain/validation"),
    ("domain/telemetry", "domain/services"),
    ("domain/telemetry", "domain/storage"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """The RANKS key a path below src/ belongs to, or None."""
    best = None
    for key in RANKS:
        if path == key or path.startswith(key + "/"):
            if best is None or len(key) > len(best):
                best = key
    return best


def main(argv):
    src = pathlib.Path(argv[1]).resolve() if len(argv) > 1 else ROOT / "src"
    faults = []
    for source in sorted(src.rglob("*")):
        if source.suffix not in (".h", ".hpp", ".cpp", ".cc") or not source.is_file():
            continue
        own = layer_of(source.relative_to(src).as_posix())
        if own is None:
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if not (src / target).is_file():
                target = (source.parent / target).resolve()
                if not target.is_file() or src not in target.parents:
                    continue
                target = target.relative_to(src).as_posix()
            other = layer_of(target)
            if other is None or other == own:
                continue
            upward = RANKS[other] > RANKS[own]
            sideways = RANKS[other] == RANKS[own] and (own, other) not in ALLOWED_PEERS
            if upward or sideways:
                line = text.count("\n", 0, match.start()) + 1
                kind = "up" if upward else "across"
                faults.append(f"{source.relative_to(src.parent)}:{line}: {own} includes {target} ({kind} to {other})")
    for fault in faults:
        print(fault, flush=True)
    if faults:
        print(f"check-layers: {len(faults)} include(s) break the layer order", file=sys.stderr)
        return 1
    print("check-layers: every include keeps the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
