"""The clip screen (a clip just filmed, or a kept one, playing back) and the clips list.

Both are artworks the code places at the centre of the visible area (see info.py for the shapes' extents); panels
are 500 units wide and at most 990 tall, so they fit the narrowest phone.

    ClipGraphics    black_mc, panel: screen_mc (the dark window the code shows the clip in, 310 x 550),
                    play_btn (frames "play" and "pause"), the progress bar progressTrack_mc with progressFill_mc
                    (the code scales the fill's x from 0 to 1), bin_btn (throw the clip away), keep_btn (a heart:
                    keep it), clips_btn (the list of clips), share_btn (for grown-ups: save or share, behind the
                    parental gate); full_mc, hidden until twelve clips are kept: the oldest's window
                    oldestScreen_mc, removeOldest_btn (a bin: throw the oldest away and keep this one) and
                    fullBack_btn (an arrow: back to the clip)
    ClipsGraphics   black_mc, panel: close_btn, delete_btn (frames "off" and "on": a bin that turns the
                    thumbnails' taps into removals), twelve slots slot1_btn .. slot12_btn (a frame the code shows a
                    thumbnail in, with a mark delMark_mc shown while deleting), the texts title_txt, empty_txt
                    (when there are no clips) and diskUse_txt (the grown-ups' figure)

Pictures carry the meaning; the few words are for the grown-ups.
"""
from palette import NAVY, WHITE, CREAM, YELLOW, CORAL, LILAC, TEAL, LEAF, SKY, NIGHT, STONE, OUTLINE, THIN, outline
from info import CROSS, HEART, ARROW_BACK, LOCK, cover

ICON = outline(7)
PANEL_W, PANEL_H = 500, 990
SCREEN_W, SCREEN_H = 310, 550
SCREEN_Y = -190                 # the window's centre
BAR_Y = 150
CHOICE_Y = 290
BOTTOM_Y = 425
SLOT_W, SLOT_H = 130, 186
SLOT_XS = (-150, 0, 150)
SLOT_YS = (-270, -70, 130, 330)

# ---- icons, drawn for a face of radius 100 about (0, 0) ------------------------------------------------------------

BIN = f'''
    <g {ICON}>
      <path d="M -44 -30 L -36 60 C -35 66 -30 70 -24 70 L 24 70 C 30 70 35 66 36 60 L 44 -30 Z" fill="{STONE}"/>
      <rect x="-56" y="-50" width="112" height="20" rx="9" fill="{LILAC}"/>
      <path d="M -16 -50 L -16 -62 L 16 -62 L 16 -50" fill="none"/>
      <path d="M -18 -10 L -14 48 M 0 -10 L 0 48 M 18 -10 L 14 48" fill="none" stroke-width="6"/>
    </g>'''

PLAY = f'''
    <path d="M -30 -50 L 54 0 L -30 50 Z" fill="{WHITE}" {ICON}/>'''

PAUSE = f'''
    <g {ICON}>
      <rect x="-44" y="-50" width="30" height="100" rx="10" fill="{WHITE}"/>
      <rect x="14" y="-50" width="30" height="100" rx="10" fill="{WHITE}"/>
    </g>'''

# A film strip with little pictures: "my clips".
STRIP = f'''
    <g {ICON}>
      <rect x="-62" y="-46" width="124" height="92" rx="12" fill="{NAVY}"/>
      <rect x="-50" y="-30" width="44" height="60" rx="6" fill="{SKY}" stroke-width="4"/>
      <rect x="6" y="-30" width="44" height="60" rx="6" fill="{SKY}" stroke-width="4"/>
    </g>
    <g fill="{WHITE}">
      <rect x="-54" y="-42" width="10" height="8" rx="2"/><rect x="-30" y="-42" width="10" height="8" rx="2"/>
      <rect x="-6" y="-42" width="10" height="8" rx="2"/><rect x="18" y="-42" width="10" height="8" rx="2"/>
      <rect x="42" y="-42" width="10" height="8" rx="2"/>
      <rect x="-54" y="34" width="10" height="8" rx="2"/><rect x="-30" y="34" width="10" height="8" rx="2"/>
      <rect x="-6" y="34" width="10" height="8" rx="2"/><rect x="18" y="34" width="10" height="8" rx="2"/>
      <rect x="42" y="34" width="10" height="8" rx="2"/>
    </g>
    <circle cx="-28" cy="-6" r="9" fill="{YELLOW}" stroke="{NAVY}" stroke-width="3"/>
    <path d="M 14 20 L 28 0 L 42 20 Z" fill="{LEAF}" stroke="{NAVY}" stroke-width="3" stroke-linejoin="round"/>'''

# An arrow leaving a tray, with a small padlock: a grown-up's way out.
SHARE = f'''
    <g {ICON}>
      <path d="M -50 0 L -50 44 C -50 52 -44 58 -36 58 L 36 58 C 44 58 50 52 50 44 L 50 0" fill="none" stroke-width="10"/>
      <path d="M 0 30 L 0 -44 M -28 -18 L 0 -46 L 28 -18" fill="none" stroke-width="12"/>
    </g>
    <g transform="translate(46 -40) scale(0.42)">{LOCK}</g>'''


def text(what, size, width, x, y, name=None, colour=NAVY, align="center"):
    """A run-time text child (wraps at width); the code sets the named ones."""
    t = {"text": what, "size": size, "color": colour, "align": align, "width": width,
         "keys": [{"frame": 1, "x": x, "y": y}]}
    if name:
        t = {"name": name, **t}
    return t


def rect_piece(art, name, w, h, fill, radius, note, stroke=OUTLINE, opacity=None):
    """A rounded rectangle centred on (0, 0)."""
    op = f' opacity="{opacity}"' if opacity is not None else ""
    body = (f'  <rect x="{-w / 2 + 2}" y="{-h / 2 + 2}" width="{w - 4}" height="{h - 4}" rx="{radius}" '
            f'fill="{fill}" {stroke}{op}/>')
    return art.piece(name, (-w / 2, -h / 2, w, h), body, note)


def clip_screen(art):
    art.rounded_panel("clip_panel_face", PANEL_W, PANEL_H, fill=CREAM, note="The clip screen's panel.")
    # The window's frame: a chunky navy border round the dark screen the clip shows in.
    rect_piece(art, "clip_screen_frame", SCREEN_W + 28, SCREEN_H + 28, TEAL, 30, "The clip window's teal frame.")
    rect_piece(art, "clip_screen", SCREEN_W, SCREEN_H, NIGHT, 12, "The clip window: the clip shows over it.",
               stroke=THIN)
    art.round_button("clip_play_face", 50, LEAF, icon=PLAY, note="Play: a white triangle on green.")
    art.round_button("clip_pause_face", 50, YELLOW, icon=PAUSE, note="Pause: two white bars on yellow.")
    art.frames_button("ClipPlayButton", ["clip_play_face", "clip_pause_face"], labels={"play": 1, "pause": 2})
    # The bar: a white track and a coral fill whose left end is its origin, so a scale of x fills it.
    bar_w = 330
    rect_piece(art, "clip_bar_track", bar_w + 12, 34, WHITE, 17, "The progress bar's track.")
    art.piece("clip_bar_fill", (0, -11, bar_w, 22),
              f'  <rect x="0" y="-11" width="{bar_w}" height="22" rx="11" fill="{CORAL}"/>',
              "The progress bar's fill: the code scales it from the left.")
    art.round_button("clip_bin_face", 70, STONE, icon=BIN, note="Throw it away: a bin on grey.")
    art.control("ClipBinButton", "clip_bin_face")
    art.round_button("clip_keep_face", 70, YELLOW, icon=HEART, note="Keep it: a red heart on yellow.")
    art.control("ClipKeepButton", "clip_keep_face")
    art.round_button("clip_list_face", 46, SKY, icon=STRIP, note="My clips: a film strip of little pictures.")
    art.control("ClipListButton", "clip_list_face")
    art.round_button("clip_share_face", 46, LILAC, icon=SHARE, note="For grown-ups: save or share, with a padlock.")
    art.control("ClipShareButton", "clip_share_face",
                extra=[text("For grown-ups", 20, 176, -88, 60)])
    # When twelve are kept: the oldest clip's picture, a bin to throw it away, an arrow back.
    rect_piece(art, "clip_full_face", 440, 560, WHITE, 36, "The card that offers the oldest clip for removal.")
    rect_piece(art, "clip_full_screen", 146, 250, NIGHT, 10, "The oldest clip's window.", stroke=THIN)
    art.round_button("clip_full_back_face", 46, LILAC, icon=ARROW_BACK, note="Back to the clip: an arrow.")
    art.control("ClipFullBackButton", "clip_full_back_face")
    art.symbol("ClipFullCard", [
        art.child("clip_full_face"),
        text("GADGEL keeps 12 clips. Throw away the oldest to keep this one?", 24, 380, -190, -255),
        art.child("clip_full_screen", name="oldestScreen_mc", y=-15),
        art.child("ClipBinButton", name="removeOldest_btn", x=90, y=185),
        art.child("ClipFullBackButton", name="fullBack_btn", x=-110, y=185),
    ])
    panel = [
        art.child("clip_panel_face"),
        art.child("clip_screen_frame", y=SCREEN_Y),
        art.child("clip_screen", name="screen_mc", y=SCREEN_Y),
        art.child("ClipPlayButton", name="play_btn", x=-180, y=BAR_Y),
        art.child("clip_bar_track", name="progressTrack_mc", x=50, y=BAR_Y),
        art.child("clip_bar_fill", name="progressFill_mc", x=50 - 330 / 2, y=BAR_Y),
        art.child("ClipBinButton", name="bin_btn", x=-110, y=CHOICE_Y),
        art.child("ClipKeepButton", name="keep_btn", x=110, y=CHOICE_Y),
        art.child("ClipListButton", name="clips_btn", x=-180, y=BOTTOM_Y),
        art.child("ClipShareButton", name="share_btn", x=150, y=BOTTOM_Y - 24),
        art.child("ClipFullCard", name="full_mc", y=-40),
    ]
    art.symbol("ClipPanel", panel)
    art.symbol("ClipGraphics", [cover(art, "info_veil", name="black_mc"),
                                art.child("ClipPanel", name="panel", x=700)])


def clips_list(art):
    art.rounded_panel("clips_panel_face", PANEL_W, PANEL_H, fill=CREAM, note="The clips list's panel.")
    art.round_button("clips_close_face", 46, CORAL, icon=CROSS, note="Close: a white cross on coral.")
    art.control("ClipsCloseButton", "clips_close_face")
    art.round_button("clips_delete_off_face", 46, STONE, icon=BIN, note="Delete clips: a bin on grey.")
    art.round_button("clips_delete_on_face", 46, CORAL, icon=BIN, note="Deleting: the bin on coral.")
    art.frames_button("ClipsDeleteButton", ["clips_delete_off_face", "clips_delete_on_face"],
                      labels={"off": 1, "on": 2})
    rect_piece(art, "clips_slot_face", SLOT_W, SLOT_H, NIGHT, 16, "A clip's place in the list: its picture shows on it.")
    art.piece("clips_slot_mark", (-30, -30, 60, 60),
              f'  <circle cx="0" cy="0" r="26" fill="{CORAL}" {OUTLINE}/>\n'
              f'  <path d="M -10 -10 L 10 10 M 10 -10 L -10 10" stroke="{WHITE}" stroke-width="7" stroke-linecap="round"/>',
              "The mark on a clip while deleting: tapping it throws the clip away.")
    # The slot is the control (its whole frame, the picture the code adds included); the mark shows while deleting.
    art.control("ClipsSlot", "clips_slot_face",
                extra=[art.child("clips_slot_mark", name="delMark_mc", x=SLOT_W / 2 - 20, y=-SLOT_H / 2 + 20)])
    slots = []
    n = 1
    for y in SLOT_YS:
        for x in SLOT_XS:
            slots.append(art.child("ClipsSlot", name=f"slot{n}_btn", x=x, y=y))
            n += 1
    panel = [art.child("clips_panel_face"),
             art.child("ClipsDeleteButton", name="delete_btn", x=-190, y=-430),
             text("My clips", 40, 240, -120, -430, name="title_txt"),
             art.child("ClipsCloseButton", name="close_btn", x=190, y=-430)] + slots + [
             text("No clips yet. Tap the film button to film GADGEL.", 28, 400, -200, -60, name="empty_txt"),
             text("", 20, 440, -220, 440, name="diskUse_txt")]
    art.symbol("ClipsPanel", panel)
    art.symbol("ClipsGraphics", [cover(art, "info_veil", name="black_mc"),
                                 art.child("ClipsPanel", name="panel", x=700)])


def build(art):
    clip_screen(art)
    clips_list(art)
