#!/usr/bin/env python3
"""Fails when a source includes a header from a layer above its own.

Order, lowest first: core; logging; config, utils and candles; models; indicators; conditions; report; engine;
analysis, validation and import with services, telemetry, storage and history beside them; the app's core,
its routing, its features and its window; the host. A folder may include its own layer and every layer
below it, never one above; folders that share a layer may include each other only where ALLOWED_PEERS
says so.

Inside the app, each feature (app/features/<feature>) has its place in FEATURE_ORDER, with its folders
in the order domain, data, application, presentation. A feature may include only features below it,
and of those only their domain/ and application/: an include up the order, or across to a feature
that shares its place, is a fault, and so is a feature the order does not name. Qt is for the widget
folders (each feature's presentation/, app/core/widgets and app/window) and the host: anywhere else a
Qt header is a fault.

`check-layers.py --self-test` plants each kind of fault in a scratch tree and fails unless every one
is reported.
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
    "app/core": 10,
    "app/routing": 11,
    "app/features": 12,
    "app/window": 13,
    "host": 14,
}

# The features, lowest first; the names of one entry share a place and never include each other. A
# new feature takes its place above everything it uses.
FEATURE_ORDER = [
    "authentication",
    "notifications",
    ("walkthrough", "guided_tour", "whats_new", "data_management"),
    "navigation",
    "settings",
    "market_data",
    "strategies",
    "strategy_editor",
    "chart",
    "backtester",
    "brokers",
    "workspace",
    "ai",
    "runner",
    ("dashboard", "portfolio", "community"),
]
FEATURE_PLACE = {name: place for place, entry in enumerate(FEATURE_ORDER)
                 for name in ((entry,) if isinstance(entry, str) else entry)}

FEATURE_FOLDERS = ("domain", "data", "application", "presentation")
# What one feature may use of another.
FEATURE_API = ("domain", "application")
QT_FOLDERS = ("app/core/widgets", "app/window", "host")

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
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<(Q[A-Za-z]*)(/[^>]*)?>', re.MULTILINE)


def layer_of(path):
    """The RANKS key a path below src/ belongs to, or None."""
    best = None
    for key in RANKS:
        if path == key or path.startswith(key + "/"):
            if best is None or len(key) > len(best):
                best = key
    return best


def feature_of(path):
    """(feature, folder) of a path below app/features, else None; folder is None for a file at the
    feature's root or in a folder outside the four."""
    parts = path.split("/")
    if len(parts) < 4 or parts[0] != "app" or parts[1] != "features":
        return None
    folder = parts[3] if len(parts) > 4 and parts[3] in FEATURE_FOLDERS else None
    return parts[2], folder


def may_use_qt(path):
    if any(path == f or path.startswith(f + "/") for f in QT_FOLDERS):
        return True
    feature = feature_of(path)
    return feature is not None and feature[1] == "presentation"


def feature_fault(own_path, target, places):
    """Why an include from one feature path to another breaks the rules, or None."""
    own, other = feature_of(own_path), feature_of(target)
    if own is None or other is None:
        return None
    if own[0] != other[0]:
        if other[1] not in FEATURE_API:
            return f"across to feature {other[0]}'s {other[1] or 'root'}"
        for name in (own[0], other[0]):
            if name not in places:
                return f"feature {name} has no place in the feature order"
        if places[other[0]] > places[own[0]]:
            return f"up the feature order from {own[0]} to {other[0]}"
        if places[other[0]] == places[own[0]]:
            return f"across the feature order from {own[0]} to {other[0]}"
        return None
    if own[1] is None or other[1] is None:
        return None
    if FEATURE_FOLDERS.index(other[1]) > FEATURE_FOLDERS.index(own[1]):
        return f"up from {own[1]} to {other[1]} of feature {own[0]}"
    return None


def check(src, places=None):
    places = FEATURE_PLACE if places is None else places
    faults = []
    for source in sorted(src.rglob("*")):
        if source.suffix not in (".h", ".hpp", ".cpp", ".cc") or not source.is_file():
            continue
        own = layer_of(source.relative_to(src).as_posix())
        if own is None:
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        rel = source.relative_to(src).as_posix()
        if not may_use_qt(rel):
            for match in SYSTEM_INCLUDE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{source.relative_to(src.parent)}:{line}: {own} includes <{match.group(1)}{match.group(2) or ''}>"
                              " (Qt outside the widget folders)")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if not (src / target).is_file():
                target = (source.parent / target).resolve()
                if not target.is_file() or src not in target.parents:
                    continue
                target = target.relative_to(src).as_posix()
            other = layer_of(target)
            if other is None:
                continue
            why = feature_fault(rel, target, places)
            if why is not None:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{source.relative_to(src.parent)}:{line}: {rel} includes {target} ({why})")
                continue
            if other == own:
                continue
            upward = RANKS[other] > RANKS[own]
            sideways = RANKS[other] == RANKS[own] and (own, other) not in ALLOWED_PEERS
            if upward or sideways:
                line = text.count("\n", 0, match.start()) + 1
                kind = "up" if upward else "across"
                faults.append(f"{source.relative_to(src.parent)}:{line}: {own} includes {target} ({kind} to {other})")
    return faults


# Each planted fault: (file written in the scratch tree, its text, part of the report it must cause).
SELF_TEST_PLANTS = [
    ("app/core/state/planted.h", '#include "app/features/settings/application/user_settings.h"\n', "up to app/features"),
    ("app/features/alpha/data/planted.h", '#include "app/features/beta/presentation/beta_screen.h"\n',
     "across to feature beta's presentation"),
    ("app/features/alpha/presentation/planted.h", '#include "app/features/beta/data/beta_repository.h"\n',
     "across to feature beta's data"),
    ("app/features/alpha/domain/planted.h", '#include "app/features/alpha/application/alpha_controller.h"\n',
     "up from domain to application"),
    ("app/features/alpha/application/planted.h", "#include <QWidget>\n", "Qt outside the widget folders"),
    ("app/features/beta/application/planted.h", '#include "app/features/alpha/application/alpha_controller.h"\n',
     "up the feature order from beta to alpha"),
    ("app/features/alpha/application/planted2.h", '#include "app/features/gamma/domain/gamma_rules.h"\n',
     "across the feature order from alpha to gamma"),
    ("app/features/gamma/domain/planted.h", '#include "app/features/delta/domain/delta_rules.h"\n',
     "feature delta has no place in the feature order"),
    ("app/core/state/planted2.h", "#include <QtWidgets/QLabel>\n", "Qt outside the widget folders"),
    ("app/routing/planted.h", '#include "app/window/window_services.h"\n', "up to app/window"),
    ("domain/engine/planted.h", '#include "app/core/state/provider_container.h"\n', "up to app/core"),
]
SELF_TEST_TARGETS = [
    "app/features/settings/application/user_settings.h", "app/features/beta/presentation/beta_screen.h",
    "app/features/beta/data/beta_repository.h", "app/features/alpha/application/alpha_controller.h",
    "app/window/window_services.h", "app/core/state/provider_container.h", "app/features/gamma/domain/gamma_rules.h",
    "app/features/delta/domain/delta_rules.h",
]
# The scratch tree's order: beta lowest, alpha above it with gamma beside it; delta has no place.
SELF_TEST_ORDER = {"settings": 0, "beta": 1, "alpha": 2, "gamma": 2}
# Allowed: another feature's domain and application, a widget folder using Qt, a feature's own lower folders.
SELF_TEST_CLEAN = [
    ("app/features/alpha/presentation/fine.h", '#include "app/features/beta/application/beta_controller.h"\n'
     '#include "app/features/beta/domain/beta_rules.h"\n#include "app/features/alpha/data/alpha_repository.h"\n'
     "#include <QWidget>\n"),
    ("app/window/fine.h", '#include "app/features/alpha/presentation/alpha_screen.h"\n#include <QMainWindow>\n'),
]
SELF_TEST_CLEAN_TARGETS = [
    "app/features/beta/application/beta_controller.h", "app/features/beta/domain/beta_rules.h",
    "app/features/alpha/data/alpha_repository.h", "app/features/alpha/presentation/alpha_screen.h",
]


def self_test():
    import tempfile
    with tempfile.TemporaryDirectory() as scratch:
        src = pathlib.Path(scratch) / "src"
        for target in SELF_TEST_TARGETS + SELF_TEST_CLEAN_TARGETS:
            (src / target).parent.mkdir(parents=True, exist_ok=True)
            (src / target).write_text("#pragma once\n")
        for path, text in SELF_TEST_CLEAN:
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text(text)
        clean = check(src, SELF_TEST_ORDER)
        missed = []
        for path, text, expected in SELF_TEST_PLANTS:
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text(text)
            faults = check(src, SELF_TEST_ORDER)
            (src / path).unlink()
            if not any(path in f and expected in f for f in faults):
                missed.append(f"{path}: expected '{expected}', got {faults}")
    for line in missed:
        print("check-layers self-test: missed " + line)
    for line in clean:
        print("check-layers self-test: false report " + line)
    if missed or clean:
        return 1
    print(f"check-layers self-test: {len(SELF_TEST_PLANTS)} planted faults reported, allowed includes passed")
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    src = pathlib.Path(argv[1]).resolve() if len(argv) > 1 else ROOT / "src"
    faults = check(src)
    for fault in faults:
        print(fault, flush=True)
    if faults:
        print(f"check-layers: {len(faults)} include(s) break the layer order", file=sys.stderr)
        return 1
    print("check-layers: every include keeps the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
