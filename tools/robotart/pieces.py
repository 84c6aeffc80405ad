"""The robot's SVG art pieces, as text: written to assets/art/pieces/robot/ by make_robot_art.py.

Every piece has its registration point at (0, 0): joints sit on their pivot (a leg on its hip, an arm part on its
shoulder or elbow, a hand on its wrist), face parts on the centre of the head, the body on the middle of its base.
Left-side parts are drawn for the robot's screen-left side; the rig mirrors them for the right.
"""

NAVY = "#2D3047"
TEAL = "#5EC4C9"
SHADE = "#3E9FA6"
LIGHT = "#E8FAFA"
YELLOW = "#FFD93D"
ORANGE = "#FF9F43"
CORAL = "#FF6B6B"
LILAC = "#B49FDC"
WHITE = "#FFFFFF"
OUT = f'stroke="{NAVY}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"'
THIN = f'stroke="{NAVY}" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"'


def svg(view, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{view}">\n'
            f'  <!-- {note} -->\n{body}\n</svg>\n')


PIECES = {}


def piece(name, view, note):
    def wrap(fn):
        PIECES[name] = svg(view, fn(), note)
        return fn
    return wrap


# ---- body, legs, neck -----------------------------------------------------------------------------------------------

@piece("gadgel_shadow", "-140 -24 280 48", "Soft ground shadow under the feet; the origin is its centre.")
def _():
    return f'<ellipse cx="0" cy="0" rx="136" ry="20" fill="{NAVY}" opacity="0.2"/>'


@piece("gadgel_leg", "-60 -22 120 124", "A short leg with a round shoe; origin at the hip, the sole 95 units below.")
def _():
    return f'''  <g {OUT}>
    <rect x="-24" y="-16" width="48" height="84" rx="20" fill="{SHADE}"/>
    <path d="M -54 92 C -56 66 -36 54 -6 54 C 26 54 48 66 46 92 Z" fill="{ORANGE}"/>
  </g>
  <path d="M -20 -4 L 20 -4 M -20 18 L 20 18 M -20 40 L 20 40" fill="none" stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round" opacity="0.6"/>
  <path d="M -40 74 C -34 64 -22 60 -10 60" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.8"/>'''


@piece("gadgel_body", "-156 -656 312 662",
       "The tall rounded body with its chest panel, screen frame, buttons and tummy hatch; origin at the middle of "
       "the base. The screen's content is a separate piece centred on (0, -520).")
def _():
    return f'''  <rect x="-150" y="-650" width="300" height="650" rx="96" fill="{TEAL}" {OUT}/>
  <path d="M 112 -600 C 140 -560 146 -500 146 -420 L 146 -110 C 146 -40 110 -6 40 -4 C 96 -24 118 -70 118 -130 L 118 -430 C 118 -500 116 -560 112 -600 Z" fill="{SHADE}"/>
  <path d="M -118 -560 C -110 -600 -90 -620 -60 -630" fill="none" stroke="{WHITE}" stroke-width="10" stroke-linecap="round" opacity="0.85"/>
  <path d="M -126 -480 L -126 -520" fill="none" stroke="{WHITE}" stroke-width="10" stroke-linecap="round" opacity="0.85"/>
  <rect x="-108" y="-612" width="216" height="184" rx="40" fill="{LIGHT}" {OUT}/>
  <rect x="-84" y="-590" width="168" height="140" rx="26" fill="{NAVY}"/>
  <path d="M -70 -572 C -62 -580 -50 -582 -38 -582" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round" opacity="0.35"/>
  <g {OUT}>
    <circle cx="-62" cy="-374" r="20" fill="{YELLOW}"/>
    <circle cx="0" cy="-374" r="20" fill="{CORAL}"/>
    <circle cx="62" cy="-374" r="20" fill="{LILAC}"/>
  </g>
  <g fill="{WHITE}" opacity="0.8"><circle cx="-68" cy="-381" r="5"/><circle cx="-6" cy="-381" r="5"/><circle cx="56" cy="-381" r="5"/></g>
  <rect x="-86" y="-316" width="172" height="170" rx="34" fill="{SHADE}" {THIN}/>
  <g fill="{NAVY}"><circle cx="-66" cy="-296" r="5"/><circle cx="66" cy="-296" r="5"/><circle cx="-66" cy="-166" r="5"/><circle cx="66" cy="-166" r="5"/></g>
  <path d="M -40 -231 L 40 -231" stroke="{NAVY}" stroke-width="6" stroke-linecap="round" opacity="0.5"/>
  <rect x="-150" y="-96" width="300" height="22" fill="{SHADE}" opacity="0.7"/>
  <path d="M -148 -96 L 148 -96" stroke="{NAVY}" stroke-width="2.5"/>'''


@piece("gadgel_neck", "-48 -52 96 60", "The neck between body and head; origin on the top of the body.")
def _():
    return f'''  <rect x="-40" y="-46" width="80" height="50" rx="12" fill="{SHADE}" {OUT}/>
  <path d="M -38 -30 L 38 -30 M -38 -14 L 38 -14" stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round"/>'''


# ---- head and face ----------------------------------------------------------------------------------------------------

@piece("gadgel_head", "-206 -106 412 212",
       "The wide head with its ear bolts, face plate and cheeks; origin at its centre. Eyes and mouth are separate.")
def _():
    return f'''  <g {OUT}>
    <rect x="-200" y="-30" width="36" height="60" rx="18" fill="{ORANGE}"/>
    <rect x="164" y="-30" width="36" height="60" rx="18" fill="{ORANGE}"/>
    <rect x="-175" y="-100" width="350" height="200" rx="72" fill="{TEAL}"/>
  </g>
  <path d="M -172 40 C -150 90 -110 98 -60 98 L 60 98 C 110 98 150 90 172 40 L 172 60 C 160 90 130 98 100 98 L -100 98 C -130 98 -160 90 -172 60 Z" fill="{SHADE}"/>
  <path d="M -140 -50 C -130 -74 -110 -86 -80 -88" fill="none" stroke="{WHITE}" stroke-width="9" stroke-linecap="round" opacity="0.85"/>
  <circle cx="-190" cy="-14" r="4" fill="{WHITE}" opacity="0.8"/>
  <circle cx="174" cy="-14" r="4" fill="{WHITE}" opacity="0.8"/>
  <rect x="-138" y="-70" width="276" height="140" rx="56" fill="{LIGHT}" {OUT}/>
  <ellipse cx="-106" cy="36" rx="16" ry="10" fill="{CORAL}" opacity="0.55"/>
  <ellipse cx="106" cy="36" rx="16" ry="10" fill="{CORAL}" opacity="0.55"/>'''


@piece("gadgel_antenna", "-22 -70 44 76", "The antenna stalk and its bulb; origin at its foot on top of the head.")
def _():
    return f'''  <g {OUT}>
    <rect x="-6" y="-40" width="12" height="44" rx="6" fill="{SHADE}"/>
    <circle cx="0" cy="-48" r="16" fill="{YELLOW}"/>
  </g>
  <circle cx="-5" cy="-54" r="5" fill="{WHITE}"/>'''


def _glow(color):
    return f'''  <circle cx="0" cy="0" r="34" fill="{color}" opacity="0.18"/>
  <circle cx="0" cy="0" r="25" fill="{color}" opacity="0.3"/>
  <circle cx="0" cy="0" r="17" fill="{color}" opacity="0.55"/>'''


@piece("gadgel_glow", "-36 -36 72 72", "The antenna light's glow; origin at the bulb's centre.")
def _():
    return _glow(YELLOW)


@piece("gadgel_glow_rec", "-36 -36 72 72", "The antenna light glowing coral while the robot listens.")
def _():
    return _glow(CORAL)


EYE_X = 60
EYE_Y = -12


@piece("gadgel_eyes_white", "-104 -56 208 88", "The whites of both eyes, open; origin at the head's centre.")
def _():
    return f'''  <g {OUT} fill="{WHITE}"><circle cx="-60" cy="-12" r="40"/><circle cx="60" cy="-12" r="40"/></g>'''


@piece("gadgel_pupils", "-86 -38 172 52", "Both pupils with their shine; origin where they look straight ahead.")
def _():
    return f'''  <g fill="{NAVY}"><circle cx="-58" cy="-14" r="22"/><circle cx="62" cy="-14" r="22"/></g>
  <g fill="{WHITE}"><circle cx="-65" cy="-23" r="8"/><circle cx="55" cy="-23" r="8"/><circle cx="-50" cy="-6" r="3.5"/><circle cx="70" cy="-6" r="3.5"/></g>'''


@piece("gadgel_eyes_wide", "-110 -64 220 104", "Big surprised eyes with small pupils.")
def _():
    return f'''  <g {OUT} fill="{WHITE}"><circle cx="-60" cy="-14" r="46"/><circle cx="60" cy="-14" r="46"/></g>
  <g fill="{NAVY}"><circle cx="-60" cy="-14" r="15"/><circle cx="60" cy="-14" r="15"/></g>
  <g fill="{WHITE}"><circle cx="-65" cy="-20" r="5"/><circle cx="55" cy="-20" r="5"/></g>'''


@piece("gadgel_eyes_half", "-104 -56 208 88", "Half-shut, sleepy eyes (also the in-between frame of a blink).")
def _():
    return f'''  <g {OUT}>
    <path d="M -100 -12 A 40 40 0 0 0 -20 -12 Z" fill="{WHITE}"/>
    <path d="M 20 -12 A 40 40 0 0 0 100 -12 Z" fill="{WHITE}"/>
  </g>
  <g fill="{NAVY}"><path d="M -80 -10 A 20 20 0 0 0 -40 -10 Z"/><path d="M 40 -10 A 20 20 0 0 0 80 -10 Z"/></g>
  <path d="M -100 -12 L -20 -12 M 20 -12 L 100 -12" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'''


@piece("gadgel_eyes_closed", "-104 -36 208 52", "Closed eyes: two soft downward curves.")
def _():
    return f'''  <path d="M -94 -10 Q -60 18 -26 -10 M 26 -10 Q 60 18 94 -10" fill="none" stroke="{NAVY}" stroke-width="7" stroke-linecap="round"/>'''


@piece("gadgel_eyes_happy", "-104 -48 208 60", "Happy squeezed eyes: two upward arches.")
def _():
    return f'''  <path d="M -92 0 Q -60 -46 -28 0 M 28 0 Q 60 -46 92 0" fill="none" stroke="{NAVY}" stroke-width="8" stroke-linecap="round"/>'''


@piece("gadgel_eyes_squint", "-104 -48 208 72", "Squeezed-shut eyes after a bump: > <.")
def _():
    return f'''  <path d="M -90 -38 L -34 -12 L -90 14 M 90 -38 L 34 -12 L 90 14" fill="none" stroke="{NAVY}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'''


@piece("gadgel_eyes_dizzy", "-104 -56 208 88", "Dizzy spiral eyes after a head spin.")
def _():
    def spiral(cx):
        return (f'<path d="M {cx} -12 m 0 0 a 6 6 0 0 1 12 0 a 12 12 0 0 1 -24 0 a 18 18 0 0 1 36 0 '
                f'a 24 24 0 0 1 -48 0 a 30 30 0 0 1 60 0" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>')
    return f'''  <g {OUT} fill="{WHITE}"><circle cx="-60" cy="-12" r="40"/><circle cx="60" cy="-12" r="40"/></g>
  {spiral(-66)}
  {spiral(54)}'''


def _mouth(body, view="-60 -34 120 68"):
    return view, body


MOUTHS = {
    "smile": ("Closed smile.", f'<path d="M -30 -6 Q 0 18 30 -6" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'),
    "grin": ("Wide open grin with a tongue.",
             f'<path d="M -40 -12 L 40 -12 Q 38 26 0 26 Q -38 26 -40 -12 Z" fill="{NAVY}" {OUT}/>'
             f'<path d="M -20 20 Q 0 6 20 20 Q 10 26 0 26 Q -10 26 -20 20 Z" fill="{CORAL}"/>'),
    "o": ("Small round 'oo' mouth.", f'<ellipse cx="0" cy="2" rx="12" ry="14" fill="{NAVY}" {OUT}/>'),
    "open": ("Open talking mouth (an 'ah').",
             f'<path d="M -28 -10 Q 0 -16 28 -10 Q 26 22 0 22 Q -26 22 -28 -10 Z" fill="{NAVY}" {OUT}/>'
             f'<path d="M -14 16 Q 0 8 14 16 Q 8 22 0 22 Q -8 22 -14 16 Z" fill="{CORAL}"/>'),
    "e": ("Wide, flat talking mouth (an 'ee').",
          f'<path d="M -34 -6 Q 0 -12 34 -6 Q 30 12 0 12 Q -30 12 -34 -6 Z" fill="{NAVY}" {OUT}/>'),
    "wide": ("Big cheering mouth.",
             f'<path d="M -46 -16 Q 0 -24 46 -16 Q 44 30 0 30 Q -44 30 -46 -16 Z" fill="{NAVY}" {OUT}/>'
             f'<path d="M -24 22 Q 0 6 24 22 Q 12 30 0 30 Q -12 30 -24 22 Z" fill="{CORAL}"/>'),
    "flat": ("Neutral, slightly pressed mouth.", f'<path d="M -22 2 Q 0 6 22 2" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'),
    "wavy": ("Wobbly mouth (dizzy, flustered).", f'<path d="M -32 2 Q -24 -8 -16 2 Q -8 12 0 2 Q 8 -8 16 2 Q 24 12 32 2" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>'),
    "yawn": ("Tall yawning mouth.", f'<ellipse cx="0" cy="4" rx="20" ry="28" fill="{NAVY}" {OUT}/><ellipse cx="0" cy="22" rx="11" ry="7" fill="{CORAL}"/>'),
}
for _name, (_note, _body) in MOUTHS.items():
    PIECES[f"gadgel_mouth_{_name}"] = svg("-52 -34 104 70", "  " + _body,
                                          f"{_note} Origin at the middle of the mouth, 45 below the head's centre.")


# ---- chest screen -----------------------------------------------------------------------------------------------------

def _screen(name, note, body):
    PIECES[f"gadgel_screen_{name}"] = svg("-80 -66 160 132", body, f"Chest screen: {note}. Origin at the screen's centre.")


_screen("smile", "a glowing smile, at rest",
        f'  <g fill="none" stroke="{YELLOW}" stroke-width="8" stroke-linecap="round"><path d="M -30 -18 L -30 -6 M 30 -18 L 30 -6"/><path d="M -36 14 Q 0 38 36 14"/></g>')
_screen("heart", "a heart",
        f'  <path d="M 0 36 C -50 4 -46 -34 -20 -34 C -8 -34 0 -24 0 -16 C 0 -24 8 -34 20 -34 C 46 -34 50 4 0 36 Z" fill="{CORAL}"/>')
_screen("note", "a music note",
        f'  <g fill="{YELLOW}"><ellipse cx="-16" cy="26" rx="16" ry="12"/><ellipse cx="28" cy="16" rx="16" ry="12"/></g>'
        f'<path d="M -2 26 L -2 -34 L 42 -44 L 42 16" fill="none" stroke="{YELLOW}" stroke-width="7" stroke-linejoin="round"/>')
for _i, _hs in enumerate([(10, 22, 14, 24, 10), (26, 14, 40, 18, 24), (18, 40, 24, 36, 16)]):
    _bars = "".join(f'<rect x="{-56 + 24 * k}" y="{-h}" width="14" height="{2 * h}" rx="7"/>' for k, h in enumerate(_hs))
    _screen(f"bars{_i + 1}", f"sound bars, step {_i + 1}", f'  <g fill="{TEAL}">{_bars}</g>')
_screen("zzz", "a sleepy zz",
        f'  <g fill="none" stroke="{LILAC}" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"><path d="M -40 -10 L -10 -10 L -40 24 L -10 24"/><path d="M 8 -34 L 36 -34 L 8 -4 L 36 -4"/></g>')
_screen("star", "a star", f'  <path d="M 0 -40 L 11 -13 L 40 -12 L 17 6 L 25 34 L 0 18 L -25 34 L -17 6 L -40 -12 L -11 -13 Z" fill="{YELLOW}" stroke="{YELLOW}" stroke-width="4" stroke-linejoin="round"/>')
_screen("ouch", "a bump mark", f'  <g fill="none" stroke="{CORAL}" stroke-width="8" stroke-linecap="round"><path d="M -30 -26 L 30 26 M 30 -26 L -30 26"/></g>')


# ---- arms and hands ---------------------------------------------------------------------------------------------------

@piece("gadgel_shoulder", "-54 -54 108 108", "The round shoulder joint; origin at its centre, the arm's pivot.")
def _():
    return f'''  <circle cx="0" cy="0" r="48" fill="{TEAL}" {OUT}/>
  <path d="M 20 38 A 44 44 0 0 0 42 -10 L 44 6 A 46 46 0 0 1 8 46 Z" fill="{SHADE}"/>
  <path d="M -30 -18 C -24 -30 -12 -36 0 -36" fill="none" stroke="{WHITE}" stroke-width="7" stroke-linecap="round" opacity="0.85"/>'''


@piece("gadgel_upper_arm", "-28 -8 56 196", "Upper arm, hanging down from the shoulder pivot at its origin; the elbow is 170 below.")
def _():
    return f'''  <rect x="-22" y="-2" width="44" height="188" rx="22" fill="{SHADE}" {OUT}/>
  <path d="M -20 60 L 20 60 M -20 90 L 20 90 M -20 120 L 20 120" stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round" opacity="0.6"/>'''


@piece("gadgel_lower_arm", "-32 -32 64 176", "Forearm with its elbow ball at the origin; the wrist is 125 below.")
def _():
    return f'''  <g {OUT}>
    <rect x="-20" y="0" width="40" height="138" rx="20" fill="{TEAL}"/>
    <rect x="-24" y="106" width="48" height="30" rx="12" fill="{ORANGE}"/>
    <circle cx="0" cy="0" r="26" fill="{TEAL}"/>
  </g>
  <path d="M -14 -10 C -10 -18 -2 -20 4 -20" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round" opacity="0.85"/>'''


def _fingers(spread, length, curl=0):
    out = []
    for k, a in enumerate((-spread, 0, spread)):
        ln = length + (6 if k == 1 else 0)
        out.append(f'<rect x="-11" y="0" width="22" height="{ln}" rx="11" fill="{TEAL}" transform="translate(0 50) rotate({a}) translate(0 {curl})"/>')
    return "".join(out)


@piece("gadgel_hand_rest", "-56 -8 112 124", "Relaxed hand hanging from the wrist at its origin: round palm, three soft fingers.")
def _():
    return f'''  <g {OUT}>{_fingers(24, 44, 10)}<circle cx="0" cy="44" r="38" fill="{TEAL}"/></g>
  <path d="M -22 22 C -16 14 -8 12 0 12" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.85"/>'''


@piece("gadgel_hand_open", "-76 -8 152 140", "Open hand, three fingers spread wide (waves, high fives); origin at the wrist.")
def _():
    return f'''  <g {OUT}>{_fingers(36, 60, 16)}<circle cx="0" cy="44" r="40" fill="{TEAL}"/></g>
  <circle cx="0" cy="50" r="18" fill="{SHADE}" opacity="0.6"/>
  <path d="M -24 22 C -18 14 -10 12 0 12" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.85"/>'''


@piece("gadgel_hand_fist", "-50 -8 100 104", "Closed fist (knocks, punches in the air); origin at the wrist.")
def _():
    return f'''  <circle cx="0" cy="46" r="42" fill="{TEAL}" {OUT}/>
  <path d="M -26 62 Q -14 74 -2 62 M 2 66 Q 14 78 26 62" fill="none" stroke="{NAVY}" stroke-width="3" stroke-linecap="round"/>
  <path d="M -24 24 C -18 16 -10 14 0 14" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.85"/>'''


@piece("gadgel_hand_point", "-50 -8 100 160", "Fist with one finger pointing along the arm; origin at the wrist.")
def _():
    return f'''  <g {OUT}><rect x="-11" y="50" width="22" height="96" rx="11" fill="{TEAL}"/><circle cx="0" cy="46" r="40" fill="{TEAL}"/></g>
  <path d="M -24 24 C -18 16 -10 14 0 14" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" opacity="0.85"/>'''


# ---- effects and the bird ---------------------------------------------------------------------------------------------

@piece("gadgel_star", "-30 -30 60 60", "A little yellow star (cheers, sparks); origin at its centre.")
def _():
    return f'  <path d="M 0 -26 L 7 -8 L 26 -8 L 11 4 L 16 24 L 0 12 L -16 24 L -11 4 L -26 -8 L -7 -8 Z" fill="{YELLOW}" {THIN}/>'


@piece("gadgel_heart", "-30 -28 60 56", "A coral heart; origin at its centre.")
def _():
    return f'  <path d="M 0 22 C -34 0 -30 -24 -13 -24 C -5 -24 0 -17 0 -12 C 0 -17 5 -24 13 -24 C 30 -24 34 0 0 22 Z" fill="{CORAL}" {THIN}/>'


@piece("gadgel_note", "-30 -40 60 72", "A floating music note; origin at its centre.")
def _():
    return f'''  <g {THIN}><path d="M 6 16 L 6 -30 Q 20 -24 24 -10" fill="none" stroke-width="6"/><ellipse cx="-6" cy="18" rx="13" ry="10" fill="{LILAC}"/></g>'''


@piece("gadgel_zzz", "-28 -28 56 56", "One sleepy Z; origin at its centre.")
def _():
    return f'  <path d="M -16 -16 L 16 -16 L -16 16 L 16 16" fill="none" stroke="{LILAC}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'


@piece("gadgel_dust", "-46 -30 92 54", "A puff of dust where a foot lands; origin at its foot.")
def _():
    return f'''  <g fill="{WHITE}" {THIN}><circle cx="-22" cy="-6" r="16"/><circle cx="20" cy="-4" r="14"/><circle cx="0" cy="-14" r="20"/></g>'''


@piece("gadgel_bump", "-44 -44 88 88", "Burst lines around a bump; origin at the point of contact.")
def _():
    return f'''  <g fill="none" stroke="{ORANGE}" stroke-width="6" stroke-linecap="round"><path d="M 0 -38 L 0 -20 M 0 20 L 0 38 M -38 0 L -20 0 M 20 0 L 38 0 M -27 -27 L -15 -15 M 27 27 L 15 15 M -27 27 L -15 15 M 27 -27 L 15 -15"/></g>'''


@piece("gadgel_sweat", "-14 -22 28 40", "A drop of sweat; origin at its centre.")
def _():
    return f'  <path d="M 0 -18 C 8 -6 12 2 12 6 A 12 12 0 0 1 -12 6 C -12 2 -8 -6 0 -18 Z" fill="#8FD3FF" {THIN}/>'


@piece("gadgel_bird", "-40 -34 80 64", "A small round yellow bird with an orange beak, facing right; origin at its feet.")
def _():
    return f'''  <g {THIN}>
    <path d="M -8 0 L -10 -8 M 6 0 L 4 -8" fill="none" stroke-width="3"/>
    <path d="M -34 -20 L -24 -12 L -34 -8 Z" fill="{ORANGE}"/>
    <ellipse cx="-2" cy="-18" rx="26" ry="18" fill="{YELLOW}"/>
    <path d="M 22 -24 L 36 -20 L 22 -15 Z" fill="{ORANGE}"/>
  </g>
  <circle cx="12" cy="-24" r="3.5" fill="{NAVY}"/>
  <ellipse cx="14" cy="-14" rx="4" ry="2.5" fill="{CORAL}" opacity="0.6"/>'''


@piece("gadgel_bird_wing", "-6 -22 34 30", "The bird's wing; origin at the shoulder, where it turns to flap.")
def _():
    return f'  <path d="M 0 0 C 0 -14 14 -18 26 -16 C 20 -6 12 2 0 0 Z" fill="{ORANGE}" {THIN}/>'
