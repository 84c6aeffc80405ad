"""The grown-ups' corner: the info menu's screen of settings, and the pictures that say the robot is not listening.

    CornerGraphics      veil, panel (CornerPanel): back_mc and close_btn, seven language pills (lang_en_btn ..
                        lang_pl_btn, frame 1 plain, frame 2 chosen), two sliders (volume_mc for the app's sounds,
                        voiceVolume_mc for the robot's voice: a track and knob_mc), two switches (listen_btn and
                        analytics_btn, frame "on" and "off"), the delete button delete_btn, the privacy note and the
                        confirmation confirm_mc (hidden until asked for: confirmYes_btn, confirmNo_btn)
    ListeningOffBadge   a microphone struck through on a small white disc: the HUD shows it while listening is off
    ListeningOffSign    the same picture on a little wooden sign: the garden shows it while listening is off

Coordinates are relative to the screen's centre, as for the other info screens (see info.py). Texts are drawn at run
time; the language names are each written in their own language.
"""
import math

from palette import (NAVY, WHITE, CREAM, YELLOW, CORAL, LILAC, TEAL, LEAF, SKY, STONE, BARK, LIGHT, OUTLINE, THIN,
                     SHADE_OF, outline)
from kit import fmt
from info import robot_head, CROSS, ARROW_BACK, NO_MIC, full_area, cover, text

ICON = outline(7)
PANEL_W, PANEL_H = 500, 990
TOP_Y = -430

LANGUAGES = [("en", "English"), ("de", "Deutsch"), ("fr", "Français"), ("es", "Español"), ("nl", "Nederlands"),
             ("cs", "Čeština"), ("pl", "Polski")]
LANG_W, LANG_H = 206, 54
LANG_TOP, LANG_STEP = -356, 60

SLIDER_HALF = 130          # the track runs from x -130 to 130 in its slider; the code places the knob on it
SLIDER_X = 40              # the slider's centre in the panel (its icon stands at the left)
SLIDER_Y = (-92, -4)
SWITCH_Y = 96
DELETE_Y = 238
NOTE_Y = 288

SPEAKER = f'''
    <g {ICON}>
      <path d="M -56 -22 L -30 -22 L 4 -52 L 4 52 L -30 22 L -56 22 Z" fill="{WHITE}"/>
      <path d="M 22 -26 C 36 -12 36 12 22 26 M 38 -44 C 64 -20 64 20 38 44" fill="none" stroke-width="9"/>
    </g>'''

MIC = f'''
    <g {ICON}>
      <rect x="-22" y="-62" width="44" height="76" rx="22" fill="{WHITE}"/>
      <path d="M -40 -10 C -40 40 40 40 40 -10" fill="none"/>
      <path d="M 0 30 L 0 54 M -24 56 L 24 56" fill="none"/>
    </g>'''

CHART = f'''
    <g {ICON}>
      <rect x="-50" y="-4" width="24" height="50" rx="6" fill="{CORAL}"/>
      <rect x="-12" y="-30" width="24" height="76" rx="6" fill="{YELLOW}"/>
      <rect x="26" y="-54" width="24" height="100" rx="6" fill="{LEAF}"/>
      <path d="M -60 50 L 60 50" fill="none"/>
    </g>'''

STRIKE = f'''
    <path d="M -56 -56 L 56 56" stroke="{NAVY}" stroke-width="20" stroke-linecap="round"/>
    <path d="M -56 -56 L 56 56" stroke="{CORAL}" stroke-width="9" stroke-linecap="round"/>'''

TRASH = f'''
    <g {ICON}>
      <path d="M -40 -30 L 40 -30 L 32 56 L -32 56 Z" fill="{WHITE}"/>
      <path d="M -52 -34 L 52 -34 M -16 -34 L -12 -52 L 12 -52 L 16 -34" fill="none"/>
      <path d="M -14 -10 L -10 38 M 14 -10 L 10 38" fill="none" stroke-width="6"/>
    </g>'''


def gear_icon():
    """A gear with eight rounded teeth round a hole: the menu's button for the grown-ups."""
    pts = []
    for i in range(16):
        a0 = math.radians(i * 22.5 - 8)
        a1 = math.radians(i * 22.5 + 8)
        r = 62 if i % 2 == 0 else 46
        pts.append(f"{fmt(r * math.cos(a0))},{fmt(r * math.sin(a0))}")
        pts.append(f"{fmt(r * math.cos(a1))},{fmt(r * math.sin(a1))}")
    return (f'''
    <polygon points="{" ".join(pts)}" fill="{STONE}" {ICON}/>
    <circle cx="0" cy="0" r="18" fill="{CREAM}" {ICON}/>''')


GEAR = gear_icon()


def pill_face(art, name, width, height, fill, note, icon="", icon_x=0, icon_k=0.4):
    w, h = width - 4, height - 4
    shade = SHADE_OF.get(fill, NAVY)
    pic = f'\n  <g transform="translate({fmt(icon_x)} 0) scale({fmt(icon_k)})">{icon}\n  </g>' if icon else ""
    body = (f'  <rect x="{fmt(-w / 2)}" y="{fmt(-h / 2)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(h / 2)}" '
            f'fill="{fill}" {OUTLINE}/>\n'
            f'  <path d="M {fmt(-w / 2 + h / 2)} {fmt(h / 2 - 8)} L {fmt(w / 2 - h / 2)} {fmt(h / 2 - 8)}" stroke="{shade}" '
            f'stroke-width="7" stroke-linecap="round" opacity="0.7"/>{pic}')
    return art.piece(name, (-width / 2, -height / 2, width, height), body, note)


def centred_text(what, size, width, x=0, y=0, colour=NAVY):
    """A run-time text centred on (x, y) (one line at this size)."""
    return text(what, size, width, x - width / 2, y - size * 0.62, colour)


def languages(art):
    pill_face(art, "corner_lang_face", LANG_W, LANG_H, CREAM, "A language to choose: a cream pill.")
    pill_face(art, "corner_lang_face_on", LANG_W, LANG_H, YELLOW, "The chosen language: a yellow pill.")
    kids = []
    for i, (code, name) in enumerate(LANGUAGES):
        symbol = f"CornerLang{code.upper()}"
        art.control(symbol, ["corner_lang_face", "corner_lang_face_on"],
                    extra=[centred_text(name, 26, LANG_W - 24)])
        art.symbols[symbol]["labels"] = {"plain": 1, "chosen": 2}
        row, col = divmod(i, 2)
        x = 0 if i == len(LANGUAGES) - 1 and col == 0 else (-110 if col == 0 else 110)
        kids.append(art.child(symbol, name=f"lang_{code}_btn", x=x, y=LANG_TOP + row * LANG_STEP))
    return kids


def sliders(art):
    body = (f'  <rect x="{-SLIDER_HALF - 14}" y="-14" width="{2 * SLIDER_HALF + 28}" height="28" rx="14" fill="{CREAM}" '
            f'{OUTLINE}/>\n'
            f'  <rect x="{-SLIDER_HALF - 6}" y="-6" width="{2 * SLIDER_HALF + 12}" height="12" rx="6" fill="{TEAL}" '
            f'opacity="0.5"/>')
    art.piece("corner_slider_track", (-SLIDER_HALF - 18, -18, 2 * SLIDER_HALF + 36, 36), body,
              "A slider's track: a cream groove with a teal line.")
    art.round_button("corner_slider_knob", 46, YELLOW, note="A slider's knob: a round yellow button to drag.")
    # The slider is hit as a whole: a band as tall as the knob along the track takes the presses.
    band = (f'  <rect x="{-SLIDER_HALF - 46}" y="-46" width="{2 * SLIDER_HALF + 92}" height="92" rx="46" '
            f'fill="{WHITE}" opacity="0.01"/>')
    art.piece("corner_slider_band", (-SLIDER_HALF - 46, -46, 2 * SLIDER_HALF + 92, 92), band,
              "The slider's reach: an almost clear band round the track that takes the finger.")
    art.symbol("CornerSlider", [art.child("corner_slider_band"), art.child("corner_slider_track"),
                                art.child("corner_slider_knob", name="knob_mc", x=SLIDER_HALF)])
    icons = [("corner_sounds_icon", SPEAKER, "The app's sounds: a loudspeaker."),
             ("corner_voice_icon", robot_head(0, 16, 0.9), "The robot's voice: its face.")]
    for name, icon, note in icons:
        art.piece(name, (-40, -40, 80, 80),
                  f'  <circle cx="0" cy="0" r="36" fill="{LIGHT}" {OUTLINE}/>\n  <g transform="scale(0.5)">{icon}\n  </g>',
                  note)
    return [art.child("corner_sounds_icon", x=-200, y=SLIDER_Y[0]),
            art.child("CornerSlider", name="volume_mc", x=SLIDER_X, y=SLIDER_Y[0]),
            art.child("corner_voice_icon", x=-200, y=SLIDER_Y[1]),
            art.child("CornerSlider", name="voiceVolume_mc", x=SLIDER_X, y=SLIDER_Y[1])]


def switches(art):
    kids = []
    for symbol, base, fill, icon, name, label, x in (
            ("CornerListenButton", "corner_listen", LEAF, MIC, "listen_btn", "Listening", -110),
            ("CornerAnalyticsButton", "corner_analytics", SKY, CHART, "analytics_btn", "Analytics", 110)):
        art.round_button(base + "_on", 52, fill, icon=icon, note=f"{label} on: the picture on its colour.")
        art.round_button(base + "_off", 52, STONE, icon=icon + STRIKE, note=f"{label} off: the picture struck through.")
        art.control(symbol, [base + "_on", base + "_off"], extra=[centred_text(label, 24, 200, y=76)])
        art.symbols[symbol]["labels"] = {"on": 1, "off": 2}
        kids.append(art.child(symbol, name=name, x=x, y=SWITCH_Y))
    return kids


def delete_and_confirm(art):
    pill_face(art, "corner_delete_face", 440, 84, CORAL, "Delete the memories: a coral pill with a bin.", icon=TRASH,
              icon_x=-178, icon_k=0.5)
    art.control("CornerDeleteButton", "corner_delete_face",
                extra=[centred_text("Delete GADGEL's memories", 20, 356, x=32)])
    art.rounded_panel("corner_confirm_face", 460, 440, fill=WHITE, note="The question before the memories go.")
    art.round_button("corner_confirm_yes_face", 64, CORAL, icon=TRASH, note="Yes, delete them: a bin on coral.")
    art.round_button("corner_confirm_no_face", 64, LILAC, icon=ARROW_BACK, note="No, keep them: an arrow back.")
    art.control("CornerConfirmYes", "corner_confirm_yes_face", extra=[centred_text("Delete", 24, 180, y=92)])
    art.control("CornerConfirmNo", "corner_confirm_no_face", extra=[centred_text("Keep", 24, 180, y=92)])
    art.symbol("CornerConfirm", [
        art.child("corner_confirm_face"),
        text("Delete the recording, the clips, the best score and the analytics data? This cannot be undone.", 28, 400,
             -200, -180),
        art.child("CornerConfirmYes", name="confirmYes_btn", x=-100, y=70),
        art.child("CornerConfirmNo", name="confirmNo_btn", x=100, y=70)])
    return [art.child("CornerDeleteButton", name="delete_btn", y=DELETE_Y)]


def indicators(art):
    disc = f'  <circle cx="0" cy="0" r="30" fill="{WHITE}" {OUTLINE}/>\n  <g transform="scale(0.36)">{NO_MIC}\n  </g>'
    art.piece("listening_off_badge", (-34, -34, 68, 68), disc, "The robot is not listening: a microphone struck through.")
    art.symbol("ListeningOffBadge", [art.child("listening_off_badge")])
    sign = (f'  <rect x="-8" y="10" width="16" height="96" rx="6" fill="{BARK}" {OUTLINE}/>\n'
            f'  <path d="M -30 104 C -16 94 16 94 30 104" fill="none" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>\n'
            f'  <circle cx="0" cy="-20" r="50" fill="{CREAM}" stroke="{BARK}" stroke-width="10"/>\n'
            f'  <circle cx="0" cy="-20" r="55" fill="none" {OUTLINE}/>\n'
            f'  <g transform="translate(0 -20) scale(0.42)">{NO_MIC}\n  </g>')
    art.piece("listening_off_sign", (-62, -80, 124, 192), sign,
              "A little wooden sign in the grass with a microphone struck through: the robot is not listening.")
    art.symbol("ListeningOffSign", [art.child("listening_off_sign")])


def build(art):
    indicators(art)
    art.round_button("menu_corner_face", 88, STONE, icon=GEAR, note="The menu's button for the grown-ups: a gear.")
    art.rounded_panel("corner_panel_face", PANEL_W, PANEL_H, fill=CREAM, note="The grown-ups' corner's panel.")
    art.round_button("corner_close_face", 46, CORAL, icon=CROSS, note="Close: a white cross on coral.")
    art.control("CornerCloseButton", "corner_close_face")
    art.round_button("corner_back_face", 46, LILAC, icon=ARROW_BACK, note="Back to the menu: an arrow pointing left.")
    art.control("CornerBackButton", "corner_back_face")
    full_area(art, "corner_veil", "#1B2A4A", 0.4, "A veil over the garden behind the grown-ups' corner.")
    kids = [art.child("corner_panel_face"),
            centred_text("Grown-ups", 34, 284, y=TOP_Y),
            art.child("CornerBackButton", name="back_mc", x=-190, y=TOP_Y),
            art.child("CornerCloseButton", name="close_btn", x=190, y=TOP_Y)]
    kids += languages(art) + sliders(art) + switches(art) + delete_and_confirm(art)
    kids.append(text("GADGEL keeps the child's recording, clips, best score and these settings on this device only. "
                     "The app never sends a recording anywhere; only a grown-up can save or share a clip. Analytics, "
                     "when on, counts which screens and buttons are used, with a random number instead of a name.", 19, 450, -225,
                     NOTE_Y, NAVY))   # about seven lines at this size: down to y 480, inside the panel
    kids.append(art.child("CornerConfirm", name="confirm_mc", y=40))
    art.symbol("CornerPanel", kids)
    art.symbol("CornerGraphics", [cover(art, "corner_veil"), art.child("CornerPanel", name="panel", x=700)])
