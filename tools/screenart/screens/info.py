"""The info menu, its five screens, the parental gate and the microphone popup.

Every one of them is an artwork the code places at the centre of the visible area, so the coordinates here are
relative to that centre: the visible area of every screen shape lies inside x -426..426, y -568..568, and on the
narrowest phone (1080 x 2340) only x -262..262 shows. Panels are 500 units wide, so each panel, its buttons and the
credits' scroll window fit that phone; they are at most 990 tall. Where the visible area leaves less than 24 units round
a panel (a 4:3 tablet shows only y -512..512) the code draws the panel and its buttons a little smaller.

    InfoPopupGraphics     veil, panel: close_btn and six big picture buttons (howToPlay_btn, visitGadgel_btn,
                          rateApp_btn, shareApp_btn, credits_btn, corner_btn), each with a small label for the grown-ups
    HowToPlayGraphics     veil, panel: three pictures (tap, swipe, speak to the robot) and the common buttons
    VisitGadgelGraphics   ... website_btn, twitter_btn, facebook_btn
    RateAppMenuGraphics   ... rateAppNow_btn
    ShareAppGraphics      ... twitter_btn, facebook_btn, email_btn
    CreditsGraphics       ... nimb_btn and the scrolling list scrollPane_mc
    ParentalGateGraphics  black_mc, panel: the grown-ups' instruction, continue_btn (hold it) in the ring of dots
                          holdRing_mc that fills as it is held; close_btn
    NoMicGraphics         black_mc, panel: a microphone struck through and continue_btn

The common buttons of the five screens: close_btn (a cross, top right), back_mc (an arrow, top left) and vexlo_btn
(the client firm's name on a pill, at the bottom). Pictures carry the meaning; the words are for the grown-ups.
"""
from palette import (NAVY, WHITE, CREAM, YELLOW, ORANGE, CORAL, LILAC, TEAL, LEAF, SKY, NIGHT, STONE, PINK, LIGHT,
                     OUTLINE, THIN, SHADE_OF, outline)
from kit import fmt, star_points

ICON = outline(7)
ICON5 = outline(5)
FONT = 'font-family="Comfortaa" font-weight="bold"'

PANEL_W, PANEL_H = 500, 990
TOP_Y = -430            # the row of back, title and close
BOTTOM_Y = 440          # the client firm's pill
MENU_PANEL_H = 900

# ---- icons, drawn for a face of radius 100 about (0, 0) ------------------------------------------------------------

CROSS = f'''
    <path d="M -34 -34 L 34 34 M 34 -34 L -34 34" fill="none" stroke="{NAVY}" stroke-width="22" stroke-linecap="round"/>
    <path d="M -34 -34 L 34 34 M 34 -34 L -34 34" fill="none" stroke="{WHITE}" stroke-width="9" stroke-linecap="round"/>'''

ARROW_BACK = f'''
    <path d="M 44 -16 L -6 -16 L -6 -46 L -56 0 L -6 46 L -6 16 L 44 16 Z" fill="{WHITE}" {ICON}/>'''

TICK = f'''
    <path d="M -46 4 L -14 36 L 48 -32" fill="none" stroke="{NAVY}" stroke-width="26" stroke-linecap="round" stroke-linejoin="round"/>
    <path d="M -46 4 L -14 36 L 48 -32" fill="none" stroke="{WHITE}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'''


def robot_head(cx=0, cy=0, k=1.0):
    """The robot's face as the buttons show it: a teal rounded head with two big eyes and an antenna."""
    def s(v):
        return fmt(v * k)
    return f'''
    <g transform="translate({fmt(cx)} {fmt(cy)})">
      <path d="M 0 {s(-52)} L 0 {s(-72)}" stroke="{NAVY}" stroke-width="{s(7)}" stroke-linecap="round"/>
      <circle cx="0" cy="{s(-78)}" r="{s(10)}" fill="{CORAL}" stroke="{NAVY}" stroke-width="{s(6)}"/>
      <rect x="{s(-58)}" y="{s(-52)}" width="{s(116)}" height="{s(92)}" rx="{s(30)}" fill="{TEAL}" stroke="{NAVY}" stroke-width="{s(7)}" stroke-linejoin="round"/>
      <rect x="{s(-42)}" y="{s(-36)}" width="{s(84)}" height="{s(54)}" rx="{s(22)}" fill="{LIGHT}" stroke="{NAVY}" stroke-width="{s(5)}"/>
      <circle cx="{s(-18)}" cy="{s(-10)}" r="{s(10)}" fill="{NAVY}"/>
      <circle cx="{s(18)}" cy="{s(-10)}" r="{s(10)}" fill="{NAVY}"/>
      <circle cx="{s(-15)}" cy="{s(-13)}" r="{s(3.5)}" fill="{WHITE}"/>
      <circle cx="{s(21)}" cy="{s(-13)}" r="{s(3.5)}" fill="{WHITE}"/>
      <path d="M {s(-14)} {s(28)} C {s(-6)} {s(34)} {s(6)} {s(34)} {s(14)} {s(28)}" fill="none" stroke="{NAVY}" stroke-width="{s(6)}" stroke-linecap="round"/>
    </g>'''


def hand(cx, cy, k=1.0, rot=0):
    """A pointing hand, finger up, its fingertip at (cx, cy)."""
    return f'''
    <g transform="translate({fmt(cx)} {fmt(cy)}) rotate({fmt(rot)}) scale({fmt(k)})">
      <path d="M -9 0 C -9 -12 9 -12 9 0 L 9 46 C 14 40 30 40 32 52 C 40 48 52 52 52 64 C 60 62 70 68 68 82
               L 64 112 C 60 128 48 138 30 138 L 4 138 C -14 138 -24 128 -32 114 L -52 74 C -58 62 -44 54 -34 62
               L -9 84 Z" fill="{WHITE}" {ICON}/>
      <path d="M 9 46 L 9 80 M 32 52 L 32 82 M 52 64 L 52 86" fill="none" stroke="{NAVY}" stroke-width="5" stroke-linecap="round"/>
    </g>'''


QUESTION_ROBOT = robot_head(-10, 16, 0.8) + f'''
    <circle cx="50" cy="-48" r="30" fill="{YELLOW}" {ICON}/>
    <path d="M 40 -58 C 40 -72 62 -72 62 -58 C 62 -48 50 -48 50 -38" fill="none" stroke="{NAVY}" stroke-width="8" stroke-linecap="round"/>
    <circle cx="50" cy="-28" r="5" fill="{NAVY}"/>'''

HOUSE = f'''
    <g {ICON}>
      <path d="M -60 -4 L 0 -60 L 60 -4" fill="none" stroke-width="10"/>
      <path d="M -46 -12 L 0 -52 L 46 -12 L 46 58 L -46 58 Z" fill="{ORANGE}"/>
      <path d="M -54 -6 L 0 -58 L 54 -6 L 40 -6 L 0 -42 L -40 -6 Z" fill="{CORAL}"/>
      <rect x="-16" y="14" width="32" height="44" rx="14" fill="{TEAL}"/>
      <circle cx="26" cy="8" r="11" fill="{LIGHT}"/>
    </g>
    <circle cx="8" cy="38" r="3.5" fill="{NAVY}"/>'''


STAR = f'''
    <polygon points="{star_points(0, 4, 66, 30, 5)}" fill="{YELLOW}" {ICON}/>
    <path d="M -16 -14 L -4 -34" stroke="{WHITE}" stroke-width="7" stroke-linecap="round" opacity="0.9"/>'''

HEART = f'''
    <path d="M 0 58 C -40 30 -66 8 -66 -20 C -66 -44 -48 -58 -30 -58 C -16 -58 -6 -50 0 -38
             C 6 -50 16 -58 30 -58 C 48 -58 66 -44 66 -20 C 66 8 40 30 0 58 Z" fill="{CORAL}" {ICON}/>
    <path d="M -44 -22 C -44 -34 -36 -42 -26 -42" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round" opacity="0.9"/>'''

SCROLL = f'''
    <g {ICON}>
      <rect x="-44" y="-56" width="88" height="112" rx="12" fill="{WHITE}"/>
      <path d="M -44 -56 C -60 -56 -60 -30 -44 -30" fill="{CREAM}"/>
      <path d="M -26 -30 L 26 -30 M -26 -8 L 26 -8 M -26 14 L 14 14" fill="none" stroke-width="8"/>
    </g>
    <polygon points="{star_points(24, 38, 20, 9, 5)}" fill="{YELLOW}" {ICON5}/>'''

GLOBE = f'''
    <g {ICON}>
      <circle cx="0" cy="0" r="58" fill="{SKY}"/>
      <path d="M -30 -44 C -10 -40 -6 -20 -24 -10 C -40 -2 -34 20 -16 24 C 0 28 -6 48 -14 54" fill="{LEAF}" stroke-width="5"/>
      <path d="M 24 -50 C 20 -34 36 -28 50 -30" fill="none" stroke-width="5"/>
      <path d="M 28 10 C 46 6 54 20 44 36 C 36 48 24 40 24 28 Z" fill="{LEAF}" stroke-width="5"/>
    </g>'''

BUBBLE = f'''
    <path d="M 0 -54 C 38 -54 62 -32 62 -4 C 62 26 38 44 0 44 C -8 44 -16 43 -24 41 L -54 60 L -42 30
             C -56 20 -62 8 -62 -4 C -62 -32 -38 -54 0 -54 Z" fill="{WHITE}" {ICON}/>
    <circle cx="-24" cy="-4" r="8" fill="{NAVY}"/><circle cx="0" cy="-4" r="8" fill="{NAVY}"/>
    <circle cx="24" cy="-4" r="8" fill="{NAVY}"/>'''

FRIENDS = f'''
    <g {ICON}>
      <circle cx="-24" cy="-22" r="20" fill="{PINK}"/>
      <path d="M -60 50 C -60 14 -44 4 -24 4 C -4 4 12 14 12 50 Z" fill="{YELLOW}"/>
      <circle cx="28" cy="-14" r="18" fill="{PINK}"/>
      <path d="M -2 54 C -2 22 12 12 28 12 C 46 12 60 22 60 54 Z" fill="{TEAL}"/>
    </g>'''

ENVELOPE = f'''
    <g {ICON}>
      <rect x="-60" y="-40" width="120" height="82" rx="12" fill="{WHITE}"/>
      <path d="M -56 -34 L 0 10 L 56 -34" fill="none"/>
      <path d="M -56 38 L -16 -2 M 56 38 L 16 -2" fill="none" stroke-width="5"/>
    </g>
    <path d="M 0 40 C -18 28 -28 20 -28 10 C -28 2 -20 -2 -14 -2 C -8 -2 -3 1 0 6 C 3 1 8 -2 14 -2
             C 20 -2 28 2 28 10 C 28 20 18 28 0 40 Z" fill="{CORAL}" stroke="{NAVY}" stroke-width="4"/>'''

LOCK = f'''
    <g {ICON}>
      <path d="M -30 -8 L -30 -30 C -30 -68 30 -68 30 -30 L 30 -8" fill="none" stroke-width="14"/>
      <path d="M -30 -8 L -30 -30 C -30 -68 30 -68 30 -30 L 30 -8" fill="none" stroke="{STONE}" stroke-width="5"/>
      <rect x="-46" y="-12" width="92" height="72" rx="16" fill="{YELLOW}"/>
      <circle cx="0" cy="18" r="10" fill="{NAVY}"/>
      <path d="M 0 22 L 0 40" stroke-width="9"/>
    </g>'''

NO_MIC = f'''
    <g {ICON}>
      <rect x="-22" y="-62" width="44" height="76" rx="22" fill="{STONE}"/>
      <path d="M -40 -10 C -40 40 40 40 40 -10" fill="none"/>
      <path d="M 0 30 L 0 54 M -24 56 L 24 56" fill="none"/>
    </g>
    <path d="M -56 -56 L 56 56" stroke="{NAVY}" stroke-width="20" stroke-linecap="round"/>
    <path d="M -56 -56 L 56 56" stroke="{CORAL}" stroke-width="9" stroke-linecap="round"/>'''


# ---- helpers -------------------------------------------------------------------------------------------------------

def label(what, size, width, x=0, y=0, colour=NAVY, lines=1, hit=False):
    """Bold words drawn at run time in the app's language, fitted to a box `width` wide and `lines` lines high
    centred on (x, y); `hit`: taps on the words count for the control they belong to."""
    h = round(size * 1.25 * lines, 2)
    t = {"text": what, "size": size, "color": colour, "align": "center", "width": width, "height": h,
         "valign": "middle", "keys": [{"frame": 1, "x": round(x - width / 2, 2), "y": round(y - h / 2, 2)}]}
    if hit:
        t["hit"] = True
    return t


def full_area(art, name, colour, opacity, note):
    """A flat square that a timeline scales over the whole of every screen shape (x -426..426, y -568..568).

    Its square is 0..40 and the flat colour runs one unit past each side. Scaled twenty-fold and more, a
    texel of a small raster spans many pixels, and filtering blends the raster's outer half texel with the
    transparent gutter around it: without the margin the veil would fade out over the last pixels of the
    screen where the square meets its edge (12 pixels at 540x960)."""
    body = f'  <rect x="-1" y="-1" width="42" height="42" fill="{colour}" opacity="{opacity}"/>'
    return art.piece(name, (-1, -1, 42, 42), body, note)


def cover(art, piece, name=None):
    return art.child(piece, name=name, x=-426, y=-568, sx=852 / 40, sy=1136 / 40)


def pill(art, symbol, name, text, fill, width=220, height=92, size=34, note="A pill button with a firm's name"):
    """A pill button: its face, and its words drawn at run time over it (part of the control)."""
    w, h = width - 4, height - 4
    shade = SHADE_OF.get(fill, NAVY)
    body = (f'  <rect x="{fmt(-w / 2)}" y="{fmt(-h / 2)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(h / 2)}" '
            f'fill="{fill}" {OUTLINE}/>\n'
            f'  <path d="M {fmt(-w / 2 + 20)} {fmt(h / 2 - 10)} L {fmt(w / 2 - 20)} {fmt(h / 2 - 10)}" stroke="{shade}" '
            f'stroke-width="8" stroke-linecap="round" opacity="0.7"/>')
    art.piece(name, (-width / 2, -height / 2, width, height), body, note)
    return art.control(symbol, name, extra=[label(text, size, w - 36, y=-3)])


def labelled_button(art, symbol, face, radius, fill, icon, words, note):
    """A round picture button with its small label underneath (part of the control, so a tap on it counts)."""
    art.round_button(face, radius, fill, icon=icon, note=note)
    extra = []
    if words:
        # room for two lines under the button; one line stands in the middle of it
        extra = [label(words, 26, 2 * radius + 50, y=radius + 24, lines=2, hit=True)]
    return art.control(symbol, face, extra=extra)


def text(what, size, width, x, y, colour=NAVY, align="center", lines=None):
    """A run-time text child whose box's top left is (x, y): it wraps at width and, given `lines`, is made smaller
    to fit that many lines (the room the panel leaves it in every language)."""
    t = {"text": what, "size": size, "color": colour, "align": align, "width": width,
         "keys": [{"frame": 1, "x": x, "y": y}]}
    if lines:
        t["height"] = round(size * 1.25 * lines, 2)
    return t


# ---- the parts every information screen has ------------------------------------------------------------------------

def common_controls(art):
    art.round_button("info_close_face", 46, CORAL, icon=CROSS, note="Close: a white cross on coral.")
    art.control("InfoCloseButton", "info_close_face")
    art.round_button("info_back_face", 46, LILAC, icon=ARROW_BACK, note="Back to the menu: an arrow pointing left.")
    art.control("InfoBackButton", "info_back_face")
    pill(art, "InfoVexloButton", "info_vexlo_face", "Vexlo", SKY, note="The client firm's button: its name on a sky-blue pill.")
    art.rounded_panel("info_panel_face", PANEL_W, PANEL_H, fill=CREAM, note="The panel of an information screen.")
    full_area(art, "info_veil", NIGHT, 0.4, "A veil over the garden behind the menu and its screens.")


def screen_panel(art, symbol, title, children):
    """An information screen's panel; its title sits between the back and close buttons (x -144..144)."""
    base = [art.child("info_panel_face"),
            label(title, 34, 280, y=TOP_Y),
            art.child("InfoBackButton", name="back_mc", x=-190, y=TOP_Y),
            art.child("InfoCloseButton", name="close_btn", x=190, y=TOP_Y),
            art.child("InfoVexloButton", name="vexlo_btn", y=BOTTOM_Y)]
    art.symbol(symbol, base + children)


def screen(art, graphics, panel_symbol):
    # The panel starts off to the right; the code slides it in.
    art.symbol(graphics, [cover(art, "info_veil"), art.child(panel_symbol, name="panel", x=700)])


# ---- the menu ------------------------------------------------------------------------------------------------------

def menu(art):
    art.rounded_panel("menu_panel_face", PANEL_W, MENU_PANEL_H, fill=CREAM, note="The info menu's panel.")
    buttons = [
        ("MenuHowToPlayButton", "menu_howtoplay_face", TEAL, QUESTION_ROBOT, "How to Play", "howToPlay_btn", -115, -220),
        ("MenuVisitButton", "menu_visit_face", LEAF, HOUSE, "Visit GADGEL", "visitGadgel_btn", 115, -220),
        ("MenuRateButton", "menu_rate_face", LILAC, STAR, "Rate", "rateApp_btn", -115, 30),
        ("MenuShareButton", "menu_share_face", YELLOW, HEART, "Share", "shareApp_btn", 115, 30),
        ("MenuCreditsButton", "menu_credits_face", ORANGE, SCROLL, "Credits", "credits_btn", -115, 270),
    ]
    kids = [art.child("menu_panel_face"), label("Info", 48, 300, y=-375),
            art.child("InfoCloseButton", name="close_btn", x=190, y=-375)]
    for symbol, face, fill, icon, words, name, x, y in buttons:
        labelled_button(art, symbol, face, 88, fill, icon, words, f"The menu's {words} button.")
        kids.append(art.child(symbol, name=name, x=x, y=y))
    # The grown-ups' corner (its gear face is drawn with the corner's art, corner.py), behind the parental gate;
    # its label is drawn at run time.
    art.control("MenuCornerButton", "menu_corner_face", extra=[text("Grown-ups", 26, 246, -123, 88 + 8)])
    kids.append(art.child("MenuCornerButton", name="corner_btn", x=115, y=270))
    art.symbol("InfoMenuPanel", kids)
    # The code puts the panel 40 below the centre and slides it in from the right.
    art.symbol("InfoPopupGraphics", [cover(art, "info_veil"), art.child("InfoMenuPanel", name="panel", x=700, y=40)])


# ---- How to Play ---------------------------------------------------------------------------------------------------

def picture_card(art, name, drawing, note):
    body = (f'  <rect x="-98" y="-98" width="196" height="196" rx="36" fill="{SKY}" {OUTLINE}/>\n'
            f'  <path d="M -90 60 C -40 46 40 46 90 60 L 90 62 C 90 80 80 94 62 94 L -62 94 C -80 94 -90 80 -90 62 Z" '
            f'fill="{LEAF}" stroke="none"/>\n{drawing}')
    return art.piece(name, (-100, -100, 200, 200), body, note)


def how_to_play(art):
    tap = robot_head(0, 6, 0.9) + hand(22, 16, 0.55) + f'''
    <path d="M 30 0 C 40 -8 50 -8 58 0 M 36 -14 C 46 -24 60 -24 70 -14" fill="none" stroke="{CORAL}" stroke-width="6" stroke-linecap="round"/>'''
    swipe = robot_head(0, -4, 0.8) + f'''
    <path d="M -70 70 C -30 56 30 56 70 70" fill="none" stroke="{CORAL}" stroke-width="9" stroke-linecap="round" stroke-dasharray="2 16"/>
    <path d="M 56 56 L 78 72 L 54 84" fill="none" stroke="{CORAL}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>''' + hand(-30, 60, 0.45, -30)
    speak = robot_head(30, 10, 0.75) + f'''
    <g transform="translate(-52 -28)">
      <circle cx="0" cy="0" r="26" fill="{PINK}" {ICON5}/>
      <circle cx="-9" cy="-5" r="4" fill="{NAVY}"/><circle cx="9" cy="-5" r="4" fill="{NAVY}"/>
      <ellipse cx="0" cy="10" rx="8" ry="6" fill="{NAVY}"/>
    </g>
    <path d="M -22 -34 C -14 -40 -14 -50 -22 -56 M -12 -26 C 2 -38 2 -56 -12 -66" fill="none" stroke="{CORAL}" stroke-width="6" stroke-linecap="round"/>'''
    picture_card(art, "htp_tap", tap, "Tap GADGEL: a finger taps the robot's face.")
    picture_card(art, "htp_swipe", swipe, "Swipe: a finger strokes across below the robot.")
    picture_card(art, "htp_speak", speak, "Speak: a child talks and the robot listens.")
    rows = [("htp_tap", "Tap GADGEL or the garden", -250),
            ("htp_swipe", "Swipe to make GADGEL dance, spin or sleep", 0),
            ("htp_speak", "Talk to GADGEL and GADGEL talks back", 250)]
    kids = []
    for piece, caption, y in rows:
        kids.append(art.child(piece, x=-120, y=y))
        kids.append(text(caption, 28, 220, -10, y - 40, align="left", lines=5))
    screen_panel(art, "HowToPlayPanel", "How to Play", kids)
    screen(art, "HowToPlayGraphics", "HowToPlayPanel")


# ---- Visit, Rate, Share ----------------------------------------------------------------------------------------------

def visit(art):
    labelled_button(art, "VisitWebsiteButton", "visit_website_face", 80, LEAF, GLOBE, "Website", "The robot's website.")
    labelled_button(art, "VisitTwitterButton", "visit_twitter_face", 80, SKY, BUBBLE, "Twitter", "The robot's Twitter page.")
    labelled_button(art, "VisitFacebookButton", "visit_facebook_face", 80, LILAC, FRIENDS, "Facebook",
                    "The robot's Facebook page.")
    art.piece("visit_robot", (-110, -130, 220, 240), robot_head(0, 16, 1.6), "The robot, waving from its page.")
    kids = [art.child("visit_robot", y=-220),
            art.child("VisitWebsiteButton", name="website_btn", x=-115, y=40),
            art.child("VisitTwitterButton", name="twitter_btn", x=115, y=40),
            art.child("VisitFacebookButton", name="facebook_btn", y=240)]
    screen_panel(art, "VisitGadgelPanel", "Visit GADGEL", kids)
    screen(art, "VisitGadgelGraphics", "VisitGadgelPanel")


def rate(art):
    stars = "".join(f'<polygon points="{star_points(x, 0, 34, 15, 5)}" fill="{YELLOW}" {THIN}/>' for x in (-150, -75, 0, 75, 150))
    art.piece("rate_stars", (-190, -40, 380, 80), "  " + stars, "Five stars.")
    labelled_button(art, "RateNowButton", "rate_now_face", 110, LILAC, STAR, "Rate now", "Rate the app now: a big star.")
    kids = [art.child("rate_stars", y=-290),
            text("Do you like GADGEL? Tell other families in the app store.", 30, 420, -210, -220, lines=3),
            art.child("RateNowButton", name="rateAppNow_btn", y=90)]
    screen_panel(art, "RateAppPanel", "Rate GADGEL", kids)
    screen(art, "RateAppMenuGraphics", "RateAppPanel")


def share(art):
    labelled_button(art, "ShareTwitterButton", "share_twitter_face", 80, SKY, BUBBLE, "Twitter", "Share on Twitter.")
    labelled_button(art, "ShareFacebookButton", "share_facebook_face", 80, LILAC, FRIENDS, "Facebook",
                    "Share on Facebook.")
    labelled_button(art, "ShareEmailButton", "share_email_face", 80, YELLOW, ENVELOPE, "E-mail", "Share by e-mail.")
    art.piece("share_heart", (-70, -70, 140, 140), f'<g transform="scale(1)">{HEART}</g>', "A big heart.")
    kids = [art.child("share_heart", y=-280),
            art.child("ShareTwitterButton", name="twitter_btn", x=-115, y=-40),
            art.child("ShareFacebookButton", name="facebook_btn", x=115, y=-40),
            art.child("ShareEmailButton", name="email_btn", y=170)]
    screen_panel(art, "ShareAppPanel", "Share GADGEL", kids)
    screen(art, "ShareAppGraphics", "ShareAppPanel")


# ---- Credits -------------------------------------------------------------------------------------------------------

# The open components whose code or output the app ships, with their licences (from their Debian copyright files).
COMPONENTS = [
    ("SDL2", "Sam Lantinga and contributors", "zlib licence"),
    ("stb", "Sean Barrett and contributors", "MIT licence (or public domain)"),
    ("JSON for Modern C++", "Niels Lohmann", "MIT licence"),
    ("libcurl", "Daniel Stenberg and contributors", "curl licence"),
    ("libsoxr", "Rob Sykes and contributors", "GNU LGPL 2.1 or later"),
    ("OpenSSL", "The OpenSSL Project Authors", "Apache License 2.0"),
    ("Comfortaa font", "Johan Aakerlund", "SIL Open Font License 1.1"),
    ("FluidR3 General MIDI soundfont", "Frank Wen", "MIT licence; some of the app's sounds are played with it"),
    ("eSpeak NG voices", "Jonathan Duddington, Reece H. Dunn and contributors",
     "GNU GPL 3 or later; some of the app's sounds are spoken with them"),
    ("libvorbis (the sounds' encoder)", "Xiph.Org Foundation", "BSD 3-clause licence"),
]


def lines_of(what, size, width=470):
    """How many lines a text takes at run time (the rounded font averages about half an em a character)."""
    import math
    return max(1, math.ceil(len(what) * size * 0.52 / width))


def credits_list(art):
    """The scrolling content: 488 wide, starting at its top left (0, 0); the code measures its height."""
    kids = []
    y = 16
    def add(what, size, after, colour=NAVY):
        nonlocal y
        kids.append(text(what, size, 470, 8, y, colour))
        y += lines_of(what, size) * size * 1.25 + after
    add("GADGEL", 44, 8, TEAL)
    add("Made by Nimb", 32, 0)
    add("for Vexlo", 32, 28)
    add("Sounds, pictures and code: Nimb", 26, 34)
    add("Made with open components", 30, 22, CORAL)
    for name, who, licence in COMPONENTS:
        add(name, 28, 2)
        add(who, 22, 2)
        add(licence, 22, 30, TEAL)
    add("Their full licences come with the app, in its licenses folder.", 22, 24)
    add("Thank you to everybody who shares their work.", 24, 0)
    art.symbol("CreditsList", kids)
    return y


def credits(art):
    pill(art, "CreditsNimbButton", "credits_nimb_face", "Nimb", YELLOW, note="The maker's button: its name on a yellow pill.")
    # The window the list scrolls in: x -246..246, y -282..364 (the code clips to it), so that the two pills below
    # it stand clear of both the window and the panel's lower border.
    top, bottom = -282, 364
    h = bottom - top
    body = f'  <rect x="-246" y="{top}" width="492" height="{h}" rx="24" fill="{WHITE}"/>'
    art.piece("credits_window", (-248, top - 2, 496, h + 4), body, "The white window behind the scrolling credits.")
    # Its outline lies over the list, so lines cut at the window's edge disappear under it.
    # Cream fills the square corners outside the rounded ones (the list is clipped to a plain rectangle).
    corners = (f"M -247 {top + 24} L -247 {top - 1} L -222 {top - 1} A 24 24 0 0 0 -246 {top + 24} Z "
               f"M 247 {top + 24} L 247 {top - 1} L 222 {top - 1} A 24 24 0 0 1 246 {top + 24} Z "
               f"M -247 {bottom - 24} L -247 {bottom + 1} L -222 {bottom + 1} A 24 24 0 0 1 -246 {bottom - 24} Z "
               f"M 247 {bottom - 24} L 247 {bottom + 1} L 222 {bottom + 1} A 24 24 0 0 0 246 {bottom - 24} Z")
    frame = (f'  <path d="{corners}" fill="{CREAM}"/>\n'
             f'  <rect x="-246" y="{top}" width="492" height="{h}" rx="24" fill="none" stroke="{NAVY}" stroke-width="5"/>')
    art.piece("credits_window_frame", (-252, top - 6, 504, h + 12), frame, "The outline of the credits' window.")
    credits_list(art)
    kids = [art.child("credits_window"),
            art.child("CreditsList", name="scrollPane_mc", x=-245, y=-282),
            art.child("credits_window_frame"),
            text("Thank you!", 30, 440, -220, -360, TEAL, lines=1)]
    # The two firms' pills stand side by side at the bottom, between the window and the panel's border (vexlo_btn
    # is placed by screen_panel; moved here).
    pills_y = 426
    screen_panel(art, "CreditsPanel", "Credits", kids + [art.child("CreditsNimbButton", name="nimb_btn", x=120,
                                                                         y=pills_y)])
    panel = art.symbols["CreditsPanel"]
    for c in panel["children"]:
        if c.get("name") == "vexlo_btn":
            c["keys"] = [{"frame": 1, "x": -120, "y": pills_y}]
    screen(art, "CreditsGraphics", "CreditsPanel")


# ---- the parental gate and the microphone popup --------------------------------------------------------------------

HOLD_DOTS = 12        # the dots of the gate's hold ring
HOLD_RING_R = 136     # their distance from the continue button's centre (its face is 110 across the radius)


def gate(art):
    full_area(art, "gate_black", NIGHT, 0.88, "The gate's dark backdrop over every screen shape.")
    art.rounded_panel("gate_panel_face", PANEL_W, 700, fill=CREAM, note="The parental gate's panel.")
    art.round_button("gate_continue_face", 110, YELLOW, icon=LOCK, note="Hold to continue: a padlock on yellow.")
    art.control("GateContinueButton", "gate_continue_face",
                extra=[label("Hold 3 seconds", 28, 400, y=HOLD_RING_R + 62, lines=2, hit=True)])
    # The hold's progress: a ring of dots round the button, each lit (holdDot1_mc .. holdDot12_mc, clockwise from the
    # top) as another twelfth of the hold passes; the code lights them.
    art.piece("gate_hold_dot_off", (-12, -12, 24, 24), f'  <circle cx="0" cy="0" r="9" fill="{WHITE}" {THIN}/>',
              "A dot of the hold's ring, not yet lit.")
    art.piece("gate_hold_dot_on", (-16, -16, 32, 32), f'  <circle cx="0" cy="0" r="13" fill="{LEAF}" {OUTLINE}/>\n'
              f'  <circle cx="-4" cy="-4" r="4" fill="{WHITE}" opacity="0.8"/>', "A lit dot of the hold's ring.")
    import math
    ring = []
    for i in range(HOLD_DOTS):
        a = -math.pi / 2 + 2 * math.pi * i / HOLD_DOTS
        x, y = HOLD_RING_R * math.cos(a), HOLD_RING_R * math.sin(a)
        ring.append(art.child("gate_hold_dot_off", x=x, y=y))
        ring.append(art.child("gate_hold_dot_on", name=f"holdDot{i + 1}_mc", x=x, y=y))
    art.symbol("GateHoldRing", ring)
    art.round_button("gate_close_face", 50, CORAL, icon=CROSS, note="Close the gate without going anywhere.")
    art.control("GateCloseButton", "gate_close_face")
    panel = [art.child("gate_panel_face"),
             label("For grown-ups", 44, 420, y=-270),
             text("This leaves the app. To go on, press and hold the yellow button for 3 seconds.",
                  28, 420, -210, -220, lines=4),
             art.child("GateHoldRing", name="holdRing_mc", y=70),
             art.child("GateContinueButton", name="continue_btn", y=70)]
    art.symbol("ParentalGatePanel", panel)
    # The close button stands below the panel, apart from the screen's own close button at the top.
    art.symbol("ParentalGateGraphics", [cover(art, "gate_black", name="black_mc"),
                                        art.child("ParentalGatePanel", name="panel", x=700),
                                        art.child("GateCloseButton", name="close_btn", y=430)])


def no_mic(art):
    art.rounded_panel("nomic_panel_face", PANEL_W, 640, fill=CREAM, note="The microphone popup's panel.")
    art.piece("nomic_picture", (-100, -100, 200, 200),
              f'  <circle cx="0" cy="0" r="96" fill="{LIGHT}" {OUTLINE}/>\n{NO_MIC}', "A microphone struck through.")
    art.round_button("nomic_continue_face", 70, LEAF, icon=TICK, note="Carry on: a white tick on green.")
    art.control("NoMicContinueButton", "nomic_continue_face")
    panel = [art.child("nomic_panel_face"),
             art.child("nomic_picture", y=-150),
             text("GADGEL can't hear you: the microphone is not available.", 28, 420, -210, -20, lines=3),
             art.child("NoMicContinueButton", name="continue_btn", y=190)]
    art.symbol("NoMicPanel", panel)
    art.symbol("NoMicGraphics", [cover(art, "gate_black", name="black_mc"),
                                 art.child("NoMicPanel", name="panel", x=700)])


# ---- the rating prompt's dialog -------------------------------------------------------------------------------------

CLOCK = f'''
    <circle cx="0" cy="4" r="58" fill="{WHITE}" {ICON}/>
    <path d="M 0 4 L 0 -30 M 0 4 L 26 20" fill="none" stroke="{NAVY}" stroke-width="10" stroke-linecap="round"/>
    <circle cx="0" cy="4" r="7" fill="{CORAL}"/>
    <path d="M -48 -48 L -32 -62 M 48 -48 L 32 -62" stroke="{NAVY}" stroke-width="10" stroke-linecap="round"/>'''

NO_BUBBLE = BUBBLE + f'''
    <path d="M -56 -56 L 56 56" stroke="{NAVY}" stroke-width="20" stroke-linecap="round"/>
    <path d="M -56 -56 L 56 56" stroke="{CORAL}" stroke-width="9" stroke-linecap="round"/>'''

RATE_PROMPT_W, RATE_PROMPT_H = 540, 560


def rate_prompt(art):
    """The rating prompt's dialog, which the runtime builds from these symbols (its texts are set at run time):
    RatePromptVeil (the dimming veil), RatePromptFace (the panel and five stars, centred on its origin) and the faces of its three round choices,
    RatePromptRateFace (a big star on green: rate now), RatePromptLaterFace (a clock: later) and RatePromptNeverFace (a speech
    bubble struck through: do not ask again)."""
    art.rounded_panel("rate_prompt_panel", RATE_PROMPT_W, RATE_PROMPT_H, fill=CREAM, note="The rating prompt's panel.")
    art.symbol("RatePromptFace", [art.child("rate_prompt_panel"), art.child("rate_stars", y=-212, sx=0.8, sy=0.8)])
    # The veil that dims the app under the dialog, centred on its origin over every screen shape (x -426..426,
    # y -568..568), as under the info menu.
    art.symbol("RatePromptVeil", [cover(art, "info_veil")])
    for symbol, face, fill, icon, note in (
            ("RatePromptRateFace", "rate_prompt_rate_face", LEAF, STAR, "Rate the app now: a big star."),
            ("RatePromptLaterFace", "rate_prompt_later_face", LILAC, CLOCK, "Ask again later: a clock."),
            ("RatePromptNeverFace", "rate_prompt_never_face", CORAL, NO_BUBBLE,
             "Do not ask again: a speech bubble struck through.")):
        art.round_button(face, 70, fill, icon=icon, note=note)
        art.control(symbol, face)


def build(art):
    common_controls(art)
    menu(art)
    how_to_play(art)
    visit(art)
    rate(art)
    share(art)
    credits(art)
    gate(art)
    no_mic(art)
    rate_prompt(art)
