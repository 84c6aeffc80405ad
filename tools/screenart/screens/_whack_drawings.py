"""The drawings of the game's art pieces, for screens/whack.py: each piece as its view box, SVG body and note.

Registration points: a hole's pieces and the rats sit on the centre of the hole's opening (the rats stand on it and
rise above it, y negative); the hammer on its grip; buttons, badges and panels on their centre, except the sound
button, whose origin is its left edge (the game places it at left + 20); the board's lawn in board coordinates
(origin at the board's top-left corner).
"""
import math

from palette import (NAVY, WHITE, CREAM, YELLOW, ORANGE, CORAL, CORAL_SHADE, PINK, TEAL, LEAF, LEAF_SHADE, LILAC,
                     BARK, PEACH, STONE, OUTLINE, THIN, outline)

# The game's own colours: the lawn's, the holes' and the rats'.
GREEN_DARK = "#6DBA45"
GREEN_LIGHT = "#A6DE7A"
WOOD_LIGHT = "#EBD7AE"
DIRT = "#9C6B43"
DIRT_DARK = "#7A5133"
HOLE = "#3A2A22"
GREY = "#A3A6C2"
GREY_DARK = "#7F82A3"
BROWN = "#D9A066"

FONT = 'font-family="Comfortaa" font-weight="bold" text-anchor="middle"'

PIECES = {}


def svg(view, body, note):
    """A piece as the kit takes it: (x, y, w, h) of the view box, the SVG body, the note."""
    return tuple(float(v) for v in view.split()), body, note


def piece(name, view, note):
    def wrap(fn):
        PIECES[name] = svg(view, fn(), note)
        return fn
    return wrap


def label(text, x, y, size, fill=WHITE, stroke=NAVY, width=8):
    """A bold title: navy outline under a filled text, as the garden's titles are drawn."""
    return (f'<g {FONT} font-size="{size}" stroke-linejoin="round">'
            f'<text x="{x}" y="{y}" fill="{stroke}" stroke="{stroke}" stroke-width="{width}">{text}</text>'
            f'<text x="{x}" y="{y}" fill="{fill}">{text}</text></g>')


# ---- board ------------------------------------------------------------------------------------------------------------

BOARD_W, BOARD_H = 808, 1180     # from x -20 and y -10: a margin round the 768 x 1136 design area


def _stripes(y0, y1):
    out = []
    for i, x in enumerate(range(-20, 788, 101)):
        if i % 2:
            out.append(f'<rect x="{x}" y="{y0}" width="101" height="{y1 - y0}" fill="{GREEN_LIGHT}" opacity="0.35"/>')
    return "\n  ".join(out)


def _tuft(x, y, s=1.0):
    return (f'<path d="M {x} {y} l {6*s:.1f} {-12*s:.1f} l {5*s:.1f} {10*s:.1f} l {6*s:.1f} {-14*s:.1f} l {3*s:.1f} {15*s:.1f}" '
            f'fill="none" stroke="{LEAF_SHADE}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')


def _daisy(x, y, r=9, petal=WHITE):
    petals = "".join(
        f'<ellipse cx="{x + math.cos(a) * r:.1f}" cy="{y + math.sin(a) * r:.1f}" rx="{r*0.62:.1f}" ry="{r*0.42:.1f}" '
        f'transform="rotate({math.degrees(a):.0f} {x + math.cos(a) * r:.1f} {y + math.sin(a) * r:.1f})" fill="{petal}"/>'
        for a in [i * math.pi / 3 for i in range(6)])
    return f'<g {THIN}>{petals}</g><circle cx="{x}" cy="{y}" r="{r*0.55:.1f}" fill="{YELLOW}" {THIN}/>'


@piece("whack_lawn", "-10 -5 404 590",
       "The game's lawn with its mowed stripes, drawn at half size in board coordinates and stretched twice over "
       "the board by its timeline, so it is one piece with no seam and its edges lie outside every screen.")
def _():
    return f'''  <g transform="scale(0.5)">
  <rect x="-20" y="-10" width="808" height="1180" fill="{LEAF}"/>
  {_stripes(-10, 1170)}
  <path d="M -20 1040 C 120 1020 260 1060 400 1050 C 540 1040 660 1010 788 1030 L 788 1170 L -20 1170 Z" fill="{GREEN_DARK}"/>
  </g>'''


@piece("whack_hedge", "-22 -12 812 122", "The hedge along the top of the board, in board coordinates.")
def _():
    hedge = " ".join(f"Q {x + 34} {104 if i % 2 else 96} {x + 68} 70" for i, x in enumerate(range(-20, 788, 68)))
    return f'''  <path d="M -20 70 {hedge} L 788 -10 L -20 -10 Z" fill="{LEAF_SHADE}" {OUTLINE}/>
  <g fill="{GREEN_LIGHT}" opacity="0.7"><circle cx="40" cy="30" r="8"/><circle cx="200" cy="24" r="6"/><circle cx="330" cy="36" r="7"/><circle cx="470" cy="22" r="8"/><circle cx="610" cy="34" r="6"/><circle cx="730" cy="26" r="7"/></g>'''


@piece("whack_flowers_top", "-10 170 800 420", "Daisies and grass tufts on the upper lawn, in board coordinates.")
def _():
    return f'''  {_daisy(70, 200)} {_daisy(700, 230, 10)} {_daisy(30, 470, 8, PINK)} {_daisy(740, 520, 9, PINK)}
  {_tuft(100, 290)} {_tuft(660, 330)} {_tuft(20, 560)} {_tuft(720, 420)} {_tuft(300, 250)} {_tuft(480, 240)}'''


@piece("whack_flowers_bottom", "-10 600 800 560", "Daisies, pebbles and tufts on the lower lawn, below the holes.")
def _():
    return f'''  {_daisy(60, 700, 9, PINK)} {_daisy(720, 760)} {_daisy(40, 980)} {_daisy(210, 1080, 11)} {_daisy(560, 1100, 10, PINK)}
  {_daisy(700, 1000, 12)} {_daisy(380, 1120, 9)}
  <g fill="{STONE}" {THIN}><ellipse cx="130" cy="1010" rx="14" ry="9"/><ellipse cx="620" cy="1060" rx="12" ry="8"/><ellipse cx="300" cy="1140" rx="10" ry="7"/></g>
  {_tuft(20, 640)} {_tuft(730, 660)} {_tuft(160, 1120)} {_tuft(460, 1070)} {_tuft(650, 1140)} {_tuft(740, 900)}'''


# ---- a hole -------------------------------------------------------------------------------------------------------------

@piece("whack_hole_back", "-86 -34 172 70",
       "The dirt mound round a hole and its dark opening, drawn behind the rat; origin at the opening's centre.")
def _():
    return f'''  <ellipse cx="0" cy="4" rx="82" ry="30" fill="{DIRT}" {OUTLINE}/>
  <ellipse cx="0" cy="0" rx="64" ry="20" fill="{HOLE}" {THIN}/>
  <path d="M -50 -12 Q 0 -22 50 -12" fill="none" stroke="{NAVY}" stroke-width="3" opacity="0.4"/>'''


@piece("whack_hole_front", "-86 -4 172 54",
       "The front lip of the mound, drawn over the rat so it seems to stand in the hole; origin at the opening's centre.")
def _():
    # Its top edge follows the lower rim of the opening, a little above it.
    rim = " ".join(f"L {x} {max(0.0, 20 * math.sqrt(max(0.0, 1 - (x / 64) ** 2)) - 3):.1f}" for x in range(-64, 65, 8))
    return f'''  <path d="M -82 4 L -64 0 {rim} L 82 4 C 82 26 48 40 0 40 C -48 40 -82 26 -82 4 Z" fill="{DIRT}" {OUTLINE}/>
  <path d="M -64 22 C -40 34 40 34 64 22" fill="none" stroke="{DIRT_DARK}" stroke-width="5" stroke-linecap="round"/>
  <g fill="{DIRT_DARK}"><circle cx="-50" cy="16" r="3"/><circle cx="30" cy="30" r="3"/><circle cx="58" cy="12" r="2.5"/></g>'''


@piece("whack_hit_pad", "-80 -152 160 200",
       "The tap area of a hole, drawn all but invisible: the whole cell above and round the hole, so a tap on a rat, "
       "its hat or the mound reaches the hole; origin at the opening's centre.")
def _():
    return f'  <rect x="-78" y="-150" width="156" height="196" rx="30" fill="{WHITE}" opacity="0.004"/>'


# ---- rats ----------------------------------------------------------------------------------------------------------------
# A rat stands on the opening and reaches about 140 units above it; its lower edge, at y 16, lies inside the opening,
# behind the front lip.

RAT_LOOKS = {
    "a": (GREY, GREY_DARK, STONE),
    "b": (BROWN, BARK, PEACH),
    "c": (GREY, GREY_DARK, STONE),
}


def _eyes(kind):
    if kind == "cheeky":      # big eyes glancing sideways, one brow up
        return f'''<g {OUTLINE} fill="{WHITE}"><ellipse cx="-22" cy="-88" rx="16" ry="19"/><ellipse cx="22" cy="-88" rx="16" ry="19"/></g>
  <g fill="{NAVY}"><circle cx="-14" cy="-86" r="8"/><circle cx="30" cy="-86" r="8"/></g>
  <g fill="{WHITE}"><circle cx="-17" cy="-90" r="3"/><circle cx="27" cy="-90" r="3"/></g>
  <path d="M -36 -114 Q -24 -122 -10 -114 M 10 -118 Q 24 -126 36 -112" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''
    if kind == "wink":        # one eye shut in a wink
        return f'''<g {OUTLINE} fill="{WHITE}"><ellipse cx="22" cy="-88" rx="16" ry="19"/></g>
  <circle cx="24" cy="-86" r="8" fill="{NAVY}"/><circle cx="21" cy="-90" r="3" fill="{WHITE}"/>
  <path d="M -36 -88 Q -22 -78 -8 -88" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>
  <path d="M -34 -108 Q -22 -114 -10 -108 M 10 -116 Q 24 -122 36 -112" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''
    if kind == "bold":        # determined, brows down, ready for the hammer
        return f'''<g {OUTLINE} fill="{WHITE}"><ellipse cx="-22" cy="-86" rx="15" ry="17"/><ellipse cx="22" cy="-86" rx="15" ry="17"/></g>
  <g fill="{NAVY}"><circle cx="-20" cy="-84" r="8"/><circle cx="20" cy="-84" r="8"/></g>
  <g fill="{WHITE}"><circle cx="-23" cy="-88" r="3"/><circle cx="17" cy="-88" r="3"/></g>
  <path d="M -38 -108 L -10 -100 M 38 -108 L 10 -100" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''
    if kind == "surprised":   # wide eyes, tiny pupils, brows high
        return f'''<g {OUTLINE} fill="{WHITE}"><circle cx="-22" cy="-88" r="19"/><circle cx="22" cy="-88" r="19"/></g>
  <g fill="{NAVY}"><circle cx="-22" cy="-88" r="5"/><circle cx="22" cy="-88" r="5"/></g>
  <path d="M -36 -120 Q -22 -128 -8 -120 M 8 -120 Q 22 -128 36 -120" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''
    if kind == "dizzy":       # spirals
        def spiral(cx):
            pts = []
            for i in range(40):
                t = i / 39 * 4 * math.pi
                r = 2 + 12 * i / 39
                pts.append(f"{cx + r * math.cos(t):.1f} {-88 + r * math.sin(t):.1f}")
            return f'<path d="M {" L ".join(pts)}" fill="none" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>'
        return f'''<g {OUTLINE} fill="{WHITE}"><circle cx="-22" cy="-88" r="17"/><circle cx="22" cy="-88" r="17"/></g>
  {spiral(-22)} {spiral(22)}'''
    if kind == "closed":      # squeezed shut, sinking out of sight
        return f'''<path d="M -36 -90 Q -22 -80 -8 -90 M 8 -90 Q 22 -80 36 -90" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'''
    raise ValueError(kind)


def _mouth(kind, look):
    teeth = f'<g fill="{WHITE}" {THIN}><rect x="-9" y="-56" width="9" height="12" rx="2"/><rect x="0" y="-56" width="9" height="12" rx="2"/></g>'
    if kind == "grin":
        return f'''<path d="M -24 -58 Q 0 -40 24 -58" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>{teeth}'''
    if kind == "tongue":
        return f'''<path d="M -22 -58 Q 0 -44 22 -58 Z" fill="{NAVY}" {THIN}/>
  <path d="M -8 -52 Q -9 -34 2 -34 Q 12 -34 10 -52 Z" fill="{CORAL}" {THIN}/>{teeth}'''
    if kind == "smirk":
        return f'''<path d="M -20 -54 Q 6 -44 26 -62" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>{teeth}'''
    if kind == "o":
        return f'<ellipse cx="0" cy="-50" rx="9" ry="11" fill="{NAVY}" {THIN}/>'
    if kind == "wavy":
        return (f'<path d="M -22 -52 Q -16 -60 -10 -52 Q -4 -44 2 -52 Q 8 -60 14 -52 Q 20 -44 24 -52" fill="none" '
                f'stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>'
                f'<path d="M 4 -50 Q 4 -36 12 -38 Q 18 -40 14 -50 Z" fill="{CORAL}" {THIN}/>')
    if kind == "flat":
        return f'<path d="M -16 -52 Q 0 -48 16 -52" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'
    raise ValueError(kind)


def rat_svg(look, eyes, mouth, paws=True):
    fur, shade, belly = RAT_LOOKS[look]
    tuft = (f'<path d="M -8 -136 Q -4 -152 4 -140 Q 10 -156 14 -136" fill="{fur}" {OUTLINE}/>' if look == "b" else "")
    return f'''  <g {OUTLINE}>
    <circle cx="-48" cy="-118" r="24" fill="{fur}"/><circle cx="48" cy="-118" r="24" fill="{fur}"/>
  </g>
  <g fill="{PINK}"><circle cx="-48" cy="-118" r="13"/><circle cx="48" cy="-118" r="13"/></g>
  {tuft}
  <path d="M -52 16 C -56 -40 -54 -100 -30 -124 C -16 -136 16 -136 30 -124 C 54 -100 56 -40 52 16 Z" fill="{fur}" {OUTLINE}/>
  <path d="M 34 -116 C 50 -92 52 -40 50 16 L 38 16 C 40 -40 40 -90 26 -112 Z" fill="{shade}" opacity="0.7"/>
  <path d="M -30 16 C -34 -12 -24 -30 0 -30 C 24 -30 34 -12 30 16 Z" fill="{belly}"/>
  <path d="M -34 -110 C -28 -122 -16 -128 -6 -128" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.6"/>
  <ellipse cx="-34" cy="-62" rx="9" ry="6" fill="{CORAL}" opacity="0.45"/><ellipse cx="34" cy="-62" rx="9" ry="6" fill="{CORAL}" opacity="0.45"/>
  {_eyes(eyes)}
  <g stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round" fill="none"><path d="M -14 -64 L -46 -70 M -14 -60 L -46 -56 M 14 -64 L 46 -70 M 14 -60 L 46 -56"/></g>
  <ellipse cx="0" cy="-64" rx="11" ry="8" fill="{CORAL}" {THIN}/><circle cx="-3" cy="-67" r="2.5" fill="{WHITE}"/>
  {_mouth(mouth, look)}
  {(f'<g fill="{fur}" {OUTLINE}><ellipse cx="-40" cy="4" rx="16" ry="11"/><ellipse cx="40" cy="4" rx="16" ry="11"/></g>'
    f'<g stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round"><path d="M -44 0 L -44 8 M -36 0 L -36 8 M 36 0 L 36 8 M 44 0 L 44 8"/></g>') if paws else ''}'''


RAT_FACES = {
    "whack_rat_a_up": ("a", "cheeky", "grin", "The grey rat up: big sideways eyes, one brow raised, buck-toothed grin."),
    "whack_rat_a_ko": ("a", "dizzy", "wavy", "The grey rat knocked out: spiral eyes, tongue out."),
    "whack_rat_a_down": ("a", "closed", "smirk", "The grey rat ducking into its hole, eyes squeezed, smirking."),
    "whack_rat_b_up": ("b", "wink", "tongue", "The brown rat up: winking, sticking its tongue out."),
    "whack_rat_b_ko": ("b", "dizzy", "wavy", "The brown rat knocked out: spiral eyes, tongue out."),
    "whack_rat_b_down": ("b", "closed", "smirk", "The brown rat ducking into its hole."),
    "whack_rat_c_up": ("c", "bold", "smirk", "The rat under the hard hat: brows down, smirking, sure of its hat."),
    "whack_rat_c_bare": ("c", "surprised", "o", "The hard-hat rat with its hat knocked off: wide eyes, an 'oh!'."),
    "whack_rat_c_ko": ("c", "dizzy", "wavy", "The hard-hat rat knocked out after the second hit."),
    "whack_rat_c_down": ("c", "closed", "smirk", "The hard-hat rat ducking into its hole."),
}

for _name, (_look, _eyes_kind, _mouth_kind, _note) in RAT_FACES.items():
    PIECES[_name] = svg("-80 -150 160 172", rat_svg(_look, _eyes_kind, _mouth_kind),
                        _note + " Origin at the hole's opening.")


@piece("whack_hat", "-62 -48 124 60", "A yellow hard hat with a brim and a stripe; origin at the middle of its rim.")
def _():
    return f'''  <path d="M -40 -4 C -42 -34 -22 -46 0 -46 C 22 -46 42 -34 40 -4 Z" fill="{YELLOW}" {OUTLINE}/>
  <rect x="-58" y="-8" width="116" height="14" rx="7" fill="{YELLOW}" {OUTLINE}/>
  <path d="M -6 -44 L -6 -6 M 6 -44 L 6 -6" stroke="{ORANGE}" stroke-width="6"/>
  <path d="M -28 -26 C -24 -36 -14 -40 -6 -40" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round" opacity="0.8"/>'''


@piece("whack_ko_stars", "-52 -24 104 48", "Three little stars that circle a knocked-out head; origin at their centre.")
def _():
    def star(cx, cy, r):
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            pts.append(f"{cx + rr * math.cos(a):.1f} {cy + rr * math.sin(a):.1f}")
        return f'<path d="M {" L ".join(pts)} Z" fill="{YELLOW}" {THIN}/>'
    return f"  {star(-34, 4, 14)} {star(0, -8, 16)} {star(34, 4, 14)}"


@piece("whack_pow", "-70 -50 140 100", "The flash of a hit: a jagged yellow burst; origin at its centre.")
def _():
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        r = 62 if i % 2 == 0 else 30
        pts.append(f"{r * math.cos(a):.1f} {r * 0.7 * math.sin(a):.1f}")
    return f'''  <path d="M {" L ".join(pts)} Z" fill="{YELLOW}" {OUTLINE}/>
  <ellipse cx="0" cy="0" rx="20" ry="12" fill="{WHITE}"/>'''


@piece("whack_dust", "-40 -16 80 30", "A puff of dirt as a rat pops up or ducks; origin at its foot.")
def _():
    return f'''  <g fill="{WOOD_LIGHT}" {THIN}><circle cx="-22" cy="0" r="11"/><circle cx="0" cy="-4" r="13"/><circle cx="22" cy="0" r="11"/></g>'''


# ---- the hammer ----------------------------------------------------------------------------------------------------------

@piece("whack_hammer", "-258 -66 284 132",
       "A big soft mallet lying on its side: the grip at the origin, the handle to the left, the red head across its "
       "end; its striking face (the head's lower end) is at (-200, 56).")
def _():
    return f'''  <rect x="-176" y="-11" width="192" height="22" rx="11" fill="{BARK}" {OUTLINE}/>
  <rect x="-40" y="-14" width="60" height="28" rx="12" fill="{TEAL}" {OUTLINE}/>
  <path d="M -34 -4 L 14 -4" stroke="{WHITE}" stroke-width="4" stroke-linecap="round" opacity="0.6"/>
  <rect x="-244" y="-56" width="88" height="112" rx="24" fill="{CORAL}" {OUTLINE}/>
  <rect x="-244" y="-56" width="88" height="22" rx="11" fill="{YELLOW}" {OUTLINE}/>
  <rect x="-244" y="34" width="88" height="22" rx="11" fill="{YELLOW}" {OUTLINE}/>
  <path d="M -172 -26 L -172 20" stroke="{CORAL_SHADE}" stroke-width="10" stroke-linecap="round"/>
  <path d="M -230 -22 L -230 14" stroke="{WHITE}" stroke-width="7" stroke-linecap="round" opacity="0.7"/>'''


# ---- the score sign, the count-in, the cover, the sound button ------------------------------------------------------------

@piece("whack_timer_sign", "-156 -6 312 190",
       "The wooden score sign at the top of the board: a clock for the time, a rat for the score and a strip for the "
       "best score; origin at the middle of its top edge. The numbers are text fields of the game.")
def _():
    return f'''  <rect x="-150" y="0" width="300" height="178" rx="34" fill="{BARK}" {OUTLINE}/>
  <rect x="-138" y="10" width="276" height="158" rx="26" fill="{CREAM}" {THIN}/>
  <path d="M -132 24 C -126 16 -116 14 -104 14" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>
  <circle cx="-106" cy="46" r="24" fill="{WHITE}" {OUTLINE}/>
  <path d="M -106 46 L -106 32 M -106 46 L -96 52" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>
  <rect x="-118" y="18" width="24" height="6" rx="3" fill="{CORAL}" {THIN}/>
  <g transform="translate(-106 126) scale(0.32)">{rat_svg("a", "cheeky", "grin", paws=False)}</g>
  <path d="M -130 142 L 130 142" stroke="{BARK}" stroke-width="3" stroke-linecap="round" opacity="0.6"/>'''


def _count_piece(n):
    @piece(f"whack_count_{n}", "-120 -120 240 240", f"The count-in's {n}: a big number in a sunny disc; origin at its centre.")
    def _():
        return f'''  <circle cx="0" cy="0" r="112" fill="{YELLOW}" {outline(6)}/>
  <circle cx="0" cy="0" r="92" fill="{ORANGE}" opacity="0.25"/>
  <path d="M -70 -50 C -56 -74 -30 -88 -6 -90" fill="none" stroke="{WHITE}" stroke-width="10" stroke-linecap="round" opacity="0.8"/>
  {label(str(n), 0, 56, 168, WHITE, NAVY, 14)}'''


for _n in (3, 2, 1):
    _count_piece(_n)


@piece("whack_overlay", "0 0 40 40", "The cover laid over the board while no game runs: a navy veil, stretched over "
                                     "the board by its timeline.")
def _():
    return f'  <rect x="0" y="0" width="40" height="40" fill="{NAVY}" opacity="0.55"/>'


def _speaker(muted):
    waves = (f'<path d="M 58 -14 L 74 10 M 74 -14 L 58 10" stroke="{CORAL_SHADE}" stroke-width="7" stroke-linecap="round"/>'
             if muted else
             f'<path d="M 56 -14 Q 64 -2 56 10 M 64 -24 Q 78 -2 64 20" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>')
    return f'''  <circle cx="44" cy="0" r="40" fill="{TEAL if not muted else LILAC}" {OUTLINE}/>
  <path d="M 14 -30 C 22 -38 34 -40 44 -40" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.7"/>
  <path d="M 20 -10 L 32 -10 L 46 -24 L 46 20 L 32 6 L 20 6 Z" fill="{WHITE}" {THIN}/>
  {waves}'''


@piece("whack_mute_on", "-2 -44 92 88", "The sound button with sound on: a speaker with waves; origin at its left edge.")
def _():
    return _speaker(False)


@piece("whack_mute_off", "-2 -44 92 88", "The sound button while muted: the speaker crossed out; origin at its left edge.")
def _():
    return _speaker(True)


# ---- panels and their buttons ---------------------------------------------------------------------------------------------

PANEL_W, PANEL_H = 480, 620


def _card(color):
    """A card's coloured band; its title is a text field of the timeline (whack.py), in the app's language."""
    return f'''  <path d="M -236 -220 L -236 -258 C -236 -284 -214 -306 -188 -306 L 188 -306 C 214 -306 236 -284 236 -258 L 236 -220 Z" fill="{color}" {outline(6)}/>
  <path d="M -200 -282 C -190 -292 -176 -296 -160 -296" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round" opacity="0.7"/>'''


@piece("whack_panel_intro", "-240 -310 480 620",
       "The how-to-play card: a title, then pictures: tap the rat, the hard-hat rat takes two taps, never tap the "
       "robot; origin at its centre.")
def _():
    rat = rat_svg("a", "cheeky", "grin")
    hat_rat = rat_svg("c", "bold", "smirk")
    back = PIECES["whack_hole_back"][1]
    front = PIECES["whack_hole_front"][1]
    hat = PIECES["whack_hat"][1]

    def hole_with(x, y, inner, s=0.62):
        return f'<g transform="translate({x} {y}) scale({s})">{back}{inner}{front}</g>'

    def tap(x, y):
        """A little mallet striking down at (x, y): one per hit the rat takes."""
        return (f'<g transform="translate({x} {y}) rotate(-30)">'
                f'<rect x="-5" y="-44" width="10" height="40" rx="5" fill="{BARK}" {THIN}/>'
                f'<rect x="-20" y="-12" width="40" height="24" rx="8" fill="{CORAL}" {THIN}/></g>')
    return f'''{_card(CORAL)}
  {hole_with(-110, -115, rat)} {tap(-40, -180)}
  <path d="M -20 -155 L 20 -155 M 8 -167 L 20 -155 L 8 -143" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
  {label("+1", 100, -135, 60, YELLOW, NAVY, 10)}
  {hole_with(-110, 25, hat_rat + f'<g transform="translate(0 -124)">{hat}</g>')} {tap(-46, -47)} {tap(-28, -15)}
  <path d="M -20 -15 L 20 -15 M 8 -27 L 20 -15 L 8 -3" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
  {label("+1", 100, 5, 60, YELLOW, NAVY, 10)}'''


@piece("whack_no_robot", "-150 -70 300 140",
       "A red 'no' ring drawn over the little robot in a hole on the how-to-play card; origin at the ring's centre.")
def _():
    return f'''  <circle cx="0" cy="-8" r="62" fill="none" stroke="{CORAL_SHADE}" stroke-width="12"/>
  <path d="M -44 -52 L 44 36" stroke="{CORAL_SHADE}" stroke-width="12" stroke-linecap="round"/>'''


@piece("whack_panel_over", "-240 -310 480 620",
       "The game-over card with a place for the title, the score under a rat and the best score; origin at its centre.")
def _():
    return f'''{_card(TEAL)}
  <rect x="-170" y="-120" width="340" height="150" rx="36" fill="{WHITE}" {THIN}/>
  <g transform="translate(-118 6) scale(0.5)">{rat_svg("a", "dizzy", "wavy", paws=False)}</g>'''


@piece("whack_title_timeup", "-220 -50 440 100", "The clock beside the game-over title when time is up (the words are a "
                                                 "text field of the timeline).")
def _():
    return f'''  <circle cx="-180" cy="0" r="30" fill="{WHITE}" {OUTLINE}/>
  <path d="M -180 0 L -180 -18 M -180 0 L -167 8" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>
  <rect x="-192" y="-40" width="24" height="8" rx="4" fill="{CORAL}" {THIN}/>'''


@piece("whack_new_best", "-124 -62 298 124", "The new-best badge: a star rosette with ribbons and a pill for its words "
                                           "(a text field of the timeline); origin at its centre.")
def _():
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 52 if i % 2 == 0 else 26
        pts.append(f"{-70 + r * math.cos(a):.1f} {r * math.sin(a):.1f}")
    # The pill runs from under the star to well past the words, which start clear of the star's tips.
    return f'''  <rect x="-40" y="-30" width="210" height="60" rx="30" fill="{CORAL}" {OUTLINE}/>
  <path d="M -96 30 L -104 58 L -88 50 L -80 60 L -74 34 Z M -64 34 L -58 60 L -50 50 L -34 58 L -44 30 Z" fill="{TEAL}" {OUTLINE}/>
  <path d="M {" L ".join(pts)} Z" fill="{YELLOW}" {OUTLINE}/>
  <circle cx="-70" cy="0" r="6" fill="{WHITE}"/>'''
