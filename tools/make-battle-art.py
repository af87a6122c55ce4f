#!/usr/bin/env python3
"""Writes the hero, HUD and field art of the battle (assets/art/hero, hud, field) as SVG."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art")
INK = "#1e1a1a"


def svg(path, w, h, body):
    full = os.path.join(ROOT, path + ".svg")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body.strip() + "\n</svg>\n")


S = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'

# ---- the hero: a green-hooded bowman facing +x ----
svg("hero/body", 72, 104, f"""
<path d="M22 60 l-4 38 h14 l4 -30 l4 30 h14 l-4 -38 z" fill="#5a4632" {S} stroke-width="2.5"/>
<path d="M16 98 h18 v4 h-20 z M40 98 h18 v4 h-18 z" fill="#3a2a1c" {S} stroke-width="2"/>
<path d="M18 8 q18 -8 36 0 l6 56 q-24 8 -48 0 z" fill="#3f8f3a" {S} stroke-width="2.5"/>
<rect x="14" y="48" width="44" height="7" rx="2" fill="#7a4a1e" {S} stroke-width="2"/>
<rect x="34" y="47" width="8" height="9" rx="1" fill="#e6c35c" {S} stroke-width="1.6"/>
<path d="M10 14 l10 40 l-6 2 z" fill="#8a5a2b" {S} stroke-width="2"/>
<path d="M12 12 l2 -8 l3 8 M16 12 l3 -9 l2 9" fill="#e8e0c8" {S} stroke-width="1.5"/>
""")
svg("hero/head", 60, 60, f"""
<path d="M8 40 q-4 -32 24 -34 q24 0 22 26 l-6 24 q-20 6 -40 -2 z" fill="#2f7a2b" {S} stroke-width="2.5"/>
<path d="M22 22 q18 -4 26 6 q2 14 -4 22 q-14 4 -22 -4 z" fill="#f1c9a0" {S} stroke-width="2"/>
<circle cx="40" cy="31" r="3" fill="{INK}"/>
<path d="M34 24 l10 -2" fill="none" {S} stroke-width="2"/>
<path d="M38 44 q4 2 8 -1" fill="none" {S} stroke-width="1.8"/>
""")
svg("hero/arm", 64, 18, f"""
<rect x="2" y="3" width="52" height="12" rx="6" fill="#3f8f3a" {S} stroke-width="2"/>
<circle cx="54" cy="9" r="7" fill="#f1c9a0" {S} stroke-width="2"/>
""")
svg("hero/hand", 20, 20, f"""<circle cx="10" cy="10" r="7" fill="#f1c9a0" {S} stroke-width="2"/>""")
svg("hero/ray", 256, 8, """
<path d="M4 4 h248" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="3" stroke-dasharray="10 12" stroke-linecap="round"/>
""")
svg("hero/marker", 16, 16, f"""<circle cx="8" cy="8" r="5" fill="#ffe066" {S} stroke-width="2"/>""")
svg("hero/reload_bg", 104, 16, f"""<rect x="2" y="2" width="100" height="12" rx="5" fill="#2a2a2a" fill-opacity="0.75" {S} stroke-width="2"/>""")
svg("hero/reload_fill", 96, 8, """<rect x="0" y="0" width="96" height="8" rx="3" fill="#ffcf3a"/>""")

# Ten bows of rising quality: plain wood, darker woods, banded, silver, gold, with more ornament.
BOWS = [
    ("#a8743c", "#6b4420", 0, None), ("#9a6630", "#5c3a1a", 1, None), ("#8a5428", "#4a2c12", 1, "#c0c0c0"),
    ("#7a3f1e", "#3e220e", 2, "#c0c0c0"), ("#5e3a2a", "#2b1a10", 2, "#d8d8e0"), ("#4a4a58", "#22222a", 2, "#e0e0f0"),
    ("#3a5a8a", "#1a2a44", 3, "#e6c35c"), ("#6a2a6a", "#301030", 3, "#f0d060"), ("#8a1a1a", "#400808", 4, "#ffd84a"),
    ("#d8a820", "#7a5a08", 4, "#fff2a0"),
]
for i, (wood, dark, bands, metal) in enumerate(BOWS, start=1):
    width = 8 + i * 0.5
    parts = [
        f'<path d="M10 6 q34 54 0 108" fill="none" stroke="{INK}" stroke-width="{width + 4}" stroke-linecap="round"/>',
        f'<path d="M10 6 q34 54 0 108" fill="none" stroke="{wood}" stroke-width="{width}" stroke-linecap="round"/>',
        f'<path d="M10 6 L10 114" fill="none" stroke="#f4f0e0" stroke-width="1.6"/>',
        f'<rect x="21" y="50" width="10" height="20" rx="3" fill="{dark}" {S} stroke-width="2"/>',
    ]
    for b in range(bands):
        y = 28 + b * 9
        parts.append(f'<path d="M{14 + b * 2} {y} l8 -3 M{14 + b * 2} {120 - y} l8 3" stroke="{metal or dark}" stroke-width="3" stroke-linecap="round"/>')
    if metal:
        parts.append(f'<circle cx="10" cy="6" r="4" fill="{metal}" {S} stroke-width="1.5"/>')
        parts.append(f'<circle cx="10" cy="114" r="4" fill="{metal}" {S} stroke-width="1.5"/>')
    if i >= 7:
        parts.append(f'<path d="M26 60 l5 -6 l5 6 l-5 6 z" fill="{metal}" {S} stroke-width="1.5"/>')
    svg(f"hero/bow_{i}", 44, 120, "\n".join(parts))

# ---- HUD: round buttons with bold icons ----
def button(name, fill, icon, w=96, h=96):
    svg(f"hud/{name}", w, h, f"""
<circle cx="{w/2}" cy="{h/2}" r="{min(w, h)/2 - 4}" fill="{fill}" {S} stroke-width="4"/>
<circle cx="{w/2}" cy="{h/2 - 4}" r="{min(w, h)/2 - 12}" fill="#ffffff" fill-opacity="0.18"/>
{icon}
""")


W = 'fill="#ffffff"'
button("b_pause", "#4a6fa5", f'<rect x="32" y="28" width="11" height="40" rx="3" {W} {S} stroke-width="2.5"/><rect x="53" y="28" width="11" height="40" rx="3" {W} {S} stroke-width="2.5"/>')
button("b_play", "#3f9b4a", f'<path d="M36 26 l32 22 l-32 22 z" {W} {S} stroke-width="3"/>')
button("b_menu", "#a5584a", f'<path d="M26 50 l22 -22 l22 22 M33 46 v22 h30 v-22" fill="#ffffff" {S} stroke-width="3.5"/>')
button("b_camera", "#6a5aa5", f'<circle cx="43" cy="43" r="14" fill="none" stroke="#ffffff" stroke-width="6"/><path d="M53 53 l14 14" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>')
button("b_ability", "#d0822a", f'<path d="M30 22 v34 M48 18 v40 M66 22 v34" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/><path d="M22 52 l8 12 l8 -12 M40 54 l8 12 l8 -12 M58 52 l8 12 l8 -12" {W} {S} stroke-width="2.5"/>')
button("b_revive", "#c0392b", f'<path d="M48 72 q-30 -18 -24 -36 q6 -14 24 -4 q18 -10 24 4 q6 18 -24 36 z" {W} {S} stroke-width="3"/><path d="M44 40 l12 8 l-12 8 z" fill="#c0392b"/>')
button("b_hunter", "#3f8f3a", f'<circle cx="48" cy="36" r="12" fill="#f1c9a0" {S} stroke-width="2.5"/><path d="M30 70 q18 -24 36 0 z" {W} {S} stroke-width="2.5"/><path d="M66 22 q12 22 0 44" fill="none" stroke="#7a4a1e" stroke-width="4"/>')
button("b_guard", "#7a6a4a", f'<path d="M30 74 v-36 h36 v36 z" fill="#c8b89a" {S} stroke-width="3"/><path d="M28 38 v-10 h8 v6 h8 v-6 h8 v6 h8 v-6 h8 v10 z" fill="#c8b89a" {S} stroke-width="3"/><rect x="42" y="52" width="12" height="22" fill="{INK}"/>')
button("b_cannon", "#555a66", f'<rect x="26" y="34" width="46" height="18" rx="8" fill="#2a2a30" {S} stroke-width="3" transform="rotate(-20 48 43)"/><circle cx="40" cy="62" r="11" fill="#8a5a2b" {S} stroke-width="3"/>')
svg("hud/coin", 40, 40, f'<circle cx="20" cy="20" r="16" fill="#ffcf3a" {S} stroke-width="3"/><path d="M20 10 v20" stroke="#c08a10" stroke-width="4" stroke-linecap="round"/>')
svg("hud/panel", 64, 64, '<rect x="0" y="0" width="64" height="64" fill="#10101a" fill-opacity="0.72"/>')
svg("hud/plate", 160, 48, f'<rect x="3" y="3" width="154" height="42" rx="14" fill="#1e1a1a" fill-opacity="0.55" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3"/>')
svg("hud/joy_base", 192, 192, '<circle cx="96" cy="96" r="88" fill="#ffffff" fill-opacity="0.16" stroke="#ffffff" stroke-opacity="0.55" stroke-width="6"/>')
svg("hud/joy_knob", 96, 96, f'<circle cx="48" cy="48" r="40" fill="#ffffff" fill-opacity="0.55" stroke="{INK}" stroke-opacity="0.6" stroke-width="4"/>')
# Over the hero's head, above his reload bar: which of the green archers is the player's.
svg("hud/hero_mark", 40, 30, f'<path d="M4 4 h32 l-16 22 z" fill="#ffd84a" {S} stroke-width="3"/>')
# The marker at the screen's left edge for enemies still out of sight: a dark plate, a red arrow
# pointing at them and room on the right for their count.
svg("hud/edge_marker", 96, 72, f'''<rect x="3" y="3" width="90" height="66" rx="16" fill="#1e1a1a" fill-opacity="0.7" stroke="#ffffff" stroke-opacity="0.75" stroke-width="3"/>
<path d="M10 36 l24 -22 v12 h8 v20 h-8 v12 z" fill="#e0392b" {S} stroke-width="3"/>''')

# ---- the field: ground and depth layers ----
svg("field/ground", 256, 96, f"""
<rect x="0" y="14" width="256" height="82" fill="#7a5230"/>
<rect x="0" y="0" width="256" height="18" fill="#5aa33f"/>
<path d="M0 18 q16 8 32 0 t32 0 t32 0 t32 0 t32 0 t32 0 t32 0 t32 0" fill="#4e9036"/>
<circle cx="40" cy="54" r="6" fill="#6a4526"/><circle cx="150" cy="70" r="8" fill="#6a4526"/><circle cx="220" cy="44" r="5" fill="#6a4526"/>
""")
svg("field/mountains", 512, 200, """
<path d="M0 200 l80 -150 l60 80 l90 -130 l90 120 l70 -70 l122 150 z" fill="#8aa0c0"/>
<path d="M230 0 l30 44 l-20 -6 l-14 12 l-18 -14 l-14 6 z" fill="#f4f6fa" transform="translate(0 0)"/>
""")
svg("field/hills", 512, 160, """
<path d="M0 160 q64 -150 160 -90 q70 -70 170 -10 q90 -60 182 20 v80 z" fill="#6fae58"/>
""")
svg("field/tree", 96, 160, f"""
<rect x="40" y="100" width="16" height="60" fill="#6a4526" {S} stroke-width="2"/>
<circle cx="48" cy="60" r="40" fill="#3f8a3a" {S} stroke-width="3"/>
<circle cx="30" cy="80" r="22" fill="#4a9a42"/><circle cx="64" cy="50" r="18" fill="#4a9a42"/>
""")
svg("field/cloud", 200, 80, """
<path d="M30 70 q-28 0 -22 -24 q8 -20 32 -12 q10 -30 44 -24 q26 4 30 28 q30 -10 40 14 q8 18 -16 18 z" fill="#ffffff" fill-opacity="0.9"/>
""")
svg("field/post", 40, 120, f"""
<rect x="14" y="10" width="12" height="110" fill="#7a4a1e" {S} stroke-width="2.5"/>
<path d="M4 14 h32 v18 h-32 z" fill="#c0392b" {S} stroke-width="2.5"/>
""")
