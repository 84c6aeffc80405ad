"""The HUD: four big round picture buttons at the top right of the garden, and the game button's rosette.

    info_mc              a question in a speech bubble: the grown-ups' information menu
    interactionPanel_mc  a speech bubble with music notes: the robot's soundboard
    playGame_mc          a mallet over a rat popping out of the grass: the game; playGameNew_mc is its "new" rosette
    film_mc              a film camera with its two reels: filming the garden; while it films, filmDot_mc (a red dot
                         at its top right) blinks and filmRing1_mc .. filmRing30_mc (a ring round the face, clockwise
                         from the top, a second of the clip each) fill as the clip grows

Each face is 90 units across (the buttons stand 110 apart, which leaves 20 between them). The icons are drawn for a
face of radius 100 and scaled down with it, so their strokes are 7 here to come out at about 3.
"""
import math

from palette import NAVY, WHITE, YELLOW, CORAL, LILAC, STONE, PINK, BARK, ORANGE, TEAL, SKY, outline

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


FILM_CAMERA = f'''
    <g {ICON}>
      <circle cx="-30" cy="-38" r="24" fill="{STONE}"/>
      <circle cx="24" cy="-42" r="28" fill="{STONE}"/>
      <path d="M 38 4 L 74 -16 L 74 44 L 38 24 Z" fill="{NAVY}"/>
      <rect x="-62" y="-14" width="104" height="66" rx="14" fill="{WHITE}"/>
      <circle cx="-30" cy="18" r="13" fill="{CORAL}"/>
    </g>
    <circle cx="-30" cy="-38" r="7" fill="{NAVY}"/>
    <circle cx="24" cy="-42" r="8" fill="{NAVY}"/>
    <path d="M 4 8 L 28 8 M 4 26 L 28 26" stroke="{NAVY}" stroke-width="7" stroke-linecap="round"/>'''

FILM_SEGMENTS = 30
RING_RADIUS = 51          # the ring runs just outside the face (radius 45) and inside the 20 units to the next button
RING_WIDTH = 6
RECORD_RED = "#F03A3A"


def arc_path(radius, start_deg, end_deg):
    """An arc clockwise from start to end, angles from the top."""
    a0, a1 = math.radians(start_deg - 90), math.radians(end_deg - 90)
    x0, y0 = radius * math.cos(a0), radius * math.sin(a0)
    x1, y1 = radius * math.cos(a1), radius * math.sin(a1)
    return f"M {x0:.2f} {y0:.2f} A {radius} {radius} 0 0 1 {x1:.2f} {y1:.2f}"


def film_pieces(art):
    """The film button's face and its filming marks: the ring's track, one segment of it, the red dot."""
    art.round_button("hud_film_face", FACE_RADIUS, SKY, icon=FILM_CAMERA,
                     note="The film button: a film camera with two reels and its lens, on sky blue.")
    r = RING_RADIUS + RING_WIDTH / 2 + 2
    art.piece("hud_film_track", (-r, -r, 2 * r, 2 * r),
              f'  <circle cx="0" cy="0" r="{RING_RADIUS}" fill="none" stroke="{WHITE}" stroke-width="{RING_WIDTH + 3}" opacity="0.75"/>\n'
              f'  <circle cx="0" cy="0" r="{RING_RADIUS}" fill="none" stroke="{NAVY}" stroke-width="1.5" opacity="0.35"/>',
              "The track the filming ring fills: a pale circle round the film button.")
    step = 360 / FILM_SEGMENTS
    # One segment, at the top: a little more than its share, so neighbours meet without a seam.
    art.piece("hud_film_segment", (-r, -r, 2 * r, 2 * r),
              f'  <path d="{arc_path(RING_RADIUS, -0.6, step + 0.6)}" fill="none" stroke="{RECORD_RED}" '
              f'stroke-width="{RING_WIDTH}"/>',
              "One second of the filming ring, clockwise from the top; the code shows as many as the clip has seconds.")
    art.piece("hud_film_dot", (-13, -13, 26, 26),
              f'  <circle cx="0" cy="0" r="10" fill="{RECORD_RED}" stroke="{WHITE}" stroke-width="3.5"/>',
              "The red dot that blinks while the garden is filmed.")
    ring = [art.child("hud_film_track", name="filmTrack_mc")]
    for i in range(FILM_SEGMENTS):
        ring.append(art.child("hud_film_segment", name=f"filmRing{i + 1}_mc",
                              keys=[{"frame": 1, "r": round(i * step, 2)}] if i else []))
    ring.append(art.child("hud_film_dot", name="filmDot_mc", x=36, y=-36))
    art.control("HudFilmButton", "hud_film_face", extra=ring)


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
    # The rosette hangs under the button's middle, clear of the mallet and of both neighbours.
    art.control("HudGameButton", "hud_game_face",
                extra=[art.child("HudNewRosette", name="playGameNew_mc", x=0, y=42)])
    # The code places the buttons (x from the right edge of the visible area, y sliding in from above).
    film_pieces(art)
    art.symbol("HUDGraphics", [art.child("HudInfoButton", name="info_mc"),
                               art.child("HudSoundboardButton", name="interactionPanel_mc"),
                               art.child("HudGameButton", name="playGame_mc"),
                               art.child("HudFilmButton", name="film_mc")])
