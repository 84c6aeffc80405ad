"""The soundboard: a panel of the robot's twelve lines and the child's own recording.

While the soundboard is open the robot stands in front of the panel at the lower left (its soundboard clip: head
about x 90 to 320, y 565 to 745, body below, the right arm reaching out to x 525 at y 785 to 860, in design units),
so the panel is an L: a wide card above the robot's head and a block at the right beside it. Nothing the child
presses lies under the robot, and everything lies inside design x 122 to 646 and y 56 to 1080, which every screen
shape shows.

    SoundPopupGraphics          a light veil over the garden, then the panel; placed at the centre of the screen
      panel                     everything below; the code slides it in and out
        close_btn               a white cross on coral, top right
        pages_mc                the window (window_mc, whose rectangle the code clips the pages to) and the pages
          soundboard1_mc/2_mc   six big round buttons sound1_mc .. sound6_mc, each holding phrase_mc
        pipets_mc               the page dots: frame 1 the first dot lit, frame 2 the second
        record_btn              frame 1 record (a microphone), 2 stop (a square), 3 play (a triangle)
        delete_btn              a bin
        bar_mc                  the progress knob, moved by the code from x -330 (empty) to 15 (full) inside a
                                travel scaled to the track beside the record button
        renderOverlay_mc        the "thinking" cover over the record controls while the voice is being made

phrase_mc's frames 1 to 12 picture the lines, each on a disc of its own colour: a party popper (Yaaaay), a slide
(Weeee), a plaster (Ouch), a waving hand (Bye Bye), a magician's hat and wand (TaDa), a light bulb (VexloSting), a
small person waving (ByeSmallPerson), a beating heart (Pounds: "that's how my heart pounds"), a trophy (Winning), a
dropped ice cream (Ooops), a relieved face with a puff of breath (Safe: "Phew! I'm safe!") and a bag (Bag).

Coordinates below are the panel's: design units with the origin at the centre of the design area (384, 568).
"""
from palette import (NAVY, WHITE, CREAM, YELLOW, ORANGE, CORAL, LILAC, TEAL, LIGHT, LEAF, SKY, PINK, STONE, BARK,
                     PEACH, CREAM_SHADE, ORANGE_SHADE, TEAL_SHADE, LEAF_SHADE, LILAC_SHADE, CORAL_SHADE, SKY_LIGHT,
                     OUTLINE, THIN, outline)
from kit import fmt, star_points

CX, CY = 384, 568                    # the panel's origin in design units
LINE_RADIUS = 64                     # the twelve line buttons
RECORD_RADIUS = 66
DELETE_RADIUS = 46
CLOSE_RADIUS = 46
COLUMNS = (-164, 0, 164)             # the line buttons' x, and their rows' y
ROWS = (-332, -180)


ICON = outline(6)   # the pictures' shapes, drawn for a face of radius 100


def local(x, y):
    """A design point as a panel point."""
    return x - CX, y - CY


# ---- the panel ---------------------------------------------------------------------------------------------------

# The L, in panel coordinates: the card above (x -252..252, y -504..-12) and the block at the right (x -40..252,
# down to y 210). Corners are rounded by R; the inner corner beside the robot's head is rounded too.
L_LEFT, L_RIGHT, L_TOP, L_STEP, L_INNER, L_BOTTOM, R = -252, 252, -504, -12, -40, 210, 40


def l_path(inset=0):
    a, b, t, s, i, btm, r = L_LEFT + inset, L_RIGHT - inset, L_TOP + inset, L_STEP - inset, L_INNER + inset, \
        L_BOTTOM - inset, R - inset
    p = [f"M {fmt(a + r)} {fmt(t)}", f"L {fmt(b - r)} {fmt(t)}", f"Q {fmt(b)} {fmt(t)} {fmt(b)} {fmt(t + r)}",
         f"L {fmt(b)} {fmt(btm - r)}", f"Q {fmt(b)} {fmt(btm)} {fmt(b - r)} {fmt(btm)}",
         f"L {fmt(i + r)} {fmt(btm)}", f"Q {fmt(i)} {fmt(btm)} {fmt(i)} {fmt(btm - r)}",
         f"L {fmt(i)} {fmt(s + 2 * r)}", f"Q {fmt(i)} {fmt(s)} {fmt(i - r)} {fmt(s)}",
         f"L {fmt(a + r)} {fmt(s)}", f"Q {fmt(a)} {fmt(s)} {fmt(a)} {fmt(s - r)}",
         f"L {fmt(a)} {fmt(t + r)}", f"Q {fmt(a)} {fmt(t)} {fmt(a + r)} {fmt(t)}", "Z"]
    return " ".join(p)


def panel_piece(art):
    body = (f'  <path d="{l_path()}" fill="{CREAM}" {OUTLINE}/>\n'
            # a highlight along the top left, as on the garden's shapes
            f'  <path d="M {L_LEFT + 16} {L_TOP + 70} Q {L_LEFT + 18} {L_TOP + 18} {L_LEFT + 70} {L_TOP + 16}" '
            f'stroke="{WHITE}" stroke-width="8" stroke-linecap="round" fill="none" opacity="0.8"/>\n'
            # the shallow well the lines sit in, and the one the record controls sit in
            f'  <rect x="-244" y="-416" width="488" height="318" rx="34" fill="{SKY_LIGHT}" {THIN}/>\n'
            f'  <rect x="-26" y="16" width="264" height="180" rx="30" fill="{SKY_LIGHT}" {THIN}/>')
    art.piece("sound_panel", (L_LEFT - 2, L_TOP - 2, L_RIGHT - L_LEFT + 4, L_BOTTOM - L_TOP + 4), body,
              "The soundboard's panel: a card above the robot's head and a block at its right, leaving it free.")


def veil_piece(art):
    body = f'  <rect x="0" y="0" width="40" height="568" fill="{SKY_LIGHT}"/>'
    art.piece("sound_veil", (0, 0, 40, 568), body, "A light veil over the garden while the soundboard is open.")


def title_piece(art):
    """The card's heading without words: the robot's speech bubble with a note and a sound wave."""
    body = (f'  <path d="M -60 -30 C -60 -48 -44 -56 -26 -56 L 30 -56 C 48 -56 60 -46 60 -30 L 60 6 C 60 22 48 30 30 30 '
            f'L -10 30 L -34 50 L -30 30 C -48 30 -60 22 -60 6 Z" fill="{WHITE}" {OUTLINE}/>\n'
            f'  <path d="M -22 10 L -22 -34 L 10 -40 L 10 2" fill="none" stroke="{NAVY}" stroke-width="5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n'
            f'  <ellipse cx="-30" cy="11" rx="10" ry="7" fill="{CORAL}" {THIN}/>\n'
            f'  <ellipse cx="2" cy="3" rx="10" ry="7" fill="{CORAL}" {THIN}/>\n'
            f'  <path d="M 26 -26 C 34 -18 34 -6 26 2 M 38 -34 C 50 -22 50 -2 38 10" fill="none" stroke="{TEAL}" '
            f'stroke-width="5" stroke-linecap="round"/>')
    art.piece("sound_title", (-64, -60, 128, 114), body, "The soundboard's heading: a speech bubble with a note.")


def window_piece(art):
    body = f'  <rect x="0" y="0" width="488" height="302" fill="{WHITE}"/>'
    art.piece("sound_page_window", (0, 0, 488, 302), body,
              "The window the pages slide under; the code clips the pages to it and does not draw it.")


# ---- the buttons -------------------------------------------------------------------------------------------------

MICROPHONE = f'''
    <rect x="-24" y="-64" width="48" height="76" rx="24" fill="{STONE}" {ICON}/>
    <path d="M -22 -40 L 22 -40 M -22 -24 L 22 -24 M -22 -8 L 22 -8" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>
    <path d="M -42 -6 C -42 26 -20 38 0 38 C 20 38 42 26 42 -6" fill="none" {outline(8)}/>
    <path d="M 0 38 L 0 58 M -22 60 L 22 60" fill="none" {outline(8)}/>
    <circle cx="44" cy="-52" r="14" fill="{WHITE}" {ICON}/>'''

STOP_SQUARE = f'''
    <rect x="-38" y="-38" width="76" height="76" rx="14" fill="{NAVY}"/>
    <rect x="-26" y="-26" width="22" height="22" rx="6" fill="{WHITE}" opacity="0.35"/>'''

PLAY_TRIANGLE = f'''
    <path d="M -26 -46 L 48 0 L -26 46 Z" fill="{WHITE}" {outline(7)}/>'''

BIN = f'''
    <path d="M -40 -34 L 40 -34 L 32 60 L -32 60 Z" fill="{STONE}" {ICON}/>
    <path d="M -16 -18 L -13 46 M 0 -18 L 0 46 M 16 -18 L 13 46" fill="none" {outline(5)}/>
    <rect x="-50" y="-52" width="100" height="18" rx="8" fill="{STONE}" {ICON}/>
    <path d="M -16 -52 L -12 -66 L 12 -66 L 16 -52" fill="{STONE}" {ICON}/>'''

CROSS = f'''
    <path d="M -34 -34 L 34 34 M 34 -34 L -34 34" stroke="{NAVY}" stroke-width="30" stroke-linecap="round"/>
    <path d="M -34 -34 L 34 34 M 34 -34 L -34 34" stroke="{WHITE}" stroke-width="16" stroke-linecap="round"/>'''


def pipets_piece(art, lit):
    """The page dots on a pill: the lit dot big and yellow, the other small."""
    dots = []
    for i, x in enumerate((-30, 30)):
        if i + 1 == lit:
            dots.append(f'  <circle cx="{x}" cy="0" r="15" fill="{YELLOW}" {OUTLINE}/>')
        else:
            dots.append(f'  <circle cx="{x}" cy="0" r="9" fill="{STONE}" {THIN}/>')
    body = (f'  <rect x="-78" y="-28" width="156" height="56" rx="28" fill="{WHITE}" {OUTLINE}/>\n'
            f'  <path d="M -60 -10 L -70 0 L -60 10 M 60 -10 L 70 0 L 60 10" fill="none" stroke="{NAVY}" '
            f'stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>\n' + "\n".join(dots))
    return art.piece(f"sound_pipets_{lit}", (-80, -30, 160, 60), body,
                     f"The page dots with page {lit} lit; pressing them turns the page.")


def knob_piece(art):
    body = (f'  <circle cx="0" cy="0" r="20" fill="{YELLOW}" {OUTLINE}/>\n'
            f'  <circle cx="-6" cy="-7" r="6" fill="{WHITE}" opacity="0.8"/>')
    art.piece("sound_bar_knob", (-22, -22, 44, 44), body, "The progress bar's knob.")


def track_piece(art):
    body = (f'  <rect x="-132" y="-11" width="264" height="22" rx="11" fill="{WHITE}" {OUTLINE}/>\n'
            f'  <rect x="-124" y="-3" width="248" height="6" rx="3" fill="{STONE}"/>')
    art.piece("sound_bar_track", (-134, -13, 268, 26), body, "The progress bar's track.")


# ---- the "thinking" overlay --------------------------------------------------------------------------------------

def gear_path(teeth, outer, inner):
    import math
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = outer if (i % 4) in (1, 2) else inner
        pts.append(f"{fmt(r * math.cos(a))},{fmt(r * math.sin(a))}")
    return "M " + " L ".join(pts) + " Z"


def overlay_pieces(art):
    body = (f'  <rect x="-140" y="-98" width="280" height="196" rx="32" fill="{CREAM}" opacity="0.94" {THIN}/>\n'
            # a thought cloud for the gears to turn in
            f'  <path d="M -86 30 C -118 30 -122 -14 -92 -22 C -96 -56 -56 -72 -36 -52 C -24 -84 26 -86 38 -54 '
            f'C 62 -74 100 -56 92 -24 C 122 -16 118 30 86 30 Z" fill="{WHITE}" {OUTLINE}/>\n'
            f'  <circle cx="-70" cy="58" r="12" fill="{WHITE}" {OUTLINE}/>\n'
            f'  <circle cx="-92" cy="84" r="7" fill="{WHITE}" {OUTLINE}/>')
    art.piece("sound_thinking_cover", (-142, -100, 284, 200), body,
              "The cover over the record controls while the voice is being made: a thought cloud.")
    art.piece("sound_gear_big", (-32, -32, 64, 64),
              f'  <path d="{gear_path(8, 30, 23)}" fill="{ORANGE}" {THIN}/>\n'
              f'  <circle cx="0" cy="0" r="9" fill="{CREAM}" {THIN}/>', "A turning gear, big.")
    art.piece("sound_gear_small", (-24, -24, 48, 48),
              f'  <path d="{gear_path(6, 22, 16)}" fill="{TEAL}" {THIN}/>\n'
              f'  <circle cx="0" cy="0" r="6" fill="{CREAM}" {THIN}/>', "A turning gear, small.")
    art.piece("sound_thinking_dot", (-9, -9, 18, 18), f'  <circle cx="0" cy="0" r="7" fill="{NAVY}"/>',
              "One of the three dots that wave while the voice is being made.")


def overlay_symbol(art):
    frames = 60
    kids = [art.child("sound_thinking_cover")]
    kids.append({"piece": "sound_gear_big", "keys": [{"frame": 1, "x": -26, "y": -18, "r": 0},
                                                     {"frame": frames, "r": 354}]})
    kids.append({"piece": "sound_gear_small", "keys": [{"frame": 1, "x": 26, "y": -2, "r": 15},
                                                       {"frame": frames, "r": -457}]})
    for i, x in enumerate((-30, 0, 30)):
        start = 1 + i * 10
        keys = [{"frame": 1, "x": x, "y": 72, "ease": "inout"}]
        if start > 1:
            keys.append({"frame": start, "y": 72, "ease": "inout"})
        keys += [{"frame": start + 10, "y": 60, "ease": "inout"}, {"frame": start + 20, "y": 72},
                 {"frame": frames, "y": 72}]
        kids.append({"piece": "sound_thinking_dot", "keys": keys})
    art.symbol("SoundThinkingOverlay", kids, frames=frames, actions={})


# ---- the twelve pictures -----------------------------------------------------------------------------------------

def star(cx, cy, r, fill):
    return f'<polygon points="{star_points(cx, cy, r, r * 0.45, 5)}" fill="{fill}" {outline(4)}/>'


PICTURES = [
    # 1 Yaaaay: a party popper with confetti
    (YELLOW, f'''
    <path d="M -56 60 L -18 -18 L 22 22 Z" fill="{CORAL}" {ICON}/>
    <path d="M -44 36 L -10 48 M -32 12 L 4 32" stroke="{WHITE}" stroke-width="7" stroke-linecap="round"/>
    <path d="M -6 -24 C -4 -50 14 -56 8 -76" fill="none" stroke="{TEAL}" stroke-width="7" stroke-linecap="round"/>
    <path d="M 28 10 C 48 8 54 -12 76 -8" fill="none" stroke="{LILAC}" stroke-width="7" stroke-linecap="round"/>
    <rect x="16" y="-44" width="14" height="14" rx="3" fill="{ORANGE}" transform="rotate(20 23 -37)" {THIN}/>
    <circle cx="48" cy="-30" r="8" fill="{WHITE}" {THIN}/>
    <rect x="44" y="-70" width="12" height="12" rx="3" fill="{CORAL}" transform="rotate(-25 50 -64)" {THIN}/>
    {star(62, 28, 13, WHITE)}'''),
    # 2 Weeee: a slide with a ladder
    (LIGHT, f'''
    <path d="M -52 66 L -52 -52 M -20 66 L -20 -52" fill="none" {outline(8)}/>
    <path d="M -52 -28 L -20 -28 M -52 0 L -20 0 M -52 28 L -20 28" fill="none" {outline(6)}/>
    <path d="M -24 -56 C 18 -56 24 50 72 58 L 66 72 C 10 66 6 -34 -24 -36 Z" fill="{CORAL}" {ICON}/>
    <path d="M 30 -40 C 44 -36 52 -26 56 -12 M 46 -56 C 60 -50 68 -40 72 -26" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''),
    # 3 Ouch: a plaster
    (PINK, f'''
    <g transform="rotate(-35)">
      <rect x="-72" y="-26" width="144" height="52" rx="26" fill="{PEACH}" {ICON}/>
      <rect x="-26" y="-26" width="52" height="52" fill="{CREAM_SHADE}" {outline(5)}/>
      <circle cx="-48" cy="-8" r="4" fill="{BARK}"/><circle cx="-48" cy="8" r="4" fill="{BARK}"/>
      <circle cx="48" cy="-8" r="4" fill="{BARK}"/><circle cx="48" cy="8" r="4" fill="{BARK}"/>
    </g>'''),
    # 4 Bye Bye: a waving hand
    (LILAC, f'''
    <path d="M -30 66 C -48 40 -54 10 -50 -4 C -48 -14 -36 -14 -32 -4 L -26 10 L -26 -50 C -26 -62 -10 -62 -10 -50
      L -10 -14 L -8 -62 C -8 -74 10 -74 10 -62 L 10 -14 L 14 -54 C 14 -66 32 -66 32 -54 L 30 -8 L 36 -38
      C 38 -50 54 -48 52 -36 L 46 20 C 44 46 30 62 20 66 Z" fill="{PEACH}" {ICON}/>
    <path d="M -64 -46 C -74 -34 -76 -20 -72 -6 M 58 -74 C 72 -66 78 -54 78 -40" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''),
    # 5 TaDa: a magician's hat and wand
    (ORANGE, f'''
    <ellipse cx="-8" cy="52" rx="58" ry="14" fill="{NAVY}"/>
    <path d="M -44 50 L -40 -22 C -40 -30 24 -30 24 -22 L 28 50 Z" fill="{NAVY}" {ICON}/>
    <path d="M -41 14 L 25 14" stroke="{CORAL}" stroke-width="14"/>
    <path d="M 20 -6 L 62 -58" stroke="{NAVY}" stroke-width="10" stroke-linecap="round"/>
    <path d="M 52 -46 L 62 -58" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>
    {star(66, -64, 16, YELLOW)}
    {star(-52, -54, 11, WHITE)}
    {star(44, 30, 9, YELLOW)}'''),
    # 6 VexloSting ("I know"): a light bulb
    (TEAL, f'''
    <path d="M -40 -18 C -40 -48 -20 -64 0 -64 C 20 -64 40 -48 40 -18 C 40 4 22 16 20 34 L -20 34 C -22 16 -40 4 -40 -18 Z" fill="{YELLOW}" {ICON}/>
    <rect x="-20" y="34" width="40" height="26" rx="6" fill="{STONE}" {ICON}/>
    <path d="M -20 47 L 20 47" stroke="{NAVY}" stroke-width="4"/>
    <path d="M -14 -24 C -14 -40 -4 -46 6 -46" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round"/>
    <path d="M -62 -50 L -50 -40 M 62 -50 L 50 -40 M -70 -10 L -54 -10 M 70 -10 L 54 -10 M 0 -86 L 0 -72" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''),
    # 7 ByeSmallPerson: a small person waving
    (LEAF, f'''
    <circle cx="0" cy="-40" r="22" fill="{PEACH}" {ICON}/>
    <path d="M -20 -52 C -14 -70 14 -70 20 -52" fill="{BARK}" {outline(5)}/>
    <circle cx="-8" cy="-40" r="3.5" fill="{NAVY}"/><circle cx="8" cy="-40" r="3.5" fill="{NAVY}"/>
    <path d="M -8 -30 C -4 -26 4 -26 8 -30" fill="none" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>
    <path d="M -26 30 L -22 -10 C -20 -18 20 -18 22 -10 L 26 30 Z" fill="{CORAL}" {ICON}/>
    <path d="M -12 30 L -14 64 M 12 30 L 14 64" fill="none" {outline(10)}/>
    <path d="M -22 -6 L -44 18" fill="none" {outline(9)}/>
    <path d="M 22 -8 L 44 -44" fill="none" {outline(9)}/>
    <circle cx="46" cy="-50" r="9" fill="{PEACH}" {outline(4)}/>
    <path d="M 58 -72 C 66 -66 70 -58 70 -48" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''),
    # 8 Pounds ("That's how my heart pounds!"): a big heart beating, with thump lines either side
    (SKY, f'''
    <path d="M 0 62 C -30 38 -66 14 -66 -18 C -66 -44 -46 -60 -26 -60 C -12 -60 -4 -52 0 -42 C 4 -52 12 -60 26 -60
      C 46 -60 66 -44 66 -18 C 66 14 30 38 0 62 Z" fill="{CORAL}" {ICON}/>
    <path d="M -44 -24 C -44 -36 -36 -44 -26 -44" fill="none" stroke="{WHITE}" stroke-width="9" stroke-linecap="round"/>
    <path d="M -76 -44 C -88 -30 -90 -8 -80 8 M -92 -54 C -108 -32 -108 0 -94 18 M 76 -44 C 88 -30 90 -8 80 8 M 92 -54 C 108 -32 108 0 94 18"
      fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''),
    # 9 Winning: a trophy
    (CORAL, f'''
    <path d="M -36 -54 L 36 -54 L 32 -10 C 28 12 -28 12 -32 -10 Z" fill="{YELLOW}" {ICON}/>
    <path d="M -36 -44 C -66 -44 -62 -8 -32 -10 M 36 -44 C 66 -44 62 -8 32 -10" fill="none" {outline(8)}/>
    <path d="M -8 8 L -8 34 L 8 34 L 8 8" fill="{YELLOW}" {ICON}/>
    <rect x="-34" y="34" width="68" height="26" rx="6" fill="{BARK}" {ICON}/>
    {star(0, -32, 14, WHITE)}'''),
    # 10 Ooops: a dropped ice cream
    (SKY_LIGHT, f'''
    <path d="M -62 50 C -70 30 -40 22 -20 30 C -4 18 30 20 40 36 C 60 32 74 46 62 58 C 30 66 -40 66 -62 50 Z" fill="{PINK}" {ICON}/>
    <circle cx="-34" cy="24" r="6" fill="{PINK}" {outline(4)}/>
    <circle cx="50" cy="22" r="5" fill="{PINK}" {outline(4)}/>
    <path d="M -26 28 L 4 -66 L 34 28 Z" fill="{ORANGE}" {ICON} transform="rotate(180 4 -18)"/>
    <path d="M -8 -40 L 26 -30 M -14 -20 L 30 -8" stroke="{ORANGE_SHADE}" stroke-width="5" stroke-linecap="round" transform="rotate(180 4 -18)"/>
    <path d="M -60 -60 L -50 -40 M -74 -34 L -56 -30" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''),
    # 11 Safe ("Phew! I'm safe!"): a relieved smiling face, eyes shut, a drop of sweat and a puff of breath
    (LILAC, f'''
    <circle cx="-6" cy="4" r="58" fill="{YELLOW}" {ICON}/>
    <path d="M -36 -10 C -30 -20 -20 -20 -14 -10 M 2 -10 C 8 -20 18 -20 24 -10" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>
    <path d="M -30 22 C -20 38 8 38 18 22" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>
    <circle cx="-40" cy="12" r="7" fill="{PINK}"/><circle cx="28" cy="12" r="7" fill="{PINK}"/>
    <path d="M 44 -52 C 36 -40 36 -32 44 -30 C 52 -32 52 -40 44 -52 Z" fill="{SKY_LIGHT}" {outline(4)}/>
    <path d="M 54 30 C 66 22 80 26 82 36 C 94 36 98 50 88 56 C 84 66 66 66 60 58 C 48 58 44 40 54 30 Z" fill="{WHITE}" {outline(4)}/>'''),
    # 12 Bag: a bag with a handle
    (ORANGE, f'''
    <path d="M -24 -24 C -24 -64 24 -64 24 -24" fill="none" {outline(9)}/>
    <path d="M -52 -24 L 52 -24 L 60 62 L -60 62 Z" fill="{LILAC}" {ICON}/>
    <path d="M -52 -24 L 52 -24 L 50 0 L -50 0 Z" fill="{LILAC_SHADE}" {outline(5)}/>
    <rect x="-12" y="-8" width="24" height="20" rx="5" fill="{YELLOW}" {outline(4)}/>'''),
]


def picture_pieces(art):
    names = []
    for i, (disc, icon) in enumerate(PICTURES):
        k = 0.58
        body = (f'  <circle cx="0" cy="0" r="{LINE_RADIUS - 12}" fill="{disc}"/>\n'
                f'  <g transform="scale({k})">{icon}\n  </g>')
        names.append(art.piece(f"sound_phrase_{i + 1}", (-LINE_RADIUS, -LINE_RADIUS, 2 * LINE_RADIUS, 2 * LINE_RADIUS),
                               body, f"The picture of the soundboard's line {i + 1}."))
    return names


# ---- assembly ----------------------------------------------------------------------------------------------------

def build(art):
    veil_piece(art)
    panel_piece(art)
    window_piece(art)
    title_piece(art)
    art.round_button("sound_close_face", CLOSE_RADIUS, CORAL, icon=CROSS, note="The soundboard's close button.")
    art.round_button("sound_record_face", RECORD_RADIUS, CORAL, icon=MICROPHONE, note="Record: a microphone.")
    art.round_button("sound_stop_face", RECORD_RADIUS, YELLOW, icon=STOP_SQUARE, note="Stop: a square.")
    art.round_button("sound_play_face", RECORD_RADIUS, LEAF, icon=PLAY_TRIANGLE, note="Play: a triangle.")
    art.round_button("sound_delete_face", DELETE_RADIUS, LILAC, icon=BIN, note="Delete the recording: a bin.")
    art.round_button("sound_line_face", LINE_RADIUS, WHITE, note="The face of a line button; the picture sits on it.")
    pipets = [pipets_piece(art, 1), pipets_piece(art, 2)]
    knob_piece(art)
    track_piece(art)
    overlay_pieces(art)
    pictures = picture_pieces(art)

    art.control("SoundCloseButton", "sound_close_face")
    art.control("SoundDeleteButton", "sound_delete_face")
    art.frames_button("SoundRecordButton", ["sound_record_face", "sound_stop_face", "sound_play_face"],
                      labels={"record": 1, "stop": 2, "play": 3})
    art.frames_button("SoundPagePipets", pipets)
    # phrase_mc: one picture per frame, stopped on each; the code shows the frame of the button's line.
    art.symbol("SoundPhrasePictures", [art.child(p, span=(i + 1, i + 1)) for i, p in enumerate(pictures)],
               frames=len(pictures), actions={i: "stop" for i in range(1, len(pictures) + 1)})
    art.control("SoundLineButton", "sound_line_face", extra=[art.child("SoundPhrasePictures", name="phrase_mc")])
    for page in (1, 2):
        buttons = []
        for n in range(6):
            buttons.append(art.child("SoundLineButton", name=f"sound{n + 1}_mc", x=COLUMNS[n % 3], y=ROWS[n // 3]))
        art.symbol(f"SoundboardPage{page}", buttons)
    # The window's top left, in the pages' coordinates (the panel's).
    art.symbol("SoundboardPages", [art.child("sound_page_window", name="window_mc", x=-244, y=-410),
                                   art.child("SoundboardPage1", name="soundboard1_mc"),
                                   art.child("SoundboardPage2", name="soundboard2_mc", x=545)])
    # The knob's travel: the code moves bar_mc from x -330 to 15; scaled to 236 / 345 so that the knob (at
    # bar_mc's x 330, unscaled again) runs along the track from design x 372 to 608.
    travel = 236 / 345
    art.symbol("SoundBarKnob", [art.child("sound_bar_knob", x=330, sx=1 / travel)])
    art.symbol("SoundBarTravel", [art.child("SoundBarKnob", name="bar_mc", x=-330)])
    overlay_symbol(art)

    rx, ry = local(440, 652)
    dx, dy = local(584, 652)
    tx, ty = local(490, 748)
    art.symbol("SoundPopupPanel", [
        art.child("sound_panel"),
        art.child("sound_title", x=local(212, 0)[0], y=local(0, 112)[1], sx=0.62, sy=0.62),
        art.child("SoundboardPages", name="pages_mc"),
        art.child("SoundPagePipets", name="pipets_mc", y=local(0, 510)[1]),
        art.child("SoundRecordButton", name="record_btn", x=rx, y=ry),
        art.child("SoundDeleteButton", name="delete_btn", x=dx, y=dy),
        art.child("sound_bar_track", x=tx, y=ty),
        art.child("SoundBarTravel", x=local(372, 0)[0], y=ty, sx=travel),
        art.child("SoundThinkingOverlay", name="renderOverlay_mc", x=local(494, 0)[0], y=local(0, 678)[1]),
        art.child("SoundCloseButton", name="close_btn", x=local(592, 0)[0], y=local(0, 104)[1]),
    ])
    art.symbol("SoundPopupGraphics", [
        art.child("sound_veil", x=-CX - 42, y=-CY, sx=852 / 40, sy=2, a=0.45),
        art.child("SoundPopupPanel", name="panel"),
    ])
