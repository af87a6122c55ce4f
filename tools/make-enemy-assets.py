#!/usr/bin/env python3
"""Writes the enemy art (assets/art/enemies/<kind>/*.svg), the twelve enemy templates
(assets/prefabs/enemies/<kind>.json) with their shields, and the enemy animation controller
(assets/anim/enemy.json). The outputs are committed; run this again after changing it:

    python3 tools/make-enemy-assets.py

Every figure faces right (towards the hero) and stands about 2.4 scene units tall at 64 px per
unit. Parts are drawn with bold outlines and flat colours so that each kind reads at phone size.
"""
import json
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ART = os.path.join(ROOT, "assets", "art", "enemies")
PREFABS = os.path.join(ROOT, "assets", "prefabs", "enemies")
ANIM = os.path.join(ROOT, "assets", "anim")
PPU = 64.0
INK = "#1e1a1a"

# ----------------------------------------------------------------------------------- svg helpers


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def st(fill, sw=2.5, extra=""):
    # An extra stroke colour replaces the outline colour.
    stroke = "" if 'stroke="' in extra else f'stroke="{INK}" '
    return f'fill="{fill}" {stroke}stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round" {extra}'


def circle(cx, cy, r, fill, sw=2.5, extra=""):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {st(fill, sw, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, sw=2.5, extra=""):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" {st(fill, sw, extra)}/>'


def rect(x, y, w, h, fill, rx=0, sw=2.5, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" {st(fill, sw, extra)}/>'


def path(d, fill, sw=2.5, extra=""):
    return f'<path d="{d}" {st(fill, sw, extra)}/>'


def line(x1, y1, x2, y2, color=INK, sw=2.5):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{color}" stroke-width="{sw}" stroke-linecap="round"/>'


def eye(cx, cy, r=3.2, white="#ffffff", pupil=INK):
    return circle(cx, cy, r, white, 1.6) + f'<circle cx="{cx + r * 0.35}" cy="{cy}" r="{r * 0.5}" fill="{pupil}"/>'


# ------------------------------------------------------------------------------------ the kinds
# Each kind: palette and style per part, three variants of hat/head/body/weapon, two of hands,
# feet and shields.

KINDS = {
    "human": dict(skin=["#f1c27d", "#e0ac69", "#c68642"], cloth=["#3d7dca", "#c0392b", "#4e9a3a"],
                  trim="#7a4a1e", hats="peasant", head="human", body="tunic", weapons=["club", "pitchfork", "dagger"],
                  hand="skin", foot=["#6b4423", "#4a3020"], legs=["#5a4632", "#3b3b5a"], shields="plank"),
    "human2": dict(skin=["#f1c27d", "#d9a066", "#b97a45"], cloth=["#8e8e8e", "#9aa3ad", "#7d858c"],
                   trim="#b03a2e", hats="kettle", head="human", body="mail", weapons=["sword", "spear", "axe"],
                   hand="glove", foot=["#4a3020", "#3a2a1a"], legs=["#4d4d4d", "#5a4632"], shields="round"),
    "human3": dict(skin=["#f1c27d", "#e0ac69", "#c68642"], cloth=["#c9ced6", "#b8c0c8", "#d4d8de"],
                   trim=["#1f5fa8", "#a8321f", "#2f7a35"], hats="greathelm", head="human", body="plate",
                   weapons=["longsword", "halberd", "mace"], hand="gauntlet", foot=["#8b949c", "#767f87"],
                   legs=["#9aa3ad", "#8b949c"], shields="kite"),
    "lizard": dict(skin=["#5fb548", "#4c9f3a", "#78c257"], cloth=["#8a5a2b", "#6e4a26", "#a0522d"],
                   trim="#e8d36a", hats="crest", head="lizard", body="harness", weapons=["spear", "bonesword", "club"],
                   hand="claw", foot=["#4c9f3a", "#3f8a31"], legs=["#4c9f3a", "#3f8a31"], shields="hide"),
    "zombie": dict(skin=["#9bb48a", "#8aa67a", "#a9b98f"], cloth=["#6c5b7b", "#5b6f5b", "#7b6a4f"],
                   trim="#3b2f2f", hats="rags", head="zombie", body="torn", weapons=["bone", "plank", "cleaver"],
                   hand="rot", foot=["#4f4a3f", "#5b5347"], legs=["#4f4a3f", "#3e4a3e"], shields="door"),
    "skelet": dict(skin=["#f4f1e6", "#ece6d2", "#faf8f0"], cloth=["#f4f1e6", "#ece6d2", "#faf8f0"],
                   trim="#8a7f66", hats="rusty", head="skull", body="ribs", weapons=["rustysword", "bow", "axe"],
                   hand="bone", foot=["#f4f1e6", "#ece6d2"], legs=["#f4f1e6", "#ece6d2"], shields="rustyround"),
    "demon": dict(skin=["#d33a2c", "#c0392b", "#e04e39"], cloth=["#2b2b2b", "#3a1f1f", "#472020"],
                  trim="#f2b233", hats="horns", head="demon", body="muscle", weapons=["trident", "flamesword", "whip"],
                  hand="claw", foot=["#2b1a1a", "#3a1f1f"], legs=["#8e2a20", "#7a241b"], shields="spiked"),
    "epic_demon": dict(skin=["#8e1b1b", "#a11f2a", "#7a1620"], cloth=["#1b1b1b", "#2b1111", "#331a33"],
                       trim="#ff9f1c", hats="bighorns", head="demon", body="bigmuscle",
                       weapons=["greataxe", "flamesword", "trident"], hand="claw",
                       foot=["#1b1b1b", "#2b1111"], legs=["#5e1212", "#4a0f0f"], shields="spiked"),
    "elder": dict(skin=["#e8c39e", "#d9b08c", "#c9a07a"], cloth=["#5b3f8c", "#2f5d8c", "#6b2f4f"],
                  trim="#e8d36a", hats="wizard", head="elder", body="robe", weapons=["staff", "orbstaff", "crook"],
                  hand="skin", foot=["#3a2a4a", "#2a2a3a"], legs=["#3a2a4a", "#2a2a3a"], shields="tome"),
    "ghost": dict(skin=["#dff3ff", "#e8f7ff", "#d0ecfa"], cloth=["#dff3ff", "#e8f7ff", "#d0ecfa"],
                  trim="#7fb8d8", hats="wisp", head="ghost", body="sheet", weapons=["lantern", "chain", "candle"],
                  hand="ghost", foot=["#dff3ff", "#d0ecfa"], legs=["#dff3ff", "#d0ecfa"], shields="tombstone"),
    "death": dict(skin=["#f4f1e6", "#ece6d2", "#e0dccb"], cloth=["#1c1c24", "#24202c", "#15151c"],
                  trim="#6e6e7e", hats="hood", head="skull", body="blackrobe", weapons=["scythe", "bigscythe", "sickle"],
                  hand="bone", foot=["#1c1c24", "#24202c"], legs=["#1c1c24", "#15151c"], shields="coffin"),
    "lord": dict(skin=["#3b3f4a", "#2f3440", "#454a57"], cloth=["#2f3440", "#3b3f4a", "#262a33"],
                 trim=["#d4af37", "#c0392b", "#8e44ad"], hats="crown", head="lordhelm", body="lordplate",
                 weapons=["greatsword", "lordmace", "greataxe"], hand="gauntletdark",
                 foot=["#2f3440", "#262a33"], legs=["#2f3440", "#262a33"], shields="tower"),
}

# Index in the level table, root scale, template values (see assets/prefabs/enemies/README.md).
TEMPLATES = [
    # kind, scale, hp, speed, gold, lord
    ("human", 1.0, 30, 3.2, 5, False),
    ("human2", 1.0, 45, 3.3, 6, False),
    ("human3", 1.05, 60, 3.4, 8, False),
    ("lizard", 1.0, 75, 4.0, 9, False),
    ("zombie", 1.0, 130, 2.25, 11, False),
    ("skelet", 1.0, 110, 3.8, 12, False),
    ("demon", 1.05, 170, 4.0, 15, False),
    ("epic_demon", 1.3, 240, 3.4, 22, False),
    ("elder", 1.0, 210, 3.6, 18, False),
    ("ghost", 1.0, 200, 4.7, 20, False),
    ("death", 1.1, 280, 4.3, 25, False),
    ("lord", 1.25, 1400, 2.0, 150, True),
]


def pick(v, i):
    return v[i % len(v)] if isinstance(v, list) else v


# ------------------------------------------------------------------------------------- the heads
HEAD_W, HEAD_H = 56, 56


def head_svg(style, skin, i, trim):
    w, h = HEAD_W, HEAD_H
    cx, cy = 27, 30
    b = []
    if style == "human":
        b.append(ellipse(cx, cy, 20, 22, skin))
        b.append(path(f"M{cx + 18} {cy - 2} q7 4 1 9", skin, 2.2))  # nose
        b.append(eye(cx + 9, cy - 5))
        if i == 0:
            b.append(path(f"M{cx + 4} {cy + 11} q6 3 11 -1", "none", 2.2))
            b.append(path(f"M{cx - 20} {cy - 8} q4 -18 22 -16 q-10 6 -16 18 z", "#6b4423", 2))
        elif i == 1:
            b.append(line(cx + 4, cy + 12, cx + 15, cy + 11))
            b.append(path(f"M{cx - 8} {cy + 8} q10 18 26 4 q-4 12 -14 12 q-10 0 -12 -16 z", "#4a3020", 2))
        else:
            b.append(path(f"M{cx + 4} {cy + 10} q6 -2 11 1", "none", 2.2))
            b.append(line(cx - 6, cy - 2, cx + 2, cy + 8, "#9a3b2b", 2))  # scar
    elif style == "lizard":
        b.append(path(f"M{cx - 18} {cy + 14} q-6 -26 14 -30 q18 -3 30 12 q4 6 0 12 q-12 6 -30 8 z", skin))
        b.append(eye(cx + 6, cy - 8, 3.6, "#f7e24a"))
        b.append(circle(cx + 25, cy - 3, 1.2, INK, 0))
        b.append(path(f"M{cx} {cy + 8} l24 -4", "none", 2))
        spikes = ["#e8d36a", "#d35400", "#8e44ad"][i]
        b.append(path(f"M{cx - 14} {cy - 12} l-6 -8 l10 2 l2 -10 l6 9 l6 -8 l2 10 z", spikes, 2))
        for k in range(3):
            b.append(circle(cx - 8 + k * 7, cy + 4 - (k % 2) * 5, 2, "#3f8a31", 1))
    elif style == "zombie":
        b.append(path(f"M{cx - 19} {cy - 4} q0 -22 20 -22 q20 0 20 22 q0 12 -4 18 q-16 8 -32 0 q-4 -6 -4 -18 z", skin))
        b.append(eye(cx + 8, cy - 6, 3.6, "#f5f0c8", "#7a1e1e"))
        b.append(path(f"M{cx - 2} {cy - 9} l6 2", "none", 2))
        if i == 0:
            b.append(line(cx - 12, cy - 14, cx - 4, cy - 2, "#5a2e2e", 2))
            for k in range(3):
                b.append(line(cx - 13 + k * 4, cy - 11 + k * 4, cx - 8 + k * 4, cy - 13 + k * 4, "#5a2e2e", 1.6))
        elif i == 1:
            b.append(circle(cx - 8, cy + 2, 4, "#6e8a5a", 1.6))
        else:
            b.append(path(f"M{cx - 16} {cy - 16} q10 -6 20 -2", "none", 3))
        b.append(path(f"M{cx + 2} {cy + 10} l4 3 l3 -3 l3 3 l3 -3 l3 2", "none", 2))
    elif style == "skull":
        b.append(path(f"M{cx - 18} {cy} q0 -22 19 -22 q19 0 19 22 q0 8 -6 12 l0 8 l-26 0 l0 -8 q-6 -4 -6 -12 z", skin))
        b.append(ellipse(cx + 8, cy - 2, 5, 6, INK, 0))
        b.append(ellipse(cx - 5, cy - 2, 4, 5.5, INK, 0))
        b.append(path(f"M{cx + 1} {cy + 8} l3 -5 l3 5 z", INK, 1))
        for k in range(4):
            b.append(line(cx - 6 + k * 5, cy + 14, cx - 6 + k * 5, cy + 19, INK, 1.6))
        if i == 1:
            b.append(path(f"M{cx - 10} {cy - 16} l6 8 l-2 6", "none", 1.6))
        elif i == 2:
            b.append(circle(cx + 8, cy - 2, 1.8, "#ff5a36", 0))
            b.append(circle(cx - 5, cy - 2, 1.6, "#ff5a36", 0))
    elif style == "demon":
        b.append(path(f"M{cx - 18} {cy - 6} q2 -18 20 -18 q18 0 20 18 l-4 16 q-6 10 -16 10 q-12 0 -18 -10 z", skin))
        b.append(path(f"M{cx + 2} {cy - 9} l14 -3 l-2 6 l-10 1 z", "#ffe14d", 1.8))
        b.append(circle(cx + 10, cy - 6, 1.6, INK, 0))
        mouth = [f"M{cx} {cy + 10} l16 -2 l-4 6 z", f"M{cx + 2} {cy + 8} q8 6 15 -1", f"M{cx} {cy + 9} l17 0"][i]
        b.append(path(mouth, "#fff" if i == 0 else "none", 2))
        b.append(path(f"M{cx + 6} {cy + 9} l2 4 l2 -4", "#fff", 1.2))
        b.append(path(f"M{cx - 18} {cy} l-6 -4 l4 8", skin, 2))  # pointed ear
    elif style == "elder":
        b.append(ellipse(cx, cy - 2, 19, 20, skin))
        b.append(path(f"M{cx + 17} {cy - 4} q8 5 1 10", skin, 2.2))
        b.append(path(f"M{cx + 4} {cy - 10} l10 -2", "none", 3))  # bushy brow
        b.append(eye(cx + 9, cy - 5, 2.6))
        beard = ["#f4f4f4", "#cfcfcf", "#e8e0c8"][i]
        length = [22, 16, 26][i]
        b.append(path(f"M{cx - 16} {cy + 2} q4 {length} 22 {length + 2} q12 -2 14 -{length - 2} q-8 6 -18 4 q-10 -2 -18 -6 z",
                      beard, 2))
        b.append(path(f"M{cx + 4} {cy + 8} q5 -3 10 0", "none", 2))
    elif style == "ghost":
        b.append(path(f"M{cx - 19} {cy + 6} q-2 -28 19 -28 q21 0 19 28 q-6 8 -19 8 q-13 0 -19 -8 z", skin, 2.5,
                      'fill-opacity="0.85"'))
        b.append(ellipse(cx + 8, cy - 3, 4.5, 6, "#1f2d3a", 0))
        b.append(ellipse(cx - 5, cy - 3, 4, 5.5, "#1f2d3a", 0))
        mouth = [ellipse(cx + 3, cy + 10, 4, 5, "#1f2d3a", 0), path(f"M{cx - 4} {cy + 10} q7 -5 14 0", "none", 2.4),
                 path(f"M{cx - 3} {cy + 8} l4 4 l4 -4 l4 4", "none", 2)][i]
        b.append(mouth)
    elif style == "lordhelm":
        b.append(path(f"M{cx - 19} {cy + 18} l0 -22 q0 -22 19 -22 q19 0 19 22 l0 22 z", skin))
        b.append(rect(cx - 2, cy - 6, 21, 6, INK, 2, 0))  # visor slit
        b.append(circle(cx + 10, cy - 3, 2, ["#ff3b30", "#39d0ff", "#b6ff3b"][i], 0))
        for k in range(3):
            b.append(line(cx + 6 + k * 5, cy + 5, cx + 6 + k * 5, cy + 14, INK, 1.8))
        b.append(path(f"M{cx - 19} {cy - 4} l-4 4 l4 8", skin, 2))
        b.append(path(f"M{cx - 10} {cy - 20} q10 -4 20 0", "none", 2, f'stroke="{trim}"'))
    return svg(w, h, "\n".join(b))


# -------------------------------------------------------------------------------------- the hats
HAT_W, HAT_H = 64, 44
HOOD_W, HOOD_H = 80, 84  # the cowl's canvas; the skull's centre sits at (42, 46) in it


def hat_svg(style, i, trim, cloth):
    w, h = HAT_W, HAT_H
    cx = 30
    b = []
    if style == "peasant":
        if i == 0:   # straw hat
            b.append(ellipse(cx, 34, 28, 6, "#e6c35c"))
            b.append(path(f"M{cx - 15} 34 q0 -20 15 -20 q15 0 15 20 z", "#e6c35c"))
            b.append(rect(cx - 15, 27, 30, 5, "#a0522d", 0, 1.6))
        elif i == 1:  # cloth cap
            b.append(path(f"M{cx - 19} 36 q-1 -22 19 -22 q18 0 20 18 l12 2 l-2 4 z", cloth))
        else:         # hood
            b.append(path(f"M{cx - 22} 42 q-4 -34 22 -36 q24 0 22 28 l-8 2 q0 -18 -14 -18 q-14 0 -16 24 z", "#6b4a2b"))
    elif style == "kettle":
        col = ["#9aa3ad", "#8b949c", "#b0b8c0"][i]
        b.append(ellipse(cx, 34, 28, 5, col))
        b.append(path(f"M{cx - 18} 34 q0 -24 18 -24 q18 0 18 24 z", col))
        if i == 1:
            b.append(line(cx, 10, cx, 34, INK, 2))
        if i == 2:
            b.append(path(f"M{cx - 4} 10 l4 -8 l4 8 z", trim, 1.6))
    elif style == "greathelm":
        plume = [trim[0], trim[1], trim[2]][i]
        b.append(path(f"M{cx - 4} 14 q-22 -14 -8 -12 q10 -2 16 10 z", plume, 2))
        b.append(path(f"M{cx - 20} 42 l0 -20 q0 -10 20 -10 q20 0 20 10 l0 20 z", "#c9ced6"))
        b.append(rect(cx, 26, 20, 4, INK, 1, 0))
    elif style == "crest":
        col = ["#e8d36a", "#d35400", "#8e44ad"][i]
        b.append(path(f"M{cx - 20} 42 l4 -18 l6 10 l4 -20 l6 16 l6 -22 l4 20 l6 -8 l2 22 z", col, 2))
    elif style == "rags":
        if i == 0:
            b.append(path(f"M{cx - 20} 40 q0 -26 20 -26 q20 0 20 26 l-6 -6 l-5 6 l-5 -7 l-5 7 l-5 -7 l-5 6 z", "#6c5b7b"))
        elif i == 1:  # bandage
            b.append(path(f"M{cx - 20} 36 q20 -14 40 0 l0 6 q-20 -12 -40 0 z", "#e8e2d0", 2))
            b.append(line(cx + 14, 34, cx + 22, 42, "#e8e2d0", 3))
        else:  # messy hair tuft
            b.append(path(f"M{cx - 18} 40 l2 -14 l6 6 l2 -12 l6 10 l4 -12 l4 12 l6 -8 l2 18 z", "#4a3f2f", 2))
    elif style == "rusty":
        col = ["#8a6a4a", "#9a5a3a", "#7a6a5a"][i]
        if i == 2:  # bandana
            b.append(path(f"M{cx - 20} 38 q20 -24 40 0 z", "#a8321f"))
            b.append(path(f"M{cx - 20} 36 l-10 8 l4 -10 z", "#a8321f", 2))
        else:
            b.append(path(f"M{cx - 20} 40 q0 -28 20 -28 q20 0 20 28 z", col))
            b.append(circle(cx - 8, 26, 2, "#5a3a2a", 1))
            if i == 1:
                b.append(path(f"M{cx - 2} 12 l2 -10 l2 10 z", col, 1.6))
    elif style in ("horns", "bighorns"):
        big = style == "bighorns"
        col = ["#f4e9d0", "#2b2b2b", "#e8d36a"][i]
        s = 1.35 if big else 1.0
        b.append(path(f"M{cx - 12} 40 q{-10 * s} {-14 * s} {-6 * s} {-34 * s} q{4 * s} {16 * s} {14 * s} {26 * s} z", col, 2.2))
        b.append(path(f"M{cx + 8} 40 q{12 * s} {-12 * s} {14 * s} {-36 * s} q{-14 * s} {14 * s} {-22 * s} {28 * s} z", col, 2.2))
    elif style == "wizard":
        col = cloth
        b.append(ellipse(cx, 38, 28, 5, col))
        tip = [f"l10 -34", f"l22 -28", f"l-4 -36"][i]
        b.append(path(f"M{cx - 16} 38 {tip} l20 34 z", col))
        b.append(path(f"M{cx - 2} 26 l2 -5 l2 5 l5 1 l-4 3 l1 5 l-4 -3 l-4 3 l1 -5 l-4 -3 z", trim, 1))
    elif style == "wisp":
        op = 'fill-opacity="0.7"'
        shapes = [f"M{cx - 14} 42 q-4 -18 10 -22 q-4 -12 8 -18 q-2 12 8 16 q10 8 2 24 z",
                  f"M{cx - 18} 42 q2 -22 18 -30 q16 8 18 30 z",
                  f"M{cx - 10} 42 q-6 -14 6 -26 q10 6 6 14 q10 -4 10 12 z"]
        b.append(path(shapes[i], "#bfe6ff", 2.2, op))
    elif style == "hood":
        # A cowl drawn behind the skull (see HOOD below): the skull sits in its opening.
        w, h = HOOD_W, HOOD_H
        col = ["#1c1c24", "#24202c", "#2c2030"][i]
        tip = ["q-30 -10 -22 -38", "q-20 -30 4 -40", "q-34 4 -30 -30"][i]
        b.append(path(f"M64 80 q14 -26 4 -50 q-10 -26 -30 -26 {tip} q-4 30 -12 50 q-4 16 2 26 z", col))
        b.append(ellipse(42, 46, 24, 26, "#0c0c10", 0))
    elif style == "crown":
        col = [trim[0], "#c0c0c0", "#d4af37"][i]
        b.append(path(f"M{cx - 20} 40 l0 -22 l8 10 l6 -16 l6 16 l6 -16 l6 16 l8 -10 l0 22 z", col))
        gem = ["#c0392b", "#2980b9", "#27ae60"][i]
        b.append(circle(cx, 32, 3.5, gem, 1.6))
    return svg(w, h, "\n".join(b))


# ------------------------------------------------------------------------------------ the bodies
BODY_W, BODY_H = 64, 80


def body_svg(style, cloth, trim, skin, i):
    w, h = BODY_W, BODY_H
    cx = 32
    b = []
    t = pick(trim, i)
    if style == "tunic":
        b.append(path(f"M{cx - 18} 6 q18 -6 36 0 l6 60 q-24 8 -48 0 z", cloth))
        b.append(rect(cx - 21, 38, 42, 6, t, 1, 2))
        b.append(rect(cx + 2, 37, 7, 8, "#e6c35c", 1, 1.6))
        if i == 1:
            b.append(path(f"M{cx - 8} 6 l8 12 l8 -12", "none", 2))
        if i == 2:
            b.append(path(f"M{cx - 16} 54 l32 0", "none", 2))
    elif style == "mail":
        b.append(path(f"M{cx - 19} 6 q19 -6 38 0 l4 58 q-23 8 -46 0 z", cloth))
        for row in range(5):
            for col in range(4):
                b.append(circle(cx - 12 + col * 8 + (row % 2) * 4, 14 + row * 9, 2.5, "none", 1.2))
        b.append(path(f"M{cx - 6} 6 l0 60 l12 0 l0 -60 z", pick(["#b03a2e", "#1f5fa8", "#2f7a35"], i), 2))
        b.append(rect(cx - 22, 40, 44, 5, "#5a3a1a", 1, 2))
    elif style == "plate":
        b.append(path(f"M{cx - 20} 6 q20 -8 40 0 l2 42 q-22 10 -44 0 z", cloth))
        b.append(path(f"M{cx - 14} 30 l28 0 l-2 40 l-24 0 z", t, 2.2))  # tabard
        b.append(path(f"M{cx - 5} 40 l10 0 m-5 -5 l0 14", "none", 2.4, 'stroke="#f4f1e6"'))
        b.append(path(f"M{cx - 12} 12 q12 6 24 0", "none", 1.8))
    elif style == "harness":
        b.append(path(f"M{cx - 18} 6 q18 -8 36 0 l4 58 q-22 10 -44 0 z", skin))
        for k in range(4):
            b.append(path(f"M{cx - 10 + k * 6} {50 - k * 3} q3 -4 6 0", "none", 1.4))
        b.append(path(f"M{cx - 18} 8 l36 40 l0 8 l-36 -40 z", cloth, 2))
        b.append(rect(cx - 22, 50, 44, 10, cloth, 2, 2))
        b.append(circle(cx, 28, 3, pick(["#e8d36a", "#d35400", "#f4f1e6"], i), 1.6))
    elif style == "torn":
        b.append(path(f"M{cx - 18} 6 q18 -6 36 0 l6 56 l-6 -4 l-5 8 l-5 -6 l-6 8 l-5 -8 l-6 6 l-5 -8 l-6 6 z", cloth))
        b.append(path(f"M{cx - 4} 20 q6 6 2 14 q8 -2 10 -10", skin, 2))  # skin through a rip
        b.append(line(cx - 12, 44, cx - 4, 50, "#3b2f2f", 1.8))
        if i == 2:
            b.append(path(f"M{cx - 18} 30 l36 0 l0 6 l-36 0 z", "#3b2f2f", 1.6))
    elif style == "ribs":
        b.append(rect(cx - 3, 4, 6, 60, skin, 2, 2))  # spine
        for k in range(4):
            y = 12 + k * 10
            b.append(path(f"M{cx - 2} {y} q-18 -2 -16 8 M{cx + 2} {y} q18 -2 16 8", "none", 4, f'stroke="{INK}"'))
            b.append(path(f"M{cx - 2} {y} q-18 -2 -16 8 M{cx + 2} {y} q18 -2 16 8", "none", 2, f'stroke="{skin}"'))
        b.append(path(f"M{cx - 14} 58 q14 -10 28 0 l-4 10 l-20 0 z", skin, 2))  # pelvis
        if i == 1:
            b.append(path(f"M{cx - 18} 52 l36 0 l-4 16 l-28 0 z", "#6b4a2b", 2))  # loincloth
        if i == 2:
            b.append(path(f"M{cx - 18} 4 l36 0 l0 6 l-36 0 z", "#8a6a4a", 2))  # rusty collar
    elif style in ("muscle", "bigmuscle"):
        b.append(path(f"M{cx - 20} 6 q20 -8 40 0 q6 20 0 40 q-20 8 -40 0 q-6 -20 0 -40 z", skin))
        b.append(path(f"M{cx - 12} 18 q6 6 12 0 q6 6 12 0", "none", 2))
        b.append(line(cx, 24, cx, 44, INK, 1.8))
        b.append(path(f"M{cx - 20} 46 l40 0 l2 22 l-44 0 z", cloth, 2.2))
        b.append(rect(cx - 21, 44, 42, 5, t, 1, 1.8))
        if style == "bigmuscle" or i == 2:
            b.append(path(f"M{cx - 20} 10 l-4 -6 l8 2 z M{cx + 20} 10 l4 -6 l-8 2 z", t, 1.6))
    elif style == "robe":
        b.append(path(f"M{cx - 16} 4 q16 -6 32 0 l10 72 q-26 6 -52 0 z", cloth))
        b.append(path(f"M{cx} 4 l0 72", "none", 2, f'stroke="{t}"'))
        b.append(rect(cx - 18, 34, 36, 5, t, 1, 1.8))
        if i == 1:
            b.append(path(f"M{cx - 10} 54 l4 -6 l4 6 l-4 6 z", t, 1.4))
    elif style == "sheet":
        b.append(path(f"M{cx - 18} 4 q18 -6 36 0 q8 30 4 62 l-8 -8 l-6 12 l-6 -10 l-6 10 l-6 -10 l-6 8 q-6 -34 -6 -64 z",
                      cloth, 2.5, 'fill-opacity="0.8"'))
        if i == 1:
            b.append(path(f"M{cx - 10} 30 q10 4 20 0", "none", 2, 'stroke="#7fb8d8"'))
        if i == 2:
            b.append(line(cx - 14, 20, cx + 14, 44, "#7a8a99", 2.2))  # chains
    elif style == "blackrobe":
        b.append(path(f"M{cx - 18} 2 q18 -6 36 0 l10 74 q-28 6 -56 0 z", cloth))
        b.append(path(f"M{cx - 8} 2 l8 20 l8 -20", "none", 2, f'stroke="{t}"'))
        for k in range(3 + i):
            b.append(line(cx - 22 + k * 12, 76, cx - 18 + k * 12, 60, "#34343f", 2))
    elif style == "lordplate":
        b.append(path(f"M{cx - 22} 6 q22 -8 44 0 l2 44 q-24 10 -48 0 z", cloth))
        b.append(path(f"M{cx - 26} 8 q-4 -6 8 -8 l4 12 z M{cx + 26} 8 q4 -6 -8 -8 l-4 12 z", "#454a57", 2))
        b.append(path(f"M{cx - 16} 44 l32 0 l4 28 l-40 0 z", pick(trim, i), 2.2))
        b.append(path(f"M{cx} 14 l8 8 l-8 10 l-8 -10 z", "#d4af37", 2))
        b.append(rect(cx - 22, 42, 44, 5, "#d4af37", 1, 1.8))
    return svg(w, h, "\n".join(b))


# ----------------------------------------------------------------------------------- the weapons
WEAPON_W, WEAPON_H = 40, 96  # held at (20, 66) px: the pivot is (0.5, 0.31) from the bottom


def weapon_svg(kind):
    w, h = WEAPON_W, WEAPON_H
    cx = 20
    wood, steel, dark = "#8a5a2b", "#c9ced6", "#6e6e7e"
    b = []
    shaft = lambda top=10, bottom=92, col=wood, wd=6: rect(cx - wd / 2, top, wd, bottom - top, col, 2, 2)
    if kind == "club":
        b.append(path(f"M{cx - 3} 92 l-2 -50 q-4 -30 5 -36 q9 6 5 36 l-2 50 z", wood))
        b.append(circle(cx - 3, 26, 2, "#5a3a1a", 0) + circle(cx + 3, 16, 2, "#5a3a1a", 0))
    elif kind == "pitchfork":
        b.append(shaft(22))
        b.append(path(f"M{cx - 12} 24 l24 0 M{cx - 12} 24 l0 -18 M{cx} 24 l0 -20 M{cx + 12} 24 l0 -18", "none", 3.5,
                      f'stroke="{dark}"'))
    elif kind == "dagger":
        b.append(path(f"M{cx - 4} 60 l4 -30 l4 30 z", steel))
        b.append(rect(cx - 10, 60, 20, 4, dark, 1, 2) + rect(cx - 3, 64, 6, 12, wood, 1, 2))
    elif kind in ("sword", "rustysword", "flamesword", "bonesword", "longsword", "greatsword"):
        top = {"longsword": 4, "greatsword": 2}.get(kind, 14)
        wd = {"greatsword": 12, "longsword": 8}.get(kind, 8)
        col = {"rustysword": "#a0724a", "flamesword": "#ff7a1c", "bonesword": "#f4f1e6"}.get(kind, steel)
        b.append(path(f"M{cx - wd / 2} 60 l0 -{60 - top - 6} l{wd / 2} -6 l{wd / 2} 6 l0 {60 - top - 6} z", col))
        if kind == "flamesword":
            b.append(path(f"M{cx} 54 q-4 -14 0 -30 q4 14 0 30", "#ffe14d", 1.4))
        if kind == "rustysword":
            b.append(circle(cx + 1, 40, 2, "#6b3a1a", 0) + circle(cx - 1, 28, 1.5, "#6b3a1a", 0))
        b.append(rect(cx - 12, 60, 24, 5, "#d4af37" if kind == "greatsword" else dark, 2, 2))
        b.append(rect(cx - 3, 65, 6, 16, "#4a3020", 1, 2) + circle(cx, 84, 4, dark, 2))
    elif kind in ("spear", "halberd", "trident"):
        b.append(shaft(20, 94))
        if kind == "spear":
            b.append(path(f"M{cx} 2 l7 18 l-14 0 z", steel))
        elif kind == "halberd":
            b.append(path(f"M{cx} 2 l4 18 l-8 0 z", steel))
            b.append(path(f"M{cx + 3} 20 q16 4 14 20 q-8 -6 -14 -6 z", steel))
        else:
            b.append(path(f"M{cx - 12} 22 l24 0 M{cx - 12} 22 l0 -14 M{cx} 22 l0 -20 M{cx + 12} 22 l0 -14", "none", 4,
                          f'stroke="{INK}"'))
            b.append(path(f"M{cx - 12} 22 l24 0 M{cx - 12} 22 l0 -14 M{cx} 22 l0 -20 M{cx + 12} 22 l0 -14", "none", 2,
                          f'stroke="#f2b233"'))
    elif kind in ("axe", "greataxe"):
        b.append(shaft(8))
        big = kind == "greataxe"
        b.append(path(f"M{cx + 2} 12 q{18 if big else 14} -4 {18 if big else 14} {22 if big else 16} q-{8 if big else 6} 4 -{18 if big else 14} 0 z",
                      steel))
        if big:
            b.append(path(f"M{cx - 2} 12 q-16 -4 -16 20 q8 4 16 0 z", steel))
    elif kind in ("mace", "lordmace"):
        b.append(shaft(24, 92, dark))
        col = "#d4af37" if kind == "lordmace" else dark
        b.append(circle(cx, 18, 11, col))
        for dx, dy in ((0, -14), (13, 0), (-13, 0), (9, -10), (-9, -10)):
            b.append(path(f"M{cx + dx * 0.8} {18 + dy * 0.8} l{dx * 0.3 + 2} {dy * 0.3} l-4 0 z", steel, 1.5))
    elif kind == "bone":
        b.append(path(f"M{cx - 3} 90 l0 -70 M{cx + 3} 90 l0 -70", "none", 2))
        b.append(rect(cx - 4, 20, 8, 70, "#f4f1e6", 3, 2))
        b.append(circle(cx - 5, 18, 6, "#f4f1e6") + circle(cx + 5, 18, 6, "#f4f1e6"))
    elif kind == "plank":
        b.append(rect(cx - 7, 10, 14, 80, "#9a6a3a", 2, 2.5))
        b.append(path(f"M{cx + 7} 20 l6 -2 M{cx + 7} 30 l6 -2", "none", 2, f'stroke="{dark}"'))
    elif kind == "cleaver":
        b.append(rect(cx - 3, 56, 6, 30, wood, 2, 2))
        b.append(path(f"M{cx - 4} 58 l0 -44 l16 0 l2 44 z", steel))
        b.append(circle(cx + 6, 20, 2, "#7a1e1e", 0))
    elif kind == "bow":
        b.append(path(f"M{cx - 4} 6 q22 40 0 84", "none", 5, f'stroke="{INK}"'))
        b.append(path(f"M{cx - 4} 6 q22 40 0 84", "none", 3, 'stroke="#f4f1e6"'))
        b.append(line(cx - 4, 6, cx - 4, 90, "#ddd", 1.2))
    elif kind == "whip":
        b.append(rect(cx - 3, 62, 6, 20, "#3a1f1f", 2, 2))
        b.append(path(f"M{cx} 62 q20 -20 -6 -36 q-12 -10 8 -24", "none", 3.5, 'stroke="#5a2e1e"'))
    elif kind in ("staff", "orbstaff", "crook"):
        b.append(shaft(14, 94, "#6b4a2b"))
        if kind == "orbstaff":
            b.append(circle(cx, 12, 9, "#5ee0ff") + circle(cx - 3, 9, 3, "#e8fbff", 0))
        elif kind == "crook":
            b.append(path(f"M{cx} 16 q0 -14 10 -12 q8 4 2 14", "none", 6, 'stroke="#1e1a1a"'))
            b.append(path(f"M{cx} 16 q0 -14 10 -12 q8 4 2 14", "none", 3.5, 'stroke="#6b4a2b"'))
        else:
            b.append(path(f"M{cx - 6} 14 l6 -12 l6 12 z", "#e8d36a", 2))
    elif kind == "lantern":
        b.append(line(cx, 4, cx, 24, "#555", 2.5))
        b.append(rect(cx - 9, 24, 18, 24, "#ffe27a", 3))
        b.append(rect(cx - 11, 20, 22, 5, "#555", 1, 2) + rect(cx - 11, 47, 22, 5, "#555", 1, 2))
    elif kind == "chain":
        for k in range(7):
            b.append(ellipse(cx + (k % 2) * 2, 10 + k * 11, 5, 7, "none", 3, 'stroke="#7a8a99"'))
    elif kind == "candle":
        b.append(rect(cx - 6, 30, 12, 36, "#f4f1e6", 2))
        b.append(path(f"M{cx} 28 q-6 -10 0 -20 q6 10 0 20", "#ffb830", 1.6))
        b.append(ellipse(cx, 68, 12, 4, "#c9a24a", 2))
    elif kind in ("scythe", "bigscythe", "sickle"):
        if kind == "sickle":
            b.append(rect(cx - 3, 58, 6, 26, wood, 2, 2))
            b.append(path(f"M{cx} 58 q-16 -20 4 -44 q-6 22 8 40 z", steel))
        else:
            big = kind == "bigscythe"
            b.append(shaft(4, 95, "#3a2a1a", 5))
            reach = 38 if big else 30
            b.append(path(f"M{cx} 6 q{-reach} -6 {-reach + 2} {24 if big else 20} q{reach * 0.4} -14 {reach - 2} -12 z",
                          "#d8dde4"))
    return svg(w, h, "\n".join(b))


# ------------------------------------------------------------------------------ hands, feet, shields
HAND_W, HAND_H = 20, 20
FOOT_W, FOOT_H = 26, 40


def hand_svg(style, skin, i):
    b = []
    if style == "skin":
        b.append(circle(10, 10, 7.5, skin))
    elif style in ("glove", "gauntlet", "gauntletdark"):
        col = {"glove": ["#6b4423", "#4a3020"], "gauntlet": ["#b8c0c8", "#9aa3ad"],
               "gauntletdark": ["#3b3f4a", "#2f3440"]}[style][i]
        b.append(rect(3, 3, 14, 14, col, 4))
    elif style == "claw":
        b.append(circle(10, 11, 7, skin))
        nail = ["#f4f1e6", "#2b2b2b"][i]
        b.append(path("M14 6 l5 -4 l-2 6 z M16 10 l4 -1 l-3 4 z", nail, 1.2))
    elif style == "rot":
        b.append(circle(10, 10, 7.5, skin))
        b.append(circle(7, 8, 2, ["#6e8a5a", "#7a5a5a"][i], 0))
    elif style == "bone":
        b.append(circle(10, 10, 5.5, skin))
        b.append(path("M13 6 l5 -3 M15 10 l5 0 M13 14 l5 3", "none", 2.4))
    elif style == "ghost":
        b.append(circle(10, 10, 7.5, skin, 2, 'fill-opacity="0.8"'))
    return svg(HAND_W, HAND_H, "\n".join(b))


def foot_svg(kind_foot, leg, i, ghost=False):
    """A leg with its boot; the sprite's pivot is at the hip (top centre)."""
    b = []
    if ghost:
        b.append(path("M6 2 q8 10 2 20 q10 -4 12 -20 z", leg, 2, 'fill-opacity="0.6"'))
        return svg(FOOT_W, FOOT_H, "\n".join(b))
    b.append(rect(8, 1, 10, 26, leg, 3, 2.2))
    if i == 0:
        b.append(path("M5 26 l14 0 q6 0 6 6 l0 6 l-20 0 z", kind_foot, 2.2))
    else:
        b.append(path("M6 24 l12 0 l0 6 q6 0 7 8 l-19 0 z", kind_foot, 2.2))
    return svg(FOOT_W, FOOT_H, "\n".join(b))


SHIELD_W, SHIELD_H = 44, 60


def shield_svg(style, i, trim, cloth):
    b = []
    t = pick(trim, i)
    if style == "plank":
        col = ["#9a6a3a", "#8a5a2b"][i]
        b.append(rect(6, 6, 32, 48, col, 3))
        b.append(line(16, 8, 16, 52, INK, 1.6) + line(28, 8, 28, 52, INK, 1.6))
        b.append(line(6, 20, 38, 20, "#555", 3) + line(6, 42, 38, 42, "#555", 3))
    elif style in ("round", "rustyround", "hide", "spiked"):
        col = {"round": ["#b03a2e", "#1f5fa8"], "rustyround": ["#8a6a4a", "#7a5a3a"],
               "hide": ["#a0724a", "#c9a06a"], "spiked": ["#2b2b2b", "#3a1f1f"]}[style][i]
        b.append(circle(22, 30, 19, col))
        b.append(circle(22, 30, 6, "#c9ced6" if style != "hide" else "#6b4423", 2))
        if style == "spiked":
            for dx, dy in ((0, -19), (19, 0), (0, 19), (-19, 0)):
                b.append(path(f"M{22 + dx} {30 + dy} l{dy * 0.2 + dx * 0.3} {dx * 0.2 + dy * 0.3} l{-dy * 0.4} {-dx * 0.4} z",
                              "#f2b233", 1.6))
        if style == "round":
            b.append(path("M22 11 l0 38 M3 30 l38 0", "none", 2, 'stroke="#e8d36a"'))
    elif style in ("kite", "tower"):
        col = t if style == "kite" else ["#3b3f4a", "#2f3440"][i]
        if style == "tower":
            b.append(rect(4, 4, 36, 52, col, 4))
            b.append(path("M22 12 l8 10 l-8 14 l-8 -14 z", "#d4af37", 2))
        else:
            b.append(path("M4 6 l36 0 q2 30 -18 50 q-20 -20 -18 -50 z", col))
            b.append(path("M22 12 l0 30 M12 22 l20 0", "none", 3, 'stroke="#f4f1e6"'))
    elif style == "door":
        b.append(rect(6, 4, 32, 52, ["#7b6a4f", "#6a5a42"][i], 2))
        b.append(line(6, 18, 38, 30, "#4a3f2f", 3) + circle(32, 34, 2.5, "#c9a24a", 1))
    elif style == "tome":
        b.append(rect(6, 10, 32, 40, ["#6b2f4f", "#2f5d8c"][i], 3))
        b.append(rect(10, 14, 24, 32, "none", 2, 1.6, 'stroke="#e8d36a"'))
        b.append(path("M22 22 l4 8 l-4 8 l-4 -8 z", "#e8d36a", 1.4))
    elif style == "tombstone":
        b.append(path("M6 56 l0 -34 q16 -26 32 0 l0 34 z", ["#9aa3ad", "#8b949c"][i], 2.5, 'fill-opacity="0.85"'))
        b.append(path("M22 26 l0 18 M16 32 l12 0", "none", 2.4))
    elif style == "coffin":
        b.append(path("M14 2 l16 0 l10 14 l-6 42 l-24 0 l-6 -42 z", ["#3a2a1a", "#2a1f14"][i], 2.5))
        b.append(path("M22 14 l0 22 M15 21 l14 0", "none", 2.4, 'stroke="#c9a24a"'))
    return svg(SHIELD_W, SHIELD_H, "\n".join(b))


# ----------------------------------------------------------------------------------------- writing


def dump(obj):
    """JSON with two-space indents, short lists of numbers kept on one line."""
    import re
    text = json.dumps(obj, indent=2)
    return re.sub(r"\[\s*(-?[\d.]+(?:,\s*-?[\d.]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text) + "\n"


def write(path_, text):
    os.makedirs(os.path.dirname(path_), exist_ok=True)
    with open(path_, "w") as f:
        f.write(text)


def u(px):
    """Pixels to scene units."""
    return round(px / PPU, 4)


def sprite_renderer(sprite, order, pivot=None, color=None):
    c = {"type": "SpriteRenderer", "sprite": sprite, "order": order}
    if pivot:
        c["pivot"] = pivot
    if color:
        c["color"] = color
    return c


def hit(box, root_id="root"):
    size, center = box
    return [{"type": "BoxCollider", "size": [size[0], size[1], 1.0], "center": [center[0], center[1], 0]},
            {"type": "OffColliderEnemy", "mainEn": {"ref": root_id}}]


def make_kind(kind, scale, hp, speed, gold, lord, index):
    k = KINDS[kind]
    folder = os.path.join(ART, kind)
    name = lambda part, i: f"enemies/{kind}/{part}_{i + 1}"
    ghost = kind == "ghost"
    for i in range(3):
        write(os.path.join(folder, f"hat_{i + 1}.svg"), hat_svg(k["hats"], i, k["trim"], pick(k["cloth"], i)))
        write(os.path.join(folder, f"head_{i + 1}.svg"), head_svg(k["head"], pick(k["skin"], i), i, pick(k["trim"], i)))
        write(os.path.join(folder, f"body_{i + 1}.svg"),
              body_svg(k["body"], pick(k["cloth"], i), k["trim"], pick(k["skin"], i), i))
        write(os.path.join(folder, f"weapon_{i + 1}.svg"), weapon_svg(k["weapons"][i]))
    for i in range(2):
        write(os.path.join(folder, f"hand_{i + 1}.svg"), hand_svg(k["hand"], pick(k["skin"], i), i))
        write(os.path.join(folder, f"foot_{i + 1}.svg"), foot_svg(pick(k["foot"], i), pick(k["legs"], i), i, ghost))
        write(os.path.join(folder, f"shield_{i + 1}.svg"), shield_svg(k["shields"], i, k["trim"], pick(k["cloth"], i)))
        # A shield copy keeps its own world scale when it takes the weapon's place, so it is drawn
        # at the size of the figure that carries it.
        shield = {"object": {"name": f"Shield{i + 1}", "layer": 10, "scale": [scale, scale, scale],
                             "components": [sprite_renderer(name("shield", i), 9, [0.5, 0.4],
                                                            [1, 1, 1, 0.85] if ghost else None)]}}
        write(os.path.join(PREFABS, "shields", f"{kind}_{i + 1}.json"),
              dump(shield))

    tint = [1, 1, 1, 0.8] if ghost else None
    if k["hats"] == "hood":  # behind the head, around it
        hat_part = {"id": "hat", "name": "hat", "position": [u(40 - 42), u(46 - 42), 0],
                    "components": [sprite_renderer(name("hat", 0), 4, None, tint)]}
    else:  # on top of the head
        hat_part = {"id": "hat", "name": "hat", "position": [-0.02, 0.42, 0],
                    "components": [sprite_renderer(name("hat", 0), 6, None, tint)]}
    # Local positions in scene units; y up from the ground, the figure facing +x. The hit boxes
    # tile the figure without overlapping, so the zone an arrow hits never depends on which of two
    # contacts in one frame comes first: the face takes the front of the head, the throat
    # ("Target3") the top of the torso.
    head_y, body_y = 1.92, 1.08
    parts = [
        {"id": "foot2", "name": "foot2", "position": [-0.14, 0.62, 0],
         "components": [sprite_renderer(name("foot", 0), 1, [0.5, 1.0], tint)]},
        {"id": "hand2", "name": "hand2", "position": [-0.36, 1.12, 0],
         "components": [sprite_renderer(name("hand", 0), 2, None, tint)]},
        {"id": "body", "name": "body", "tag": "Enemy", "position": [0, body_y, 0],
         "components": [sprite_renderer(name("body", 0), 3, None, tint)] + hit(([0.8, 0.85], [0, -0.125])),
         "children": [
             {"name": "Target3", "tag": "Enemy", "position": [0.14, 0.46, 0],
              "components": hit(([0.38, 0.18], [0, -0.07]))}]},
        {"id": "foot1", "name": "foot1", "position": [0.14, 0.62, 0],
         "components": [sprite_renderer(name("foot", 0), 4, [0.5, 1.0], tint)]},
        {"id": "head", "name": "head", "tag": "Enemy", "position": [0.04, head_y, 0],
         "components": [sprite_renderer(name("head", 0), 5, None, tint)] + hit(([0.48, 0.72], [-0.12, 0])),
         "children": [
             hat_part,
             {"name": "face", "tag": "Enemy", "position": [0.22, -0.04, 0],
              "components": hit(([0.36, 0.56], [0.08, 0.02]))}]},
        {"id": "weapon", "name": "weapon", "position": [0.44, 1.1, 0], "rotation": [0, 0, -12],
         "components": [sprite_renderer(name("weapon", 0), 7, [0.5, 0.31])]},
        {"id": "hand1", "name": "hand1", "position": [0.44, 1.06, 0],
         "components": [sprite_renderer(name("hand", 0), 8, None, tint)]},
        {"name": "legs", "tag": "Enemy", "position": [0, 0.32, 0], "components": hit(([0.6, 0.52], [0, -0.05]))},
    ]

    def layered(o):
        o["layer"] = 10
        for c in o.get("children", []):
            layered(c)
        return o

    parts = [layered(p) for p in parts]
    refs = {p: {"ref": p} for p in ("hat", "head", "body", "weapon", "hand1", "hand2", "foot1", "foot2")}
    enemy_sprite = {"type": "EnemySprite", **refs,
                    "HatSprite": [name("hat", i) for i in range(3)],
                    "HeadSprite": [name("head", i) for i in range(3)],
                    "BodySprite": [name("body", i) for i in range(3)],
                    "WeaponSprite": [name("weapon", i) for i in range(3)],
                    "HandSprite": [name("hand", i) for i in range(2)],
                    "FootSprite": [name("foot", i) for i in range(2)],
                    "Shields": [{"prefab": f"enemies/shields/{kind}_{i + 1}"} for i in range(2)]}
    enemy = {"type": "Enemy", "hp": hp, "speed": speed, "timer": 0, "gold": gold,
             "gold_particle": {"prefab": "enemies/gold_effect"}, "lord": lord, "stopMove": False}
    prefab = {
        "// about": f"Enemy index {index}: {kind}. Values and their reasons: README.md in this folder. "
                    "Written by tools/make-enemy-assets.py.",
        "object": {
            "id": "root", "name": kind.upper() if kind != "epic_demon" else "EPIC_DEMON", "layer": 10,
            "scale": [scale, scale, scale],
            "components": [enemy, enemy_sprite],
            "children": [{"id": "character", "name": "Character", "layer": 10,
                          "components": [{"type": "Animator", "controller": "enemy"}],
                          "children": parts}],
        },
    }
    write(os.path.join(PREFABS, f"{kind}.json"), dump(prefab))


def make_controller():
    walk = 0.4
    q = walk / 4
    ctrl = {
        "// ": "Every enemy kind: walk cycle, a flinch on GetHit1, a fall on Death/DeathTr that stays down.",
        "parameters": {"Death": "bool", "DeathTr": "trigger", "GetHit1": "trigger"},
        "entry": "Walk",
        "states": {
            "Walk": {"loop": True, "length": walk, "tracks": [
                {"target": "foot1", "rotation": [[0, 32], [2 * q, -32], [walk, 32]]},
                {"target": "foot2", "rotation": [[0, -32], [2 * q, 32], [walk, -32]]},
                {"target": "body", "position": [[0, 0, 0], [q, 0, 0.05], [2 * q, 0, 0], [3 * q, 0, 0.05], [walk, 0, 0]]},
                {"target": "head", "position": [[0, 0, 0], [q, 0, 0.06], [2 * q, 0, 0], [3 * q, 0, 0.06], [walk, 0, 0]]},
                {"target": "hand1", "position": [[0, -0.08, 0], [2 * q, 0.08, 0.03], [walk, -0.08, 0]]},
                {"target": "weapon", "position": [[0, -0.08, 0], [2 * q, 0.08, 0.03], [walk, -0.08, 0]]},
                {"target": "weapon", "rotation": [[0, -6], [2 * q, 6], [walk, -6]]},
                {"target": "hand2", "position": [[0, 0.08, 0], [2 * q, -0.08, 0.03], [walk, 0.08, 0]]},
            ]},
            "Hit": {"loop": False, "length": 0.25, "tracks": [
                {"target": "body", "rotation": [[0, 0], [0.06, 10], [0.25, 0]]},
                {"target": "head", "rotation": [[0, 0], [0.06, 16], [0.25, 0]]},
                {"target": "head", "position": [[0, 0, 0], [0.06, -0.1, 0.02], [0.25, 0, 0]]},
                {"target": "weapon", "rotation": [[0, 0], [0.06, 20], [0.25, 0]]},
            ]},
            "Dead": {"loop": False, "length": 0.5, "tracks": [
                {"target": ".", "rotation": [[0, 0], [0.35, 84], [0.5, 80]]},
                {"target": ".", "position": [[0, 0, 0], [0.35, -0.5, 0.25], [0.5, -0.5, 0.2]]},
                {"target": "head", "rotation": [[0, 0], [0.5, 14]]},
            ]},
        },
        "transitions": [
            {"from": "*", "to": "Dead", "when": ["DeathTr"]},
            {"from": "*", "to": "Hit", "when": ["GetHit1", "!Death"]},
            {"from": "Hit", "to": "Walk", "atEnd": True},
        ],
    }
    write(os.path.join(ANIM, "enemy.json"), dump(ctrl))


def main():
    for index, (kind, scale, hp, speed, gold, lord) in enumerate(TEMPLATES):
        make_kind(kind, scale, hp, speed, gold, lord, index)
    make_controller()


if __name__ == "__main__":
    main()
