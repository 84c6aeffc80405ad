#!/usr/bin/env python3
"""The whack-the-rat game's art: the board WhackARatGraphics, the how-to-play card WhackaRatMenuGraphics, the
game-over card WhackGoGraphics and their nested Whack* symbols. The drawings are in _whack_drawings.py.

Board coordinates: the board is placed at y = top - 2 with x = 0, so board x is design x and board y 0 is just above
the top of the visible area on every screen. The visible part of the board is at least design x 122..646 (tall
9:19.5 phones) and board y 2..1026 (3:4 tablets), so every hole, the score sign, the time and the sound button lie
inside that box; the lawn reaches beyond it on all sides. Each hole owns a 174 x 210 cell of a 3 x 3 grid and its
tap area (the pad, the mound and anything standing in the hole) stays inside the cell.

Frame contract with WhackRatView:
  hole (rat1_btn .. rat9_btn): 1 empty, 2 and 3 two plain rats, 4 the hard-hat rat, 5 the robot; each frame stops.
  rat_mc in frames 2..5: frame 1 up (stopped; a nested clip pops it up and idles), labels WHACK, WHACK_HAT, DOWN and
      DOWN_HAT; WHACK and WHACK_HAT end stopped with the rat still up, DOWN and DOWN_HAT end stopped with nothing
      left above the rim.
  hammer_mc: frame 1 rest (stopped), a swing through frames 2..18 whose impact is frame 6, stopped again on 18.
  whackGameCount_mc: frames 1, 2, 3 show 3, 2, 1.  mute_btn: 1 sound on, 2 muted.  scoreTitle_mc: 1 time up, 2 robot.
"""
import math

from palette import NAVY, WHITE, ORANGE, LEAF, YELLOW, outline


# ---- layout, board coordinates -------------------------------------------------------------------------------------
COLS = [210, 384, 558]            # hole centres; cells 122..297, 297..471, 471..646
ROWS = [430, 640, 850]            # openings; cells 270..480, 480..690, 690..900
HAMMER_REST = (107, 1435)         # below the board: off screen on every shape
TIMER = (384, 16)
TIME_TEXT = (404, 26)
MUTE = (142, 70)
COUNT = (384, 560)
IMPACT_Y = -110                   # where the hammer's face lands, above a hole's opening (a rat's crown)
ROBOT_SCALE = 0.4
RAT_SCALE = 0.88                  # rat_mc in a hole

SYMBOLS = {}


def rnd(v):
    r = round(v, 2)
    return int(r) if r == int(r) else r


def key(frame, **vals):
    k = {"frame": frame}
    for n in ("x", "y", "sx", "sy", "r", "a"):
        if n in vals:
            k[n] = rnd(vals[n])
    if "ease" in vals:
        k["ease"] = vals["ease"]
    return k


def child(kind, name, frm=None, to=None, keys=None, inst=None, **extra):
    c = {kind: name}
    if inst:
        c["name"] = inst
    if frm is not None:
        c["from"] = frm
    if to is not None:
        c["to"] = to
    if keys:
        c["keys"] = keys
    c.update(extra)
    return c


def piece(name, frm=None, to=None, keys=None, inst=None):
    return child("piece", name, frm, to, keys, inst)


def symbol(name, frm=None, to=None, keys=None, inst=None):
    return child("symbol", name, frm, to, keys, inst)


def text(inst, x, y, size, color=NAVY, align="center", content="", width=None, lines=1, outline=None, outline_width=None,
         frm=None, to=None):
    """A run-time text field. With a width it is fitted to a box of that width and `lines` lines centred on x (the
    code sets the words; the longest language's must fit), and x, y is then the box's centre."""
    t = {"text": content, "size": size, "color": color, "align": align}
    if inst:
        t["name"] = inst
    if width:
        h = round(size * 1.25 * lines, 2)
        t.update(width=width, height=h, valign="middle")
        x, y = x - width / 2, y - h / 2
    if outline:
        t.update(outline=outline, outlineWidth=outline_width)
    if frm is not None:
        t["from"], t["to"] = frm, to
    t["keys"] = [key(frm or 1, x=x, y=y)]
    return t


def title_text(words, x, y, size, width, fill=WHITE, outline_width=9, frm=None, to=None):
    """A card's title: white (or yellow) words with a navy rim, fitted to one line of `width` centred on (x, y)."""
    return text(None, x, y, size, color=fill, content=words, width=width, outline=NAVY, outline_width=outline_width,
                frm=frm, to=to)


def timeline(name, frames, children, labels=None, actions=None):
    t = {"frames": frames}
    if labels:
        t["labels"] = labels
    if actions:
        t["actions"] = actions
    t["children"] = children
    SYMBOLS[name] = t
    return t


def stops(*frames):
    return {str(f): "stop" for f in frames}


def dense(frames, fn):
    """One key per frame from fn(f) -> dict of fields (for parts that must follow each other exactly)."""
    return [key(f, **fn(f)) for f in frames]


# ---- motions -------------------------------------------------------------------------------------------------------------

def rise(f):
    """The pop out of the hole over 8 frames, then a slow sway about the feet (frames 9..80)."""
    if f <= 8:
        pts = [(1, 18, 0.25, 0.9), (4, -4, 1.04, 0.97), (6, 0, 0.98, 1.02), (8, 0, 1.0, 1.0)]
        for (f0, y0, s0, x0), (f1, y1, s1, x1) in zip(pts, pts[1:]):
            if f0 <= f <= f1:
                u = (f - f0) / (f1 - f0)
                u = 1 - (1 - u) ** 2
                return {"x": 0, "y": y0 + (y1 - y0) * u, "sy": s0 + (s1 - s0) * u, "sx": x0 + (x1 - x0) * u, "r": 0}
    u = (f - 9) / 72.0
    return {"x": 0, "y": 0, "sy": 1 + 0.03 * math.sin(u * 4 * math.pi), "sx": 1, "r": 3.5 * math.sin(u * 2 * math.pi)}


def follow(pose, off_y, extra=None):
    """A part drawn at (0, off_y) on a body in pose (squash and sway about the feet)."""
    r = math.radians(pose["r"])
    py = off_y * pose["sy"]
    out = {"x": pose["x"] - py * math.sin(r), "y": pose["y"] + py * math.cos(r), "sx": pose["sx"], "sy": pose["sy"],
           "r": pose["r"]}
    if "a" in pose:
        out["a"] = pose["a"]
    if extra:
        out.update(extra)
    return out


HAT_Y = -124


def up_symbol(name, body, hat=False, frames=80):
    kids = [piece(body, keys=dense(range(1, frames + 1), rise))]
    if hat:
        kids.append(piece("whack_hat", keys=dense(range(1, frames + 1), lambda f: follow(rise(f), HAT_Y))))
    kids.append(piece("whack_dust", 1, 10, [key(1, y=8, sx=0.5, sy=0.5, a=1, ease="out"), key(10, y=0, sx=1.3, sy=1.1, a=0)]))
    timeline(name, frames, kids, actions={str(frames): {"gotoAndPlay": 9}})


def stars_symbol():
    # Three stars circling a dizzy head: a 36-frame loop.
    keys = []
    for f in range(1, 37):
        a = 2 * math.pi * (f - 1) / 36
        keys.append(key(f, x=10 * math.cos(a), y=3 * math.sin(a), sx=0.9 + 0.1 * math.cos(a), sy=1, r=6 * math.sin(a)))
    timeline("WhackStars", 36, [piece("whack_ko_stars", keys=keys)])


def whack_squash(f, start):
    """The bonk: squashed flat at the hit, springing back over 10 frames."""
    pts = [(0, 0.62, 1.22), (3, 1.1, 0.92), (6, 0.96, 1.03), (10, 1.0, 1.0)]
    d = f - start
    for (d0, sy0, sx0), (d1, sy1, sx1) in zip(pts, pts[1:]):
        if d0 <= d <= d1:
            u = (d - d0) / (d1 - d0)
            return {"x": 0, "y": 0, "sy": sy0 + (sy1 - sy0) * u, "sx": sx0 + (sx1 - sx0) * u, "r": 0}
    return {"x": 0, "y": 0, "sy": 1, "sx": 1, "r": 0}


def sink(f, start, length=11):
    """Ducking into the hole: down and squeezed to nothing behind the lip."""
    u = min(1.0, max(0.0, (f - start) / float(length)))
    e = u * u
    return {"x": 0, "y": 24 * e, "sy": 1 - 0.85 * e, "sx": 1 + 0.1 * e, "r": 0, "a": 1 if u < 0.85 else 0}


# rat_mc timelines: labels and stops shared by the four
WHACK, WHACK_HAT, DOWN, DOWN_HAT, RAT_FRAMES = 10, 42, 62, 76, 90
RAT_LABELS = {"WHACK": WHACK, "WHACK_HAT": WHACK_HAT, "DOWN": DOWN, "DOWN_HAT": DOWN_HAT}
RAT_ACTIONS = stops(1, 40, 60, 74, 90)


def hit_flash(start):
    return piece("whack_pow", start, start + 7, [key(start, y=IMPACT_Y + 10, sx=0.5, sy=0.5, a=1, ease="out"),
                                                 key(start + 7, y=IMPACT_Y, sx=1.25, sy=1.25, a=0)])


def rat_symbol(name, up, ko, down, bare=None, hat=False):
    """A rat's clip. bare: the face after its hat is knocked off (the hard-hat rat only)."""
    kids = [symbol(up, 1, 1)]
    # WHACK: squashed, dizzy, stars circling; stays up until the game sends it down.
    kids.append(piece(ko, WHACK, 40, dense(range(WHACK, WHACK + 11), lambda f: whack_squash(f, WHACK))))
    kids.append(symbol("WhackStars", WHACK + 2, 40, [key(WHACK + 2, y=-150, sx=0.4, sy=0.4, ease="out"),
                                                    key(WHACK + 8, y=-150, sx=1, sy=1)]))
    kids.append(hit_flash(WHACK))
    # WHACK_HAT: the hat flies off and the rat, bare-headed and startled, stays up.
    if hat:
        kids.append(piece(bare, WHACK_HAT, 60, dense(range(WHACK_HAT, WHACK_HAT + 11),
                                                     lambda f: whack_squash(f, WHACK_HAT))))
        # The hat pops off up and to the side, spinning and shrinking away, and is gone before it leaves the
        # hole's cell.
        kids.append(piece("whack_hat", WHACK_HAT, WHACK_HAT + 14,
                          [key(WHACK_HAT, y=HAT_Y, r=0, a=1, ease="out"),
                           key(WHACK_HAT + 7, x=34, y=HAT_Y - 22, sx=0.75, sy=0.75, r=70, a=1, ease="in"),
                           key(WHACK_HAT + 14, x=52, y=HAT_Y - 10, sx=0.5, sy=0.5, r=150, a=0)]))
    else:
        kids.append(piece(PLAIN_UP_PIECE[name], WHACK_HAT, 60,
                          dense(range(WHACK_HAT, WHACK_HAT + 11), lambda f: whack_squash(f, WHACK_HAT))))
    kids.append(hit_flash(WHACK_HAT))
    # DOWN: ducking without a hat; DOWN_HAT: ducking with it.
    kids.append(piece(down, DOWN, DOWN + 10, dense(range(DOWN, DOWN + 11), lambda f: sink(f, DOWN))))
    kids.append(piece("whack_dust", DOWN + 4, DOWN + 12, [key(DOWN + 4, y=8, sx=0.6, sy=0.6, a=1, ease="out"),
                                                        key(DOWN + 12, y=2, sx=1.3, sy=1.1, a=0)]))
    kids.append(piece(down, DOWN_HAT, DOWN_HAT + 10, dense(range(DOWN_HAT, DOWN_HAT + 11), lambda f: sink(f, DOWN_HAT))))
    if hat:
        kids.append(piece("whack_hat", DOWN_HAT, DOWN_HAT + 10,
                          dense(range(DOWN_HAT, DOWN_HAT + 11), lambda f: follow(sink(f, DOWN_HAT), HAT_Y,
                                                                                 {"a": sink(f, DOWN_HAT)["a"]}))))
    kids.append(piece("whack_dust", DOWN_HAT + 4, DOWN_HAT + 12, [key(DOWN_HAT + 4, y=8, sx=0.6, sy=0.6, a=1, ease="out"),
                                                                key(DOWN_HAT + 12, y=2, sx=1.3, sy=1.1, a=0)]))
    timeline(name, RAT_FRAMES, kids, RAT_LABELS, RAT_ACTIONS)


PLAIN_UP_PIECE = {"WhackRatA": "whack_rat_a_up", "WhackRatB": "whack_rat_b_up"}


# ---- the robot in a hole, from the robot's own pieces ----------------------------------------------------------------------

def robot_parts(pose, eyes="open", mouth="smile", s=ROBOT_SCALE, glow=True, look=(0, 0)):
    """The robot's head on its neck, standing in a hole: (piece, keys-dict) in drawing order for one pose."""
    head_y = -12 - 100 * s            # the head's centre: its lower edge on the neck's top
    parts = [("gadgel_neck", follow(pose, 4, {"sx": s * pose["sx"] * 1.1, "sy": s * pose["sy"] * 1.3}))]
    parts.append(("gadgel_antenna", follow(pose, head_y - 100 * s, {"sx": s * pose["sx"], "sy": s * pose["sy"]})))
    if glow:
        parts.append(("gadgel_glow", follow(pose, head_y - 100 * s - 48 * s, {"sx": s * pose["sx"], "sy": s * pose["sy"]})))
    parts.append(("gadgel_head", follow(pose, head_y, {"sx": s * pose["sx"], "sy": s * pose["sy"]})))
    eye_pieces = {"open": ["gadgel_eyes_white", "gadgel_pupils"], "dizzy": ["gadgel_eyes_dizzy"],
                  "closed": ["gadgel_eyes_closed"], "half": ["gadgel_eyes_half"], "happy": ["gadgel_eyes_happy"]}[eyes]
    for i, p in enumerate(eye_pieces):
        d = follow(pose, head_y, {"sx": s * pose["sx"], "sy": s * pose["sy"]})
        if i == 1:
            d["x"] += look[0] * s
            d["y"] += look[1] * s
        parts.append((p, d))
    parts.append((f"gadgel_mouth_{mouth}", follow(pose, head_y + 45 * s, {"sx": s * pose["sx"], "sy": s * pose["sy"]})))
    return parts


def robot_children(frames, pose_fn, face_fn, frm=None, to=None):
    """Children for the robot over `frames`, splitting where the face (eyes, mouth) changes."""
    # slots: neck, antenna, glow, head, eyes..., mouth; a new child wherever a slot's piece changes
    runs = {}
    order = []
    for f in frames:
        eyes, mouth = face_fn(f)
        for slot, (pname, vals) in enumerate(robot_parts(pose_fn(f), eyes, mouth, look=(0, 0))):
            k = (slot, pname)
            runs.setdefault(k, []).append((f, vals))
            if k not in order:
                order.append(k)
    kids = []
    for k in order:
        seq = runs[k]
        # contiguous stretches only
        stretch = [seq[0]]
        for item in seq[1:]:
            if item[0] == stretch[-1][0] + 1:
                stretch.append(item)
            else:
                kids.append((k, stretch))
                stretch = [item]
        kids.append((k, stretch))
    kids.sort(key=lambda ks: (ks[0][0], ks[1][0][0]))
    out = []
    for (slot, pname), stretch in kids:
        f0, f1 = stretch[0][0], stretch[-1][0]
        out.append(piece(pname, f0, f1, [key(f, **v) for f, v in stretch]))
    return out


def robot_symbols():
    # up: the pop, then idling with a blink and a glance
    def face_up(f):
        if f in (40, 41, 42):
            return ("half" if f != 41 else "closed"), "smile"
        return "open", "smile"
    timeline("WhackRobotUp", 80, robot_children(range(1, 81), rise, face_up) +
             [piece("whack_dust", 1, 10, [key(1, y=8, sx=0.5, sy=0.5, a=1, ease="out"), key(10, y=0, sx=1.3, sy=1.1, a=0)])],
             actions={"80": {"gotoAndPlay": 9}})
    kids = [symbol("WhackRobotUp", 1, 1)]
    # WHACK: bonked, dizzy, stars and bumps; it stays up until its go-down.
    kids += robot_children(range(WHACK, 41), lambda f: whack_squash(f, WHACK), lambda f: ("dizzy", "wavy"))
    kids.append(symbol("WhackStars", WHACK + 2, 40, [key(WHACK + 2, y=-126, sx=0.4, sy=0.4, ease="out"),
                                                    key(WHACK + 8, y=-126, sx=1, sy=1)]))
    kids.append(piece("gadgel_bump", WHACK, WHACK + 14, [key(WHACK, y=IMPACT_Y + 14, sx=0.4, sy=0.4, a=1, ease="out"),
                                                        key(WHACK + 14, y=IMPACT_Y + 14, sx=1.2, sy=1.2, a=0)]))
    kids.append(hit_flash(WHACK))
    # WHACK_HAT (never used for the robot, which takes one hit): a startled wince, still up.
    kids += robot_children(range(WHACK_HAT, 61), lambda f: whack_squash(f, WHACK_HAT), lambda f: ("closed", "o"))
    # DOWN and DOWN_HAT: ducking back into the hole.
    kids += robot_children(range(DOWN, DOWN + 11), lambda f: sink(f, DOWN), lambda f: ("closed", "flat"))
    kids += robot_children(range(DOWN_HAT, DOWN_HAT + 11), lambda f: sink(f, DOWN_HAT), lambda f: ("closed", "flat"))
    timeline("WhackRatRobot", RAT_FRAMES, kids, RAT_LABELS, RAT_ACTIONS)


# ---- everything ------------------------------------------------------------------------------------------------------------

def make_timelines():
    # nested pieces of the rats
    up_symbol("WhackRatAUp", "whack_rat_a_up")
    up_symbol("WhackRatBUp", "whack_rat_b_up")
    up_symbol("WhackRatHatUp", "whack_rat_c_up", hat=True)
    stars_symbol()
    rat_symbol("WhackRatA", "WhackRatAUp", "whack_rat_a_ko", "whack_rat_a_down")
    rat_symbol("WhackRatB", "WhackRatBUp", "whack_rat_b_ko", "whack_rat_b_down")
    rat_symbol("WhackRatHat", "WhackRatHatUp", "whack_rat_c_ko", "whack_rat_c_down", bare="whack_rat_c_bare", hat=True)
    robot_symbols()

    # a hole: the pad, the mound's back, the rat of the frame, the mound's lip
    timeline("WhackHole", 5, [
        piece("whack_hit_pad"),
        piece("whack_hole_back"),
        # The rats at 0.88, so a hard hat at the top of its pop stays inside the hole's cell.
        symbol("WhackRatA", 2, 2, inst="rat_mc", keys=[key(2, sx=RAT_SCALE, sy=RAT_SCALE)]),
        symbol("WhackRatB", 3, 3, inst="rat_mc", keys=[key(3, sx=RAT_SCALE, sy=RAT_SCALE)]),
        symbol("WhackRatHat", 4, 4, inst="rat_mc", keys=[key(4, sx=RAT_SCALE, sy=RAT_SCALE)]),
        symbol("WhackRatRobot", 5, 5, inst="rat_mc", keys=[key(5, sx=RAT_SCALE, sy=RAT_SCALE)]),
        piece("whack_hole_front"),
    ], actions=stops(1, 2, 3, 4, 5))

    # the hammer: rest raised a little, wind up, strike on frame 6, bounce, back to rest
    gx, gy = 200, IMPACT_Y - 56          # the grip, so that the face (-200, 56) lands on (0, IMPACT_Y) at r = 0
    timeline("WhackHammer", 18, [
        # At rest (frames 1 and 18) the head lies low, so that at its resting place below the board the hammer is
        # out of sight on every screen.
        piece("whack_hammer", keys=[key(1, x=gx, y=gy, r=8, ease="out"), key(5, r=78, ease="linear"),
                                    key(6, r=0, ease="hold"), key(7, r=-6, ease="out"), key(8, r=4, ease="inout"),
                                    key(10, r=0, ease="inout"), key(18, r=8)]),
        piece("whack_pow", 6, 11, [key(6, x=0, y=IMPACT_Y, sx=0.6, sy=0.6, a=1, ease="out"),
                                   key(11, x=0, y=IMPACT_Y, sx=1.3, sy=1.3, a=0)]),
    ], actions=stops(1, 18))

    timeline("WhackTimer", 1, [
        piece("whack_timer_sign"),
        text("score", 20, 86 + 46 * 0.625, 46, width=200),
        text("bestScore_mc", 0, 144 + 20 * 0.625, 20, width=256),
    ])
    timeline("WhackCount", 3, [piece("whack_count_3", 1, 1), piece("whack_count_2", 2, 2), piece("whack_count_1", 3, 3)],
             actions=stops(1, 2, 3))
    timeline("WhackOverlay", 1, [piece("whack_overlay", keys=[key(1, x=-20, y=-10, sx=20.2, sy=29.5)])])
    timeline("WhackMuteButton", 2, [piece("whack_mute_on", 1, 1), piece("whack_mute_off", 2, 2)], actions=stops(1, 2))

    board = [piece("whack_lawn", keys=[key(1, sx=2, sy=2)]), piece("whack_hedge"), piece("whack_flowers_top"),
             piece("whack_flowers_bottom")]
    for i in range(9):
        board.append(symbol("WhackHole", inst=f"rat{i + 1}_btn", keys=[key(1, x=COLS[i % 3], y=ROWS[i // 3])]))
    board.append(symbol("WhackTimer", inst="timer_mc", keys=[key(1, x=TIMER[0], y=TIMER[1])]))
    board.append(text("timeLeft", TIME_TEXT[0], TIME_TEXT[1] + 48 * 0.625, 48, width=190))
    board.append(symbol("WhackHammer", inst="hammer_mc", keys=[key(1, x=HAMMER_REST[0], y=HAMMER_REST[1])]))
    board.append(symbol("WhackOverlay", inst="overlay_mc"))
    board.append(symbol("WhackCount", inst="whackGameCount_mc", keys=[key(1, x=COUNT[0], y=COUNT[1])]))
    board.append(symbol("WhackMuteButton", inst="mute_btn", keys=[key(1, x=MUTE[0], y=MUTE[1])]))
    timeline("WhackARatGraphics", 1, board)

    # the how-to-play card, with the robot in a hole under a 'no' ring
    still = {"x": 0, "y": 0, "sx": 1, "sy": 1, "r": 0}
    robo = []
    for pname, vals in robot_parts(still, "open", "smile"):
        robo.append((pname, vals))
    s = 0.62
    rx, ry = -110, 160

    def at(vals):
        return key(1, x=rx + vals["x"] * s, y=ry + vals["y"] * s, sx=vals["sx"] * s, sy=vals["sy"] * s, r=vals["r"])
    intro = [piece("whack_card"), piece("whack_panel_intro"),
             piece("whack_hole_back", keys=[key(1, x=rx, y=ry, sx=s, sy=s)])]
    intro += [piece(p, keys=[at(v)]) for p, v in robo]
    intro += [piece("whack_hole_front", keys=[key(1, x=rx, y=ry, sx=s, sy=s)]),
              piece("whack_no_robot", keys=[key(1, x=rx, y=ry - 40, sx=0.9, sy=0.9)]),
              symbol("WhackPlayButton", inst="whackPlay_btn", keys=[key(1, x=110, y=185)]),
              symbol("WhackBackButton", inst="whackBack_btn", keys=[key(1, x=-178, y=-263)]),
              title_text("VORAD E VUR", 40, -260, 40, 300)]
    timeline("WhackaRatMenuGraphics", 1, intro)

    # the game-over card
    def oops_robot():
        out = []
        for p, v in robot_parts(still, "dizzy", "wavy", s=0.26, glow=False):
            out.append(piece(p, 2, 2, [key(2, x=-170 + v["x"], y=34 + v["y"], sx=v["sx"], sy=v["sy"])]))
        return out
    # The new-best badge with its words, which ride on its pulse (WhackNewBest) with it.
    timeline("WhackNewBestBadge", 1, [piece("whack_new_best"), title_text("NEW BEST!", 66, 1, 24, 186, outline_width=6)])
    timeline("WhackScoreTitle", 2, [piece("whack_title_timeup", 1, 1),
                                    title_text("TIME'S UP!", -5, 0, 44, 270, frm=1, to=1),
                                    title_text("OOOPS!", 0, -2, 56, 250, fill=YELLOW, outline_width=10, frm=2, to=2)]
             + oops_robot(), actions=stops(1, 2))
    timeline("WhackGoGraphics", 1, [
        piece("whack_card"),
        piece("whack_panel_over"),
        symbol("WhackScoreTitle", inst="scoreTitle_mc", keys=[key(1, x=0, y=-263)]),
        text("whackScore_mc", 40, -74 + 48 * 0.625, 48, width=220),
        symbol("WhackNewBest", inst="newPersonalBest_mc", keys=[key(1, x=-22, y=84, sx=0.85, sy=0.85)]),
        text("currentBest", 0, 78 + 28 * 0.625, 28, width=420),
        symbol("WhackAgainButton", inst="whackPlayAgain_btn", keys=[key(1, x=0, y=215)]),
        symbol("WhackCloseButton", inst="whackClose_btn", keys=[key(1, x=178, y=-263)]),
    ])


# The buttons' icons, drawn for a face of radius 100 (the kit scales them to the face).
ICON = outline(7)
PLAY = f'    <path d="M -26 -44 L 48 0 L -26 44 Z" fill="{WHITE}" {ICON}/>'
AGAIN = (f'    <path d="M 36 -14 A 42 42 0 1 0 30 28" fill="none" stroke="{NAVY}" stroke-width="30" stroke-linecap="round"/>\n'
         f'    <path d="M 36 -14 A 42 42 0 1 0 30 28" fill="none" stroke="{WHITE}" stroke-width="16" stroke-linecap="round"/>\n'
         f'    <path d="M 14 -30 L 60 -36 L 50 10 Z" fill="{WHITE}" {ICON}/>')
BACK = f'    <path d="M 44 -30 L -4 -30 L -4 -56 L -56 0 L -4 56 L -4 30 L 44 30 Z" fill="{WHITE}" {ICON}/>'
CLOSE = (f'    <path d="M -32 -32 L 32 32 M 32 -32 L -32 32" stroke="{NAVY}" stroke-width="34" stroke-linecap="round"/>\n'
         f'    <path d="M -32 -32 L 32 32 M 32 -32 L -32 32" stroke="{WHITE}" stroke-width="18" stroke-linecap="round"/>')


def build(art):
    import _whack_drawings as drawings   # beside this module, on the generator's path
    for name, (view, body, note) in drawings.PIECES.items():
        art.piece(name, view, body, note)
    art.round_button("whack_btn_play", 78, LEAF, icon=PLAY, note="The big play button: a white triangle on green.")
    art.round_button("whack_btn_again", 78, LEAF, icon=AGAIN, note="The play-again button: a round arrow on green.")
    art.round_button("whack_btn_back", 48, ORANGE, icon=BACK,
                     note="The leave button of the how-to-play card: an arrow back to the garden.")
    art.round_button("whack_btn_close", 48, ORANGE, icon=CLOSE,
                     note="The leave button of the game-over card: a cross that closes the game.")
    art.rounded_panel("whack_card", 480, 620, note="The face of both cards of the game.")
    art.control("WhackPlayButton", "whack_btn_play")
    art.control("WhackAgainButton", "whack_btn_again")
    art.control("WhackBackButton", "whack_btn_back")
    art.control("WhackCloseButton", "whack_btn_close")
    art.pulse("WhackNewBest", "WhackNewBestBadge", frames=60, amount=0.07)
    SYMBOLS.clear()
    make_timelines()
    for name, t in SYMBOLS.items():
        art.symbol(name, t["children"], t["frames"], t.get("labels"), t.get("actions"))
