#!/usr/bin/env python3
"""Writes assets/prefabs/battle/ability_volley.json: the arrow rain, two staggered rows of
self-launching arrows above the battle camera's widest view, leaning a little towards the
enemies, and the rising caption. The rows start above the top of the view at every screen shape
the camera fits (the battle camera shows at least 116 degrees across, so a 4:3 screen sees 31
units above the camera at the widest zoom step) and are wide enough that the arrows come down
over the whole width (at least 41.6 units either side at the widest step), one every 0.75 units."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "battle",
                   "ability_volley.json")
SPACING = 1.5        # between two arrows of a row; the rows are staggered by half of it
LEFT, RIGHT = -39.0, 47.0  # start x of the first row; the lean carries an arrow about 4 units left
ROWS = [(32, 262), (35, 263)]  # height above the camera, angle (270 points straight down)


def main():
    lines = []
    for i, (height, angle) in enumerate(ROWS):
        x = LEFT + i * SPACING / 2
        while x <= RIGHT + 1e-6:
            lines.append(f'      {{"instance": "battle/ability_volley_arrow", "position": [{x:g}, {height}, 0], '
                         f'"rotation": [0, 0, {angle}]}},')
            x += SPACING
    about = ("The arrow rain: two staggered rows of self-launching arrows above the widest view, leaning a "
             "little towards the enemies, and a rising caption. Written by tools/make-volley.py.")
    text = "{\n" + f'  "// about": "{about}",\n' + '  "object": {\n    "name": "ArrowRain",\n    "children": [\n'
    text += "\n".join(lines) + "\n"
    text += ('      {"name": "Caption", "position": [0, 2, -0.5],\n'
             '       "components": [{"type": "Text", "text": "ARROW RAIN!", "color": [1, 0.9, 0.3, 1], "size": 1.6, '
             '"order": 70,\n'
             '                       "outline": [0.12, 0.05, 0, 1], "outlineWidth": 0.07},\n'
             '                      {"type": "ArrowPadAbilka"}, {"type": "ScreenSized", "lineShare": 0.06}]}\n')
    text += "    ]\n  }\n}\n"
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
