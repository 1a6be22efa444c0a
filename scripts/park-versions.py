#!/usr/bin/env python3
"""Lists the earlier versions of a park file that ride exactly as the current one, so replays saved
in them stay playable (the park file's "earlierVersions").

  python3 scripts/park-versions.py data/parks/01-plaza.json [more park files]

For every version of the file in the git history (newest first) it prints the commit, the SHA-256
of that version's bytes and either "rides the same" or the keys that differ in what the skater
rides: the elements (obstacles, colliders, the spawn point), the gaps, the letters, the goals, the
park's name and the materials' grip. Only the looks and the sound may differ in a version that
rides the same: the sky, the sun, the camera, the air ("ambience") and the materials' colour,
shine, texture and rolling sound. Then it prints the "earlierVersions" list to paste into the file
(the current file's own hash and the versions it already lists are left out of the check, not the
list). Nothing is written."""

import hashlib
import json
import subprocess
import sys

# Keys that change only what the park looks or sounds like.
LOOKS_AND_SOUND = {"sky", "sun", "camera", "ambience", "earlierVersions"}
MATERIAL_LOOKS_AND_SOUND = {"color", "smoothness", "texture", "surface"}


def what_is_ridden(park):
    """The part of a park file that decides how the skater moves."""
    ridden = {key: value for key, value in park.items() if key not in LOOKS_AND_SOUND}
    materials = ridden.pop("materials", {})
    ridden["materials"] = {name: {k: v for k, v in m.items() if k not in MATERIAL_LOOKS_AND_SOUND}
                           for name, m in materials.items()}
    return ridden


def differing_keys(a, b):
    keys = sorted(set(a) | set(b))
    return [k for k in keys if a.get(k) != b.get(k)]


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True).stdout


def main(paths):
    if not paths:
        print(__doc__)
        return 2
    for path in paths:
        with open(path, "rb") as f:
            current_bytes = f.read()
        current = json.loads(current_bytes)
        current_ridden = what_is_ridden(current)
        current_hash = hashlib.sha256(current_bytes).hexdigest()
        print(f"{path}: now {current_hash}")
        same = []
        seen = {current_hash}
        for commit in git("log", "--format=%H", "--", path).decode().split():
            try:
                old_bytes = git("show", f"{commit}:{path}")
            except subprocess.CalledProcessError:
                continue  # the file had another name then
            old_hash = hashlib.sha256(old_bytes).hexdigest()
            if old_hash in seen:
                continue
            seen.add(old_hash)
            try:
                old = json.loads(old_bytes)
            except json.JSONDecodeError as e:
                print(f"  {commit[:7]} {old_hash}  not valid JSON ({e})")
                continue
            differs = differing_keys(what_is_ridden(old), current_ridden)
            if differs:
                print(f"  {commit[:7]} {old_hash}  rides differently: {', '.join(differs)}")
            else:
                print(f"  {commit[:7]} {old_hash}  rides the same")
                same.append(old_hash)
        print('  "earlierVersions": ' + json.dumps(same))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
