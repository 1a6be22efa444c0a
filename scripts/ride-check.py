#!/usr/bin/env python3
"""Random runs through every shipped park, measured from the headless simulation's trace.

For each park, RUNS runs of MINUTES simulated minutes (60 fps) under random stick and button
input with fixed seeds (park * 1000 + run), the same kind of input the soak uses. Per run it
reports:
  outside   frames with the skater outside the park's fence or walls (or fallen off the world)
  inside    seconds with the skater's wheels more than 5 cm inside a park solid (in a grind
            or slide: his deck)
  still     the longest time (s) he stayed within 10 cm of one place while off a clean stance
            (a clean stance: on the ground, not grinding, on a surface within 5 degrees of level)
  bails     the run's bails (the summary's count)
The geometry comes from the park files themselves, so the figures do not depend on the
game's own colliders.
  scripts/ride-check.py [--bin build/plankrunner] [--runs 5] [--minutes 10] [--jobs 4]
"""
import argparse
import concurrent.futures
import json
import math
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FPS = 60
DECK_OVER_WHEELS = 0.08


def random_input(seed, frames):
    rng = random.Random(seed)
    lines, left = [], frames
    while left > 0:
        n = min(left, rng.randint(5, 60))
        left -= n
        axis = lambda: round(rng.uniform(-1, 1), 2) if rng.random() < 0.6 else 0
        lines.append(json.dumps({"frames": n, "lx": axis(), "ly": axis(), "rx": axis(), "ry": axis(),
                                 "push": rng.random() < 0.4, "left": rng.random() < 0.15,
                                 "right": rng.random() < 0.15}))
    return "\n".join(lines) + "\n"


class Solid:
    """One park element as a height over its footprint (every shipped solid stands on its base)."""

    def __init__(self, e):
        self.e = e
        self.kind = e["kind"]
        self.pos = e.get("position", [0, 0, 0])
        yaw = math.radians(e.get("yaw", 0))
        self.c, self.s = math.cos(yaw), math.sin(yaw)

    def local(self, x, z):
        dx, dz = x - self.pos[0], z - self.pos[2]
        return dx * self.c - dz * self.s, dx * self.s + dz * self.c

    def height(self, x, z):
        """Top of the solid above (x, z), or None outside its footprint."""
        e, (lx, lz), base = self.e, self.local(x, z), self.pos[1]
        k = self.kind
        if k in ("box", "ledge"):
            sx, sy, sz = e["size"]
            return base + sy if abs(lx) <= sx / 2 and abs(lz) <= sz / 2 else None
        if k == "ramp":
            sx, sy, sz = e["size"]
            if abs(lx) > sx / 2 or abs(lz) > sz / 2:
                return None
            return base + sy * (lz / sz + 0.5)
        if k == "hubba":
            sx, sy, sz = e["size"]
            if abs(lx) > sx / 2 or abs(lz) > sz / 2:
                return None
            return base + sy + e.get("rise", 0) * (lz / sz + 0.5)
        if k == "stairs":
            w, n, sh, sd = e["width"], e["steps"], e["stepHeight"], e["stepDepth"]
            if abs(lx) > w / 2 or lz < 0 or lz > n * sd:
                return None
            return base + sh * min(n, int(lz / sd) + 1)
        if k == "quarterpipe":
            w, r, h, deck = e["width"], e["radius"], min(e["height"], e["radius"]), e.get("deck", 0.5)
            lip = r * math.sin(math.acos(1 - h / r))
            if abs(lx) > w / 2 or lz < 0 or lz > lip + deck:
                return None
            return base + (r - math.sqrt(max(0.0, r * r - lz * lz)) if lz < lip else h)
        if k == "pyramid":
            sx, sy, sz = e["size"]
            run = e.get("run", 2)
            sides = e.get("sides", ["front", "back", "left", "right"])
            def factor(d, half, low_side, high_side):
                out = abs(d) - half
                if out <= 0:
                    return 1.0
                r = run if (high_side if d > 0 else low_side) in sides else 0
                return None if r == 0 or out > r else 1 - out / r
            fx = factor(lx, sx / 2, "left", "right")
            fz = factor(lz, sz / 2, "back", "front")
            return None if fx is None or fz is None else base + sy * min(fx, fz)
        if k == "bowl":
            hw, hl = e["size"][0] / 2, e["size"][1] / 2
            r, h, deck = e["radius"], min(e["height"], e["radius"]), e.get("deck", 1)
            reach = r * math.sin(math.acos(1 - h / r))
            opened = e.get("open")
            if (opened == "back" and lz < -hl) or (opened == "front" and lz > hl) or \
               (opened == "left" and lx < -hw) or (opened == "right" and lx > hw):
                return None
            d = math.hypot(max(0.0, abs(lx) - hw), max(0.0, abs(lz) - hl))
            if d <= 0 or d > reach + deck:
                return None
            return base + (r - math.sqrt(max(0.0, r * r - d * d)) if d < reach else h)
        if k == "fence":
            hx, hz, t, hgt = e["size"][0] / 2, e["size"][1] / 2, e.get("thickness", 0.3), e.get("height", 1.2)
            ax, az = abs(lx), abs(lz)
            inside_walls = (hx <= ax <= hx + t and az <= hz + t) or (hz <= az <= hz + t and ax <= hx + t)
            return base + hgt if inside_walls else None
        return None


class Park:
    def __init__(self, path):
        data = json.load(open(path))
        self.name = data.get("name", os.path.basename(path))
        els = data["elements"]
        self.solids = [Solid(e) for e in els if e["kind"] in
                       ("box", "ledge", "ramp", "hubba", "stairs", "quarterpipe", "pyramid", "bowl", "fence")]
        self.ground = max([e.get("position", [0, 0, 0])[1] for e in els if e["kind"] == "ground"] or [0])
        # The park's inside: within the fence, else within the walls, else on the ground.
        fences = [e for e in els if e["kind"] == "fence"]
        walls = [e for e in els if e["kind"] == "box" and e.get("name", "").startswith("Wall")]
        if fences:
            f = fences[0]
            self.limit = (f["size"][0] / 2, f["size"][1] / 2, f.get("position", [0, 0, 0]))
        elif walls:
            xs = [abs(w["position"][0]) - w["size"][0] / 2 for w in walls if abs(w["position"][0]) > 1]
            zs = [abs(w["position"][2]) - w["size"][2] / 2 for w in walls if abs(w["position"][2]) > 1]
            self.limit = (min(xs), min(zs), [0, 0, 0])
        else:
            g = [e for e in els if e["kind"] == "ground"][0]
            self.limit = (g["size"][0] / 2, g["size"][1] / 2, g.get("position", [0, 0, 0]))

    def outside(self, p):
        hx, hz, c = self.limit
        return abs(p[0] - c[0]) > hx + 0.3 or abs(p[2] - c[2]) > hz + 0.3 or p[1] < self.ground - 1

    def top(self, x, z, below=None):
        """The highest surface above (x, z) (solids and ground), or at most `below` when given."""
        best = self.ground
        for s in self.solids:
            h = s.height(x, z)
            if h is not None and h > best and (below is None or h <= below):
                best = h
        return best

    def depth_inside(self, p):
        """How far (m) the point lies inside a solid the short way out, 0 when it is not."""
        x, y, z = p
        deepest = 0.0
        for s in self.solids:
            h = s.height(x, z)
            if h is None or h <= y:
                continue
            # Straight up, against the slope of the surface above ...
            step = 0.02
            hx = [s.height(x + d, z) for d in (-step, step)]
            hz = [s.height(x, z + d) for d in (-step, step)]
            gx = (hx[1] - hx[0]) / (2 * step) if None not in hx else 0
            gz = (hz[1] - hz[0]) / (2 * step) if None not in hz else 0
            depth = (h - y) / math.sqrt(1 + gx * gx + gz * gz)
            # ... or sideways to where the solid ends below that height.
            for k in range(16):
                a = k * math.pi / 8
                d = 0.01
                while d < depth:
                    hh = s.height(x + d * math.cos(a), z + d * math.sin(a))
                    if hh is None or hh <= y:
                        depth = d
                        break
                    d += 0.01
            deepest = max(deepest, depth)
        return deepest

    def slope(self, p):
        x, y, z = p
        step = 0.05
        h = lambda a, b: self.top(a, b, below=y + 0.3)
        gx = (h(x + step, z) - h(x - step, z)) / (2 * step)
        gz = (h(x, z + step) - h(x, z - step)) / (2 * step)
        return math.degrees(math.atan(math.hypot(gx, gz)))


def measure(park, trace_path, summary):
    outside = inside = 0
    still_best, anchor, since = 0.0, None, 0.0
    for line in open(trace_path):
        f = json.loads(line)
        p, t = f.get("pos"), f["time"]
        if p is None:
            continue
        if park.outside(p):
            outside += 1
        # The trace's position is the board's underside (the wheels). In a slide the deck lies on
        # the ledge or coping and the wheels hang beside it, 8 cm lower: in a grind the deck is
        # what must stay out of the solid.
        allowed = 0.05 + (DECK_OVER_WHEELS if f["grinding"] else 0)
        if park.depth_inside(p) > allowed:
            inside += 1
        clean = f["grounded"] and not f["grinding"] and park.slope(p) <= 5 and not park.outside(p)
        if clean:
            anchor = None
            continue
        if anchor is None or math.dist(anchor, p) > 0.1:
            anchor, since = p, t
        still_best = max(still_best, t - since)
    return {"outside": outside, "inside": inside / FPS, "still": still_best, "bails": summary.get("bails")}


def run_one(binary, park_index, park_path, run, minutes):
    seed = park_index * 1000 + run
    frames = int(minutes * 60 * FPS)
    with tempfile.TemporaryDirectory(prefix="ride-check-") as work:
        inp, trace = os.path.join(work, "input.jsonl"), os.path.join(work, "trace.jsonl")
        open(inp, "w").write(random_input(seed, frames))
        out = subprocess.run([binary, "sim", "--scene", str(park_index), "--frames", str(frames), "--input", inp,
                              "--trace", trace, "--seed", str(seed), "--data-dir", os.path.join(work, "data")],
                             capture_output=True, text=True)
        if out.returncode != 0:
            raise RuntimeError(f"park {park_index} run {run}: sim failed: {out.stderr.strip()}")
        summary = json.loads(out.stdout.strip().splitlines()[-1])
        return measure(Park(park_path), trace, summary)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "plankrunner"))
    ap.add_argument("--parks", default=os.path.join(ROOT, "data", "parks"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    parks = sorted(f for f in os.listdir(args.parks) if f.endswith(".json"))
    jobs = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for i, name in enumerate(parks, start=1):
            for run in range(1, args.runs + 1):
                jobs[(i, run)] = pool.submit(run_one, args.bin, i, os.path.join(args.parks, name), run, args.minutes)
        print(f"| park | run (seed) | frames outside | s inside solids | longest still off a clean stance (s) | bails |")
        print("|---|---|---|---|---|---|")
        for (i, run), job in sorted(jobs.items()):
            r = job.result()
            print(f"| {parks[i - 1]} | {run} ({i * 1000 + run}) | {r['outside']} | {r['inside']:.2f} | "
                  f"{r['still']:.1f} | {r['bails']} |", flush=True)


if __name__ == "__main__":
    sys.exit(main())
