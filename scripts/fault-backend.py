#!/usr/bin/env python3
"""Kills the development backend under load and counts what survives (not run in CI).

    scripts/fault-backend.py [--server BINARY] [--clients 20] [--requests 200]

Starts a development backend of its own in a temporary folder (loopback only), signs up one account
per client and runs the clients, each with a mix of writes, reads, updates and sign-ins. Twice during
the run the script strikes: first the backend server is killed with SIGKILL and started again, then
PostgreSQL. Every write carries an id the client made, so a retry after a lost answer cannot write
twice; a write counts as acknowledged when the server answered 201. At the end each acknowledged
write must be present exactly once. Prints the figures and exits 1 when a write was lost.
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "scripts", "dev-backend.sh")
DEADLINE_SECONDS = 600  # the whole run, whatever happens


def free_port():
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Backend:
    def __init__(self, folder, port, server):
        self.folder, self.port, self.server = folder, port, server
        self.url = f"http://127.0.0.1:{port}"

    def start(self):
        args = [SCRIPT, "start", "--dir", self.folder, "--port", str(self.port)]
        if self.server:
            args += ["--server", self.server]
        for _ in range(20):
            done = subprocess.run(args, capture_output=True, text=True)
            if done.returncode == 0:
                break
            time.sleep(0.5)
        else:
            sys.exit("the backend did not start again:\n" + done.stderr)
        env = dict(line.split("=", 1) for line in open(os.path.join(self.folder, "backend.env")).read().splitlines()
                   if "=" in line)
        self.anon, self.service = env["ZEDEVID_BACKEND_ANON_KEY"], env["ZEDEVID_BACKEND_SERVICE_KEY"]

    def stop(self):
        subprocess.run([SCRIPT, "stop", "--dir", self.folder], capture_output=True)

    def kill_server(self):
        pid = int(open(os.path.join(self.folder, "server.pid")).read())
        os.kill(pid, signal.SIGKILL)

    def kill_postgres(self):
        location = os.path.join(self.folder, "pg-location")
        base = open(location).read().strip() if os.path.exists(location) else self.folder
        pid = int(open(os.path.join(base, "pg", "postmaster.pid")).readline())
        os.kill(pid, signal.SIGKILL)
        # Its children end once they see it gone.
        for _ in range(100):
            alive = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True).stdout.strip()
            if not alive:
                break
            time.sleep(0.1)


def call(url, method, path, key, token=None, body=None, headers=None, timeout=5):
    h = {"apikey": key, "Authorization": "Bearer " + (token or key), "Content-Type": "application/json"}
    h.update(headers or {})
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url + path, data=data, method=method, headers=h)
    try:
        with urllib.request.urlopen(request, timeout=timeout) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()
    except Exception:
        return None, b""


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.statuses = {}
        self.acknowledged = set()
        self.attempted = set()
        self.retries = 0
        self.auth_during_outage = {}
        self.odd = []  # answers that no outage explains, for the report

    def note(self, kind, status):
        key = f"{kind} {status}"
        with self.lock:
            self.statuses[key] = self.statuses.get(key, 0) + 1


def client(backend, account, requests, figures, phase):
    token, user_id, email = account["access_token"], account["user"]["id"], account["user"]["email"]
    rng = random.Random(user_id)
    mine = []
    for _ in range(requests):
        kind = rng.random()
        if kind < 0.5:
            row_id = f"{user_id}_{uuid.uuid4()}"
            with figures.lock:
                figures.attempted.add(row_id)
            for attempt in range(40):
                status, body = call(backend.url, "POST", "/rest/v1/chart_drawings", backend.anon, token,
                                 {"id": row_id, "user_id": user_id, "market_epic": "FAULT", "drawings": []},
                                 {"Prefer": "resolution=ignore-duplicates,return=minimal"})
                figures.note("write", status)
                if status is not None and 400 <= status < 500:
                    with figures.lock:
                        figures.odd.append(body[:200].decode(errors="replace"))
                if status == 201:
                    with figures.lock:
                        figures.acknowledged.add(row_id)
                    mine.append(row_id)
                    break
                with figures.lock:
                    figures.retries += 1
                time.sleep(0.05 * min(attempt + 1, 10))
        elif kind < 0.8:
            status, _ = call(backend.url, "GET", "/rest/v1/chart_drawings?select=id&limit=20", backend.anon, token)
            figures.note("read", status)
        elif kind < 0.9 and mine:
            status, _ = call(backend.url, "PATCH", "/rest/v1/chart_drawings?id=eq." + rng.choice(mine), backend.anon,
                             token, {"resolution": "1h"})
            figures.note("update", status)
        else:
            status, _ = call(backend.url, "POST", "/auth/v1/token?grant_type=password", backend.anon, None,
                             {"email": email, "password": "fault password"})
            figures.note("sign-in", status)
            if phase[0] == "postgres down":
                with figures.lock:
                    figures.auth_during_outage[str(status)] = figures.auth_during_outage.get(str(status), 0) + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default="")
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--requests", type=int, default=200)
    args = parser.parse_args()
    signal.signal(signal.SIGALRM, lambda *_: sys.exit("the run took longer than its bound"))
    signal.alarm(DEADLINE_SECONDS)

    folder = tempfile.mkdtemp(prefix="zedevid-fault-")
    backend = Backend(folder, free_port(), args.server)
    started = time.monotonic()
    try:
        backend.start()
        accounts = []
        for i in range(args.clients):
            status, body = call(backend.url, "POST", "/auth/v1/signup", backend.anon, None,
                                {"email": f"fault-{i}-{uuid.uuid4().hex[:8]}@example.test", "password": "fault password"})
            if status != 200:
                sys.exit(f"sign-up failed: {status} {body[:200]}")
            accounts.append(json.loads(body))
        figures = Figures()
        phase = ["running"]
        per_phase = args.requests // 2
        strikes = {}
        for name, strike in (("server", backend.kill_server), ("postgres", backend.kill_postgres)):
            threads = [threading.Thread(target=client, args=(backend, a, per_phase, figures, phase)) for a in accounts]
            for t in threads:
                t.start()
            time.sleep(1.0)
            began = time.monotonic()
            strike()
            phase[0] = name + " down"
            time.sleep(1.0)
            backend.start()
            phase[0] = "running"
            strikes[name] = round(time.monotonic() - began, 2)
            for t in threads:
                t.join()
        # Every acknowledged write, once.
        counts = {}
        ids = sorted(figures.acknowledged)
        for i in range(0, len(ids), 100):
            chunk = ids[i:i + 100]
            status, body = call(backend.url, "GET", "/rest/v1/chart_drawings?select=id&id=in.(" + ",".join(chunk) + ")",
                                backend.service)
            if status != 200:
                sys.exit(f"cannot read the rows back: {status}")
            for row in json.loads(body):
                counts[row["id"]] = counts.get(row["id"], 0) + 1
        missing = [i for i in ids if counts.get(i, 0) == 0]
        doubled = [i for i in ids if counts.get(i, 0) > 1]
        status, body = call(backend.url, "GET", "/rest/v1/chart_drawings?select=id&market_epic=eq.FAULT", backend.service)
        stray = [r["id"] for r in json.loads(body) if r["id"] not in figures.attempted] if status == 200 else []
        report = {
            "clients": args.clients,
            "requests_per_client": per_phase * 2,
            "seconds": round(time.monotonic() - started, 1),
            "outage_seconds": strikes,
            "writes_attempted": len(figures.attempted),
            "writes_acknowledged": len(ids),
            "retries": figures.retries,
            "answers": dict(sorted(figures.statuses.items())),
            "sign_ins_while_postgres_down": figures.auth_during_outage,
            "acknowledged_missing": len(missing),
            "acknowledged_twice": len(doubled),
            "rows_never_written": len(stray),
            "refusals_of_writes": figures.odd[:5],
        }
        print(json.dumps(report, indent=2))
        return 1 if missing or doubled or stray else 0
    finally:
        subprocess.run([SCRIPT, "reset", "--dir", folder], capture_output=True)


if __name__ == "__main__":
    sys.exit(main())
