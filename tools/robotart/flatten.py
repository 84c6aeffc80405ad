"""Turns an authored Clip into a timeline of the art format: per-frame placements of every piece, cut into
children at each change of piece, with keys reduced to the ones a straight line between neighbours cannot give."""
import math

from rig import (REST, HIP_X, HIP_Y, LEG_LEN, BODY_BASE, SHOULDER, NECK_TOP, HEAD_HALF, UPPER_ARM, FOREARM,
                 T, R, S, chain, decompose, point)

EYE_PIECES = {"open": ["gadgel_eyes_white", "gadgel_pupils"], "wide": ["gadgel_eyes_wide"],
              "half": ["gadgel_eyes_half"], "closed": ["gadgel_eyes_closed"], "happy": ["gadgel_eyes_happy"],
              "squint": ["gadgel_eyes_squint"], "dizzy": ["gadgel_eyes_dizzy"]}
ARM_SLOTS = ["upperL", "lowerL", "handL", "shoulderL", "upperR", "lowerR", "handR", "shoulderR"]
BASE_ORDER = ["shadow", "legL", "legR", "body", "screen", "neck"] + ARM_SLOTS + \
             ["antenna", "glow", "head", "eyes", "pupils", "mouth"]


def _blink_frames(clip):
    if clip.blinks is False:
        return {}
    if isinstance(clip.blinks, (list, tuple)):
        starts = list(clip.blinks)
    else:
        starts, f = [], clip.rng.randint(40, 90)
        while f < clip.frames - 12:
            starts.append(f)
            f += clip.rng.randint(130, 210)
    out = {}
    for b in starts:
        for i, kind in enumerate(["half", "closed", "closed", "closed", "half"]):
            out[b + i] = kind
    return out


def _antenna_spring(heads):
    """Follow-through of the antenna: a damped spring driven by the head's sideways and turning acceleration."""
    th, om, out = 0.0, 0.0, []
    for i in range(len(heads)):
        if 1 <= i < len(heads) - 1:
            (x0, y0, r0), (x1, y1, r1), (x2, y2, r2) = heads[i - 1], heads[i], heads[i + 1]
            ax, ay = x2 - 2 * x1 + x0, y2 - 2 * y1 + y0
            t = math.radians(r1)
            side = ax * math.cos(t) + ay * math.sin(t)       # acceleration across the antenna
            alpha = r2 - 2 * r1 + r0
        else:
            side, alpha = 0.0, 0.0
        acc = -0.07 * th - 0.16 * om - 1.3 * side - 0.35 * alpha
        om += acc
        th = max(-38.0, min(38.0, th + om))
        out.append(th)
    return out


def place(clip, f, spring=0.0, blink=None):
    """Every piece of the robot at frame f: list of (slot, piece, matrix, alpha)."""
    v = {ch: clip.value(ch, f) for ch in REST}
    ch = {slot: clip.choice(slot, f) for slot in ("eyes", "mouth", "screen", "handL", "handR", "glow")}
    root = chain(T(v["x"], v["y"]), R(v["r"]), S(v["sx"] * v["s"], v["sy"] * v["s"]))
    a = v["alpha"]
    out = []
    lift = max(0.4, 1 + v["y"] / 500.0)
    out.append(("shadow", "gadgel_shadow", chain(T(v["x"], 0), S(v["s"] * lift, v["s"] * lift)),
                a * v["shadowA"] * lift))
    for side, sg in (("L", -1), ("R", 1)):
        ln = max(0.5, min(1.3, (LEG_LEN - v["dy"] - v[f"leg{side}lift"]) / LEG_LEN))
        out.append((f"leg{side}", "gadgel_leg",
                    chain(root, T(sg * HIP_X, HIP_Y + v["dy"]), R(v[f"leg{side}r"]), S(-sg, ln)), a))
    body_rel = chain(T(0, BODY_BASE + v["dy"]), R(v["bodyR"]), S(v["bodySx"], v["bodySy"]))
    body = chain(root, body_rel)
    out.append(("body", "gadgel_body", body, a))
    out.append(("screen", f"gadgel_screen_{ch['screen']}", chain(body, T(0, -520)), a))
    out.append(("neck", "gadgel_neck", chain(body, T(0, -650)), a))
    # joints take the body's squash as a move, not as a distortion
    hands = {}
    for side, sg in (("L", -1), ("R", 1)):
        sp = point(body_rel, sg * SHOULDER[0], SHOULDER[1])
        sh = chain(root, T(*sp), R(v["bodyR"]))
        up = chain(sh, S(-sg, 1), R(v[f"a{side}s"]))
        el = chain(up, T(0, UPPER_ARM), R(v[f"a{side}e"]))
        wr = chain(el, T(0, FOREARM), R(v[f"a{side}w"]))
        out.append((f"upper{side}", "gadgel_upper_arm", up, a))
        out.append((f"lower{side}", "gadgel_lower_arm", el, a))
        out.append((f"hand{side}", f"gadgel_hand_{ch['hand' + side]}", wr, a))
        out.append((f"shoulder{side}", "gadgel_shoulder", sh, a))
        hands[f"hand{side}"] = wr
    nt = point(body_rel, 0, NECK_TOP)
    head = chain(root, T(*nt), R(v["bodyR"] + v["headR"]), T(v["headX"], -HEAD_HALF + v["headY"]), R(v["spin"]),
                 S(v["headSx"], v["headSy"]))
    ant = chain(head, T(0, -HEAD_HALF), R(v["antR"] + spring))
    out.append(("antenna", "gadgel_antenna", ant, a))
    out.append(("glow", f"gadgel_{ch['glow']}", chain(ant, T(0, -48), S(v["glowS"], v["glowS"])), a * v["glowA"]))
    out.append(("head", "gadgel_head", head, a))
    eyes = blink if (blink and ch["eyes"] == "open") else ch["eyes"]
    pieces = EYE_PIECES[eyes]
    out.append(("eyes", pieces[0], head, a))
    if len(pieces) > 1:
        out.append(("pupils", pieces[1], chain(head, T(v["lookX"], v["lookY"])), a))
    out.append(("mouth", f"gadgel_mouth_{ch['mouth']}", chain(head, T(0, 45), S(v["mouthSx"], v["mouthSy"])), a))
    joints = {"root": root, "head": head, **hands}
    return out, joints, v


TOL = {"x": 0.35, "y": 0.35, "r": 0.35, "sx": 0.004, "sy": 0.004, "a": 0.01}
DEFAULT = {"x": 0, "y": 0, "r": 0, "sx": 1, "sy": 1, "a": 1}


def _num(x, nd=2):
    x = round(x, nd)
    if x == 0:
        x = 0.0
    return int(x) if x == int(x) else x


def _keys(frames, samples):
    """samples: list of dicts (x, y, r, sx, sy, a) for consecutive frames; returns the reduced key list."""
    # unwrap rotation so that interpolation never takes the long way round
    for i in range(1, len(samples)):
        d = samples[i]["r"] - samples[i - 1]["r"]
        samples[i]["r"] -= 360 * round(d / 360)
    n = len(samples)
    keep = [0]
    i = 0
    while i < n - 1:
        j = i + 1
        while j + 1 < n:
            ok = True
            for m in range(i + 1, j + 1):
                t = (m - i) / (j + 1 - i)
                for fld, tol in TOL.items():
                    if abs(samples[i][fld] + (samples[j + 1][fld] - samples[i][fld]) * t - samples[m][fld]) > tol:
                        ok = False
                        break
                if not ok:
                    break
            if not ok:
                break
            j += 1
        keep.append(j)
        i = j
    keys, prev = [], dict(DEFAULT)
    for idx in keep:
        s = samples[idx]
        k = {"frame": frames[idx]}
        for fld in ("x", "y", "sx", "sy", "r", "a"):
            val = _num(s[fld], 3 if fld in ("sx", "sy") else 2)
            if fld == "a":
                val = max(0, min(1, val))
            if val != prev[fld]:
                k[fld] = val
                prev[fld] = val
        keys.append(k)
    return keys


def _sample(m, alpha):
    x, y, r, sx, sy = decompose(m)
    return {"x": x, "y": y, "r": r, "sx": sx, "sy": sy, "a": alpha}


def flatten(clip, rest_symbol="GadgelRest"):
    N = clip.frames
    blinks = _blink_frames(clip)
    last_flat = N - 1 if clip.rest_last else N
    # first pass: the head's path, for the antenna's follow-through
    heads = []
    for f in range(1, N + 1):
        _, j, _ = place(clip, f)
        x, y, r, _, _ = decompose(j["head"])
        heads.append((x, y, r))
    springs = _antenna_spring(heads)
    per_frame = {}
    order = list(BASE_ORDER)
    if clip.order_arms_front:
        order = [s for s in order if s not in ARM_SLOTS] + ARM_SLOTS
    for f in range(1, last_flat + 1):
        if f in clip.hidden:
            per_frame[f] = {}
            continue
        items, _, _ = place(clip, f, springs[f - 1], blinks.get(f))
        per_frame[f] = {slot: (pc, m, a) for slot, pc, m, a in items if a > 0.001}
    children = []
    for slot in order:
        f = 1
        while f <= last_flat:
            cur = per_frame[f].get(slot)
            if cur is None:
                f += 1
                continue
            start, frames, samples = f, [], []
            while f <= last_flat and per_frame[f].get(slot) and per_frame[f][slot][0] == cur[0]:
                pc, m, a = per_frame[f][slot]
                frames.append(f)
                samples.append(_sample(m, a))
                f += 1
            child = {"piece": cur[0]}
            if not (start == 1 and f - 1 == N):
                child["from"], child["to"] = start, f - 1
            child["keys"] = _keys(frames, samples)
            children.append(child)
    if clip.rest_last:
        x, y = clip.value("x", N), clip.value("y", N)
        s = clip.value("s", N)
        key = {"frame": N}
        if x:
            key["x"] = _num(x)
        if y:
            key["y"] = _num(y)
        if s != 1:
            key["sx"] = key["sy"] = _num(s, 3)
        children.append({"symbol": rest_symbol, "from": N, "to": N, "keys": [key]})
    children += _effects(clip, last_flat)
    return children


def _effects(clip, last):
    out = []
    for pc, start, end, follow, tr in clip.effects:
        frames, samples = [], []
        for f in range(start, min(end, last) + 1):
            val = {c: (tr[c](f) if c in tr else d) for c, d in
                   (("x", 0.0), ("y", 0.0), ("r", 0.0), ("s", 1.0), ("sx", 1.0), ("sy", 1.0), ("a", 1.0))}
            x, y = val["x"], val["y"]
            if follow:
                _, j, _ = place(clip, f)
                bx, by, _, _, _ = decompose(j[follow])
                x, y = x + bx, y + by
            frames.append(f)
            samples.append({"x": x, "y": y, "r": val["r"], "sx": val["s"] * val["sx"], "sy": val["s"] * val["sy"],
                            "a": max(0.0, min(1.0, val["a"]))})
        if frames:
            out.append({"piece": pc, "from": frames[0], "to": frames[-1], "keys": _keys(frames, samples)})
    return out
