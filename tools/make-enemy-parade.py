#!/usr/bin/env python3
"""Writes assets/scenes/EnemyParade.json: every enemy kind walking in three rows while volley
arrows, all released in the first frame, rain onto them on a timed schedule. The enemies flinch,
show their numbers in the zone colours, die, pay (the gold shows top left) and sink.

    python3 tools/make-enemy-parade.py
    ./build/release/arrowstand-runner --scene EnemyParade --memory-store --frames 150 \
        --screenshot parade.png --width 1280 --height 720

Volley arrows launch themselves at 20 units per second along their own right direction, so an
arrow dropped from the right height above an enemy's future position meets it at a chosen time.
The schedule is worked out here frame by frame at 60 frames per second, with the 0.3 s stun of
every hit taken into account.
"""
import json
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DT = 1.0 / 60
G = 9.81
SPEED = 20.0      # a volley arrow's launch speed (impulse 20, mass 1)
TIP = 0.6         # the arrow's collider reaches this far ahead of its origin
STUN = 0.3
DAMAGE = {"face": 100, "head": 61, "legs": 31}

KINDS = ["human", "human2", "human3", "lizard", "zombie", "skelet",
         "demon", "epic_demon", "elder", "ghost", "death", "lord"]
# Per kind: (time in seconds, zone). "face" and "head" come straight down, "legs" flat from the right.
SCHEDULE = {
    "human": [(0.15, "legs")],
    "human2": [(1.0, "head")],
    "human3": [(0.15, "legs"), (2.0, "face")],
    "lizard": [(0.8, "head"), (2.6, "face")],
    "zombie": [(0.15, "legs"), (1.2, "head"), (2.4, "head")],
    "skelet": [(1.0, "face"), (3.0, "head")],
    "demon": [(0.7, "head"), (1.6, "face"), (3.4, "head")],
    "epic_demon": [(1.0, "face"), (2.0, "face"), (3.8, "face")],
    "elder": [(1.1, "head"), (2.2, "face"), (3.6, "head")],
    "ghost": [(0.9, "face"), (2.8, "face")],
    "death": [(0.8, "head"), (1.8, "face"), (4.0, "face"), (4.6, "head")],
    "lord": [(0.5 + 0.5 * k, "face" if k % 2 else "head") for k in range(10)],
}


def template(kind):
    with open(os.path.join(ROOT, "assets", "prefabs", "enemies", kind + ".json")) as f:
        obj = json.load(f)["object"]
    enemy = obj["components"][0]
    return obj["scale"][0], enemy["speed"], enemy["hp"]


# Zone geometry of the templates (units, before the root's scale): the x to aim at and the top
# (for drops) or the front and height (for flat shots).
FACE_X, FACE_TOP = 0.34, 1.88 + 0.28
HEAD_X, HEAD_TOP = -0.08, 1.92 + 0.36
LEGS_FRONT, LEGS_Y = 0.30, 0.27


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def walk(x0, speed, hits, until):
    """Root x at every frame, with each hit stunning from the frame it lands in. The stun is
    counted down in 32-bit floats as the game does: whether it is below 0 after 18 frames of
    1/60 s decides a frame of walking."""
    xs, x, stanned, frame = [x0], x0, 0.0, 0
    dt = f32(DT)
    hit_frames = {round(t / DT) for t in hits}
    while frame * DT < until:
        frame += 1
        if frame in hit_frames:
            stanned = f32(STUN)
        stanned = f32(stanned - dt)
        if stanned < 0:
            x += speed * DT
        xs.append(x)
    return xs


def arrow(name, pos, angle, z):
    return {"name": name, "layer": 11, "position": [round(pos[0], 4), round(pos[1], 4), z],
            "rotation": [0, 0, angle],
            "components": [{"type": "RigidBody", "mass": 1, "useGravity": False},
                           {"type": "BoxCollider", "size": [0.9, 0.12, 0.4], "center": [0.15, 0, 0]},
                           {"type": "Arrow", "ArrowPad": True}],
            "children": [{"name": "ArrowSprite", "layer": 11,
                          "components": [{"type": "SpriteRenderer", "sprite": "projectiles/arrow", "order": 20}]}]}


def main():
    objects = [
        {"name": "Main Camera", "position": [0, 8.5, -22],
         "components": [{"type": "Camera", "fieldOfView": 60, "background": [0.55, 0.78, 0.95, 1]}]},
        {"instance": "battle/game_system"},
        {"name": "arrow_hit", "components": [{"type": "AudioSource", "clip": "arrow_hit"}]},
        {"name": "enemy_death", "components": [{"type": "AudioSource", "clip": "enemy_death"}]},
        {"instance": "battle/dmg_text", "name": "DmgText", "position": [0, -500, 0]},
        {"name": "t_gold", "position": [-20, 19, 0],
         "components": [{"type": "Text", "text": "0", "color": [1, 0.85, 0.2, 1], "size": 2, "align": 0}]},
    ]
    # (ground y, z, kinds from left to right): back row first. Within a row the faster walk in
    # front, so no one catches up with the one ahead and the flat shots cross no neighbour.
    rows = [(14.0, 4.0, ["human", "human2", "human3", "lizard"]),
            (7.0, 2.0, ["zombie", "epic_demon", "skelet", "demon"]),
            (0.0, 0.0, ["lord", "elder", "death", "ghost"])]
    columns = [-15.0, -5.0, 5.0, 15.0]
    placed = [(kind, ground, z, columns[i]) for ground, z, kinds in rows for i, kind in enumerate(kinds)]
    assert sorted(k for k, *_ in placed) == sorted(KINDS)
    for kind, ground, z, col in placed:
        scale, speed, hp = template(kind)
        x0 = col - 10.0
        hits = SCHEDULE[kind]
        xs = walk(x0, speed, [t for t, _ in hits], 6.0)
        objects.append({"instance": "enemies/" + kind, "name": kind.upper(), "position": [round(x0, 4), ground, z]})
        left = hp
        for n, (t, zone) in enumerate(hits):
            if left <= 0:
                break
            left -= DAMAGE[zone]
            frame = round(t / DT)
            root_x = xs[frame]
            # The physics steps v += g dt, then p += v dt, from the first frame on; an arrow's tip
            # is put half a step inside its zone in the frame of the hit, so the contact lands in
            # exactly that frame.
            if zone == "legs":
                front = root_x + scale * LEGS_FRONT
                x = front - 0.5 * SPEED * DT + TIP + SPEED * DT * frame
                y = ground + scale * LEGS_Y + G * DT * DT * frame * (frame + 1) / 2
                objects.append(arrow(f"shot_{kind}_{n}_{zone}", (x, y), 180, z))
            else:
                ax, top = (FACE_X, FACE_TOP) if zone == "face" else (HEAD_X, HEAD_TOP)
                fall = sum((SPEED + G * k * DT) * DT for k in range(1, frame + 1))
                last = (SPEED + G * frame * DT) * DT
                y = ground + scale * top - 0.5 * last + TIP + fall
                objects.append(arrow(f"shot_{kind}_{n}_{zone}", (root_x + scale * ax, y), 270, z))
        objects.append({"name": "ground_" + kind, "position": [col, ground - 0.2, z + 0.5],
                        "components": [{"type": "SpriteRenderer", "sprite": "enemies/parade_ground",
                                        "size": [10, 0.4], "order": 0}]})
    scene = {"// about": "Every enemy kind walking under a timed rain of volley arrows: flinches, zone "
                         "numbers, deaths, gold and sinking. Written by tools/make-enemy-parade.py.",
             "objects": objects}
    with open(os.path.join(ROOT, "assets", "scenes", "EnemyParade.json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
