#!/usr/bin/env python3
"""Rides every obstacle of every shipped park through the headless simulation and prints a
Markdown table: rideable or not, with the figure that says so.

  python3 scripts/obstacle-table.py [--binary build/plankrunner] [--parks data/parks]

Each obstacle is ridden in its own park with the spawn point moved in front of it, as a player
would line up: transitions straight at them at two speeds (the peak height against v^2/2g, the
height the speed at the foot can reach), the pyramid also across a hip, rails and ledges with
an ollie onto them from straight behind at a spread of pop timings (how many grind, and the
speed kept through the grind), boxes with an ollie onto them, stairs rolled off at the top.
Every run also counts bails and the largest yaw the rider took with no turn input."""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

G = 9.81
DT = 1 / 60
SKIP = {"ground", "terrain", "fence", "spawn"}
OLLIE = 0.93  # metres an ollie lifts the board on the flat
# Lines that the default approach would start inside another obstacle or outside the fence.
FROM_LAST_POINT = {"Kinked Rail", "Slow Rail"}  # their first point faces the upper plaza
APPROACH = {"Hip": 6, "Planter West": 6}          # metres of run-up instead of 10


def rot(yaw_deg, x, z):
    a = math.radians(yaw_deg)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


def run(binary, park, spawn, yaw, script, frames):
    park = json.loads(json.dumps(park))
    for e in park["elements"]:
        if e["kind"] == "spawn":
            e["position"], e["yaw"] = spawn, yaw
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "park.json"), "w") as f:
            json.dump(park, f)
        with open(os.path.join(d, "input.jsonl"), "w") as f:
            f.write("".join(json.dumps(line) + "\n" for line in script))
        out = subprocess.run([binary, "sim", "--scene", "1", "--park", os.path.join(d, "park.json"), "--frames",
                              str(frames), "--trace", "-", "--input", os.path.join(d, "input.jsonl"), "--data-dir",
                              os.path.join(d, "data")], capture_output=True, text=True, check=True).stdout
    lines = [json.loads(l) for l in out.strip().split("\n")]
    return lines[:-1], lines[-1]


def yaw_taken(frames):
    """The largest heading change from the start, degrees (no run turns), read where the board
    rolls on level ground (on a steep wall the heading angle says little)."""
    y0 = frames[0]["yaw"]
    level = [f for f, g in zip(frames[1:], frames[2:]) if f["grounded"] and g["grounded"] and abs(g["pos"][1] - f["pos"][1]) < 0.002]
    return max([abs((f["yaw"] - y0 + 180) % 360 - 180) for f in level] + [0])


def level_speed(tr, i):
    """Horizontal speed at frame i, from the positions 6 frames either side. The physics steps
    at 50 Hz and the frames at 60, so one frame in six shows no step: 12 frames always hold the
    same 10 steps, where a window of two frames reads half or double the speed."""
    lo, hi = max(i - 6, 0), min(i + 6, len(tr) - 1)
    a, b = tr[lo]["pos"], tr[hi]["pos"]
    return math.hypot(b[0] - a[0], b[2] - a[2]) / (DT * (hi - lo))


def push_script(push, coast=0, pop=0):
    s = [{"frames": push, "push": True}]
    if coast:
        s.append({"frames": coast})
    if pop:
        s.append({"frames": pop, "ry": -1})
    return s


def ride_at(binary, park, e, start, yaw, foot, height, pushes=(100, 165), frames=480):
    """Straight at a transition from `start` heading `yaw`; `foot` is a point of the transition's
    foot line, (x, z); the speed is read as the rider crosses it."""
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    cells = []
    ok = True
    for push in pushes:
        tr, summary = run(binary, park, start, yaw, push_script(push), frames)
        along = [(f["pos"][0] - foot[0]) * fx + (f["pos"][2] - foot[1]) * fz for f in tr]
        i = next((k for k, a in enumerate(along) if a >= 0), None)
        if i is None:
            cells.append("never reached")
            ok = False
            continue
        v = tr[i]["speed"]
        base = tr[i]["pos"][1]
        peak = max(f["pos"][1] for f in tr[i:]) - base
        reach = v * v / (2 * G)
        grinds = summary["grinds"]
        spin = yaw_taken(tr)
        ratio = peak / min(reach, height) if min(reach, height) > 0 else 0
        good = ratio >= 0.8 and summary["bails"] == 0 and grinds == 0 and spin < 30
        ok = ok and good
        cells.append(f"{v:.1f} m/s: peak {peak:.2f} m of v²/2g {reach:.2f} m ({height:.2f} m high)"
                     f"{', grinds ' + str(grinds) if grinds else ''}{', bails ' + str(summary['bails']) if summary['bails'] else ''}"
                     f"{', yaw %d°' % spin if spin >= 10 else ''}")
    return ok, "; ".join(cells)


def ollie_onto(binary, park, e, start, yaw, target, push=90, coasts=range(0, 80, 4), frames=420):
    """An ollie at a spread of timings from `start` heading `yaw`; a run counts when the rider's
    grounded height reaches `target` (metres) with no bail."""
    landed = bails = 0
    spin = 0
    for coast in coasts:
        tr, summary = run(binary, park, start, yaw, push_script(push, coast, 8), frames)
        spin = max(spin, yaw_taken(tr))
        bails += summary["bails"] > 0
        if summary["bails"] == 0 and any(f["grounded"] and abs(f["pos"][1] - target) < 0.08 for f in tr[push + coast:]):
            landed += 1
    n = len(coasts)
    return landed > 0, f"{landed} of {n} timings land on top, {bails} bail{', yaw up to %d°' % spin if spin >= 10 else ''}"


def grind(binary, park, start, yaw, push=90, coasts=range(0, 90, 3), frames=480):
    grinds = bails = 0
    kept = []
    spin = 0
    for coast in coasts:
        tr, summary = run(binary, park, start, yaw, push_script(push, coast, 8), frames)
        bails += summary["bails"] > 0
        on = [k for k, f in enumerate(tr) if f["grinding"]]
        if not on or summary["bails"]:
            continue
        grinds += 1
        last = on[-1]
        before = level_speed(tr, push + coast - 7)  # its window ends as the pop starts
        landing = next((k for k in range(last + 1, len(tr)) if tr[k]["grounded"]), None)
        if landing is not None and landing + 16 < len(tr):
            kept.append(level_speed(tr, landing + 10) / before)
    n = len(coasts)
    text = f"{grinds} of {n} timings grind, {bails} bail"
    if kept:
        kept.sort()
        text += f", speed kept {kept[0] * 100:.0f}–{kept[-1] * 100:.0f} % (median {kept[len(kept) // 2] * 100:.0f} %)"
    return grinds > 0, text


def measure(binary, park, e):
    k = e["kind"]
    pos = e.get("position", [0, 0, 0])
    yaw = e.get("yaw", 0)
    runup = APPROACH.get(e.get("name"), 10)

    def world(x, z):
        dx, dz = rot(yaw, x, z)
        return pos[0] + dx, pos[2] + dz

    if k == "quarterpipe":
        sx, sz = world(0, -12)
        return ride_at(binary, park, e, [sx, 0.05, sz], yaw, world(0, 0), e["height"])
    if k == "bowl":
        # In through its open side, across the floor and up the far wall.
        sx, sz = world(0, -(e["size"][1] / 2 + 12))
        fx, fz = world(0, e["size"][1] / 2)
        return ride_at(binary, park, e, [sx, 0.05, sz], yaw, (fx, fz), e["height"])
    if k == "ramp":
        sx, sz = world(0, -e["size"][2] / 2 - runup)
        return ride_at(binary, park, e, [sx, 0.05, sz], yaw, world(0, -e["size"][2] / 2), e["size"][1])
    if k == "pyramid":
        run_len = e.get("run", 2)
        half = e["size"][2] / 2
        sx, sz = world(0, -half - run_len - runup)
        ok1, bank = ride_at(binary, park, e, [sx, 0.05, sz], yaw, world(0, -half - run_len), e["size"][1])
        # Across the front-right hip at its middle, heading 45 degrees between the two banks.
        mid = half + run_len / 2
        hx, hz = world(mid - 8 / math.sqrt(2), -mid - 8 / math.sqrt(2))
        tr, summary = run(binary, park, [hx, 0.05, hz], yaw + 45, push_script(110), 420)
        spin = yaw_taken(tr)
        ok2 = spin < 30 and summary["bails"] == 0
        return ok1 and ok2, f"bank: {bank}; across the hip at {max(f['speed'] for f in tr):.1f} m/s: yaw {spin:.0f}°" + (
            f", bails {summary['bails']}" if summary["bails"] else "")
    if k in ("rail", "ledge", "hubba"):
        if k == "rail":
            pts = e["points"]
            floors = e.get("floors", [0] * len(pts))
            if e.get("name") in FROM_LAST_POINT:
                pts, floors = pts[::-1], floors[::-1]
            a, b = pts[0], pts[1]
            floor = floors[0]
        else:
            half = e["size"][2] / 2
            ends = [world(0, -half), world(0, half)]
            if k == "hubba":  # ridden down from its high end
                ends.reverse()
            a, b = [ends[0][0], 0, ends[0][1]], [ends[1][0], 0, ends[1][1]]
            floor = 0.9 if k == "hubba" else 0  # the hubba's high end meets the upper plaza
        dx, dz = b[0] - a[0], b[2] - a[2]
        n = math.hypot(dx, dz)
        dx, dz = dx / n, dz / n
        back = 4.4 if floor > 0 else 9
        start = [a[0] - dx * back, floor + 0.05, a[2] - dz * back]
        heading = math.degrees(math.atan2(dx, dz))
        return grind(binary, park, start, heading, push=60 if floor > 0 else 90)
    if k == "box":
        if e["size"][1] > 1.1:
            return None, "a wall: not ridden"
        sx, sz = world(0, -e["size"][2] / 2 - min(runup, 9))
        if e["size"][1] > OLLIE - 0.05:
            ok, text = ollie_onto(binary, park, e, [sx, 0.05, sz], yaw, pos[1] + e["size"][1])
            return None, f"a deck higher than an ollie, reached by its ramp or stairs ({text})"
        return ollie_onto(binary, park, e, [sx, 0.05, sz], yaw, pos[1] + e["size"][1])
    if k == "stairs":
        top = e["steps"] * e["stepHeight"]
        sx, sz = world(e["width"] / 4, e["steps"] * e["stepDepth"] + 3)  # beside a handrail down the middle
        tr, summary = run(binary, park, [sx, top + 0.05, sz], yaw + 180, push_script(60), 300)
        down = any(f["grounded"] and f["pos"][1] < 0.05 for f in tr)
        ok = down and summary["bails"] == 0
        return ok, f"rolled off the top at {max(f['speed'] for f in tr[:80]):.1f} m/s: {'lands below' if down else 'never down'}" + (
            f", bails {summary['bails']}" if summary["bails"] else "")
    return None, "not measured"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(here, "..", "build", "plankrunner"))
    p.add_argument("--parks", default=os.path.join(here, "..", "data", "parks"))
    args = p.parse_args()
    print("| park | obstacle | kind | rideable | figure |")
    print("|---|---|---|---|---|")
    for name in sorted(os.listdir(args.parks)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(args.parks, name)) as f:
            park = json.load(f)
        for i, e in enumerate(park["elements"]):
            if e["kind"] in SKIP:
                continue
            ok, figure = measure(args.binary, park, e)
            verdict = "—" if ok is None else "yes" if ok else "**no**"
            print(f"| {park['name']} | {e.get('name', e['kind'] + ' ' + str(i))} | {e['kind']} | {verdict} | {figure} |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
