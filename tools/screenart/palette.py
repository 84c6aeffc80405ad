"""The colours every picture of the app is drawn in: the robot's (taken from tools/robotart/pieces.py, so the two
cannot drift apart) and the garden's (the hand-drawn pieces under assets/art/pieces/garden/ use exactly these).

Outlines are NAVY at 4 units (OUTLINE) or 2.5 units (THIN), with round joins and caps. Fills are flat, with one
highlight (WHITE at low opacity) and one shade per shape.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "robotart"))

from pieces import NAVY, TEAL, SHADE, LIGHT, YELLOW, ORANGE, CORAL, LILAC, WHITE, THIN  # noqa: E402,F401
from pieces import OUT as OUTLINE  # noqa: E402,F401

# The garden's own colours.
TEAL_SHADE = SHADE        # the robot's shade of teal, also the garden's water and shadows
CREAM = "#FFF6C8"         # paper, clouds' warm side, panel faces
CREAM_SHADE = "#F2D77E"
CORAL_SHADE = "#E55454"
ORANGE_SHADE = "#E8832E"
PEACH = "#FFE3B8"
LEAF = "#7BC74D"          # grass and leaves
LEAF_SHADE = "#5FA83A"
LILAC_SHADE = "#9882C6"
SKY = "#CDEFFF"
SKY_LIGHT = "#E4F5FF"
NIGHT = "#1B2A4A"
BARK = "#B9804E"
STONE = "#D9D3E8"         # grey with the garden's lilac cast (rats, metal)
PINK = "#FF9F9F"


def outline(width):
    """A navy outline of another width than OUTLINE's and THIN's (the icons' thicker lines, say)."""
    return f'stroke="{NAVY}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'


# The shades that go with each face colour (for buttons and panels).
SHADE_OF = {TEAL: TEAL_SHADE, YELLOW: CREAM_SHADE, ORANGE: ORANGE_SHADE, CORAL: CORAL_SHADE, LILAC: LILAC_SHADE,
            CREAM: CREAM_SHADE, LEAF: LEAF_SHADE, LIGHT: SKY, SKY: TEAL, WHITE: STONE}
