"""The HUD: three big round picture buttons at the top right of the garden, and the game button's rosette.

    info_mc              a question in a speech bubble: the grown-ups' information menu
    interactionPanel_mc  a speech bubble with music notes: the robot's soundboard
    playGame_mc          a mallet over a rat popping out of the grass: the game; playGameNew_mc is its "new" rosette

Each face is 90 units across (the buttons stand 110 apart, which leaves 20 between them). The icons are drawn for a
face of radius 100 and scaled down with it, so their strokes are 7 here to come out at about 3.
"""
from palette import NAVY, WHITE, YELLOW, CORAL, LILAC, STONE, PINK, BARK, ORANGE, TEAL, outline

FACE_RADIUS = 45
ICON = outline(7)


def bubble(tail_left=True):
    """A round speech bubble with its tail at the bottom left (or right)."""
    d = ("M 0 -66 C 40 -66 68 -40 68 -8 C 68 26 40 48 0 48 C -8 48 -16 47 -24 45 L -58 66 L -44 34 "
         "C -60 22 -68 8 -68 -8 C -68 -40 -40 -66 0 -66 Z")
    t = "" if tail_left else ' transform="scale(-1 1)"'
    return f'    <path d="{d}" fill="{WHITE}" {ICON}{t}/>'


QUESTION = bubble() + f'''
    <path d="M -19 -26 C -19 -47 21 -47 21 -25 C 21 -10 2 -9 2 8" fill="none" stroke="{NAVY}" stroke-width="17" stroke-linecap="round" stroke-linejoin="round"/>
    <circle cx="2" cy="29" r="10" fill="{NAVY}"/>'''

NOTES = bubble(tail_left=False) + f'''
    <g fill="{CORAL}" {ICON}>
      <path d="M -16 22 L -16 -34 L 30 -44 L 30 12" fill="none" stroke-width="9"/>
      <path d="M -16 -34 L 30 -44 L 30 -28 L -16 -18 Z" fill="{NAVY}" stroke-width="5"/>
      <ellipse cx="-28" cy="24" rx="15" ry="11" transform="rotate(-18 -28 24)"/>
      <ellipse cx="18" cy="14" rx="15" ry="11" transform="rotate(-18 18 14)"/>
    </g>'''

MALLET_AND_RAT = f'''
    <g {ICON}>
      <circle cx="-6" cy="6" r="17" fill="{STONE}"/>
      <circle cx="56" cy="6" r="17" fill="{STONE}"/>
      <circle cx="-6" cy="6" r="8" fill="{PINK}" stroke="none"/>
      <circle cx="56" cy="6" r="8" fill="{PINK}" stroke="none"/>
      <path d="M -16 70 C -22 34 0 16 25 16 C 50 16 72 34 66 70 Z" fill="{STONE}"/>
      <circle cx="25" cy="62" r="8" fill="{PINK}"/>
    </g>
    <circle cx="12" cy="42" r="6" fill="{NAVY}"/>
    <circle cx="38" cy="42" r="6" fill="{NAVY}"/>
    <circle cx="14" cy="40" r="2" fill="{WHITE}"/>
    <circle cx="40" cy="40" r="2" fill="{WHITE}"/>
    <path d="M -8 56 L 10 60 M -8 68 L 10 66 M 58 56 L 40 60 M 58 68 L 40 66" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>
    <path d="M -70 70 C -50 58 -30 60 -14 66 M 64 66 C 66 66 68 67 70 70" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>
    <g transform="translate(8 6) rotate(-38 -34 -20)" {ICON}>
      <rect x="-41" y="-36" width="14" height="74" rx="7" fill="{BARK}"/>
      <rect x="-74" y="-72" width="80" height="42" rx="12" fill="{ORANGE}"/>
      <path d="M -58 -70 L -58 -32 M -10 -70 L -10 -32" fill="none" stroke-width="5"/>
    </g>'''


def build(art):
    art.round_button("hud_info_face", FACE_RADIUS, LILAC, icon=QUESTION,
                     note="The information button: a question in a speech bubble, on lilac.")
    art.round_button("hud_soundboard_face", FACE_RADIUS, YELLOW, icon=NOTES,
                     note="The soundboard button: a speech bubble with music notes, on yellow.")
    art.round_button("hud_game_face", FACE_RADIUS, TEAL, icon=MALLET_AND_RAT,
                     note="The game button: a mallet raised over a rat popping out of its hole, on teal.")
    art.badge("hud_new_rosette", 22, CORAL, YELLOW, note="The game button's rosette that marks the game as new.")
    art.pulse("HudNewRosette", "hud_new_rosette", frames=60, amount=0.1)
    art.control("HudInfoButton", "hud_info_face")
    art.control("HudSoundboardButton", "hud_soundboard_face")
    # The rosette sits on the button's lower left, clear of the mallet and away from its neighbour on the right.
    art.control("HudGameButton", "hud_game_face",
                extra=[art.child("HudNewRosette", name="playGameNew_mc", x=-36, y=30)])
    # The code places the buttons (x from the right edge of the visible area, y sliding in from above).
    art.symbol("HUDGraphics", [art.child("HudInfoButton", name="info_mc"),
                               art.child("HudSoundboardButton", name="interactionPanel_mc"),
                               art.child("HudGameButton", name="playGame_mc")])
