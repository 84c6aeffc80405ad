"""The robot's rig: animation channels with eases, the skeleton that turns them into piece placements, and the
flattening of those placements into timeline children of the art format.

A clip is described by channels (numbers keyed over frames, or functions of the frame) and by discrete channels
(which eye, mouth, hand or screen piece shows). Every frame the skeleton places each piece from the channels:
root (feet) -> body -> neck -> head -> antenna, body -> shoulders -> upper arm -> forearm -> hand, root -> legs.
The placements are sampled on every frame and written as linear keys, dropping the keys that a straight line
between their neighbours reproduces, so joints stay attached however the channels ease.
"""
import math
import random

# ---- eases ------------------------------------------------------------------------------------------------------------


def _back(t, s=1.70158):
    t -= 1
    return t * t * ((s + 1) * t + s) + 1


EASES = {
    "linear": lambda t: t,
    "in": lambda t: t * t,
    "out": lambda t: 1 - (1 - t) * (1 - t),
    "inout": lambda t: 2 * t * t if t < 0.5 else 1 - 2 * (1 - t) * (1 - t),
    "sine": lambda t: 0.5 - 0.5 * math.cos(math.pi * t),
    "back": _back,                                            # overshoots, then settles
    "backin": lambda t: t * t * (2.70158 * t - 1.70158),      # pulls back first (anticipation)
    "elastic": lambda t: 1 if t >= 1 else 1 - math.exp(-6 * t) * math.cos(t * math.pi * 4.5),
    "hold": lambda t: 0.0,
}


class Track:
    """Keys (frame, value, ease-to-next). Before the first key the first value holds, after the last the last."""

    def __init__(self):
        self.keys = []

    def add(self, frame, value, ease):
        assert ease in EASES, ease
        self.keys = [k for k in self.keys if k[0] != frame]
        self.keys.append((frame, value, ease))
        self.keys.sort(key=lambda k: k[0])

    def __call__(self, f):
        ks = self.keys
        if f <= ks[0][0]:
            return ks[0][1]
        for (f0, v0, e), (f1, v1, _) in zip(ks, ks[1:]):
            if f0 <= f < f1:
                return v0 + (v1 - v0) * EASES[e]((f - f0) / (f1 - f0))
        return ks[-1][1]


# ---- the skeleton's rest values -----------------------------------------------------------------------------------------

REST = {
    "x": 0.0, "y": 0.0, "r": 0.0, "sx": 1.0, "sy": 1.0, "s": 1.0, "alpha": 1.0,   # root: the point between the feet
    "dy": 0.0,                                       # body drop onto the legs (crouch > 0)
    "bodyR": 0.0, "bodySx": 1.0, "bodySy": 1.0,      # body lean and squash about its base
    "headR": 0.0, "headX": 0.0, "headY": 0.0, "spin": 0.0, "headSx": 1.0, "headSy": 1.0,
    "antR": 0.0, "glowA": 0.8, "glowS": 1.0,
    "lookX": 0.0, "lookY": 0.0, "mouthSx": 1.0, "mouthSy": 1.0,
    "aLs": 7.0, "aLe": -6.0, "aLw": 0.0, "aRs": 7.0, "aRe": -6.0, "aRw": 0.0,
    "legLr": 0.0, "legRr": 0.0, "legLlift": 0.0, "legRlift": 0.0,
    "shadowA": 1.0,
}
DISCRETE_REST = {"eyes": "open", "mouth": "smile", "screen": "smile", "handL": "rest", "handR": "rest", "glow": "glow"}

HIP_X, HIP_Y, LEG_LEN = 62.0, -95.0, 95.0
BODY_BASE = -80.0
SHOULDER = (172.0, -575.0)     # in the body's frame (its base at the origin)
NECK_TOP = -685.0              # the head's bottom, in the body's frame
HEAD_HALF = 100.0
UPPER_ARM, FOREARM = 170.0, 125.0


# ---- 2D affine matrices: (a, b, c, d, tx, ty) maps (x, y) to (a x + c y + tx, b x + d y + ty) -------------------------

def mul(m, n):
    a, b, c, d, tx, ty = m
    a2, b2, c2, d2, tx2, ty2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
            a * tx2 + c * ty2 + tx, b * tx2 + d * ty2 + ty)


def T(x, y):
    return (1, 0, 0, 1, x, y)


def R(deg):
    t = math.radians(deg)
    return (math.cos(t), math.sin(t), -math.sin(t), math.cos(t), 0, 0)


def S(sx, sy):
    return (sx, 0, 0, sy, 0, 0)


def chain(*ms):
    out = (1, 0, 0, 1, 0, 0)
    for m in ms:
        out = mul(out, m)
    return out


def decompose(m):
    """The format's transform (scale, then rotate, then translate) nearest to m; shear is dropped."""
    a, b, c, d, tx, ty = m
    sx = math.hypot(a, b)
    r = math.degrees(math.atan2(b, a))
    sy = (a * d - b * c) / sx if sx else 0.0
    return tx, ty, r, sx, sy


def point(m, x, y):
    a, b, c, d, tx, ty = m
    return a * x + c * y + tx, b * x + d * y + ty


# ---- clips ----------------------------------------------------------------------------------------------------------------

class Clip:
    """One timeline being authored: channels, discrete piece choices, effects, labels and actions."""

    def __init__(self, name, frames, seed=None):
        self.name, self.frames = name, frames
        self.tracks, self.funcs, self.discrete = {}, {}, {}
        self.effects = []
        self.labels, self.actions = {}, {}
        self.blinks = True
        self.rest_last = True      # the last frame shows the breathing rest pose (nested symbol)
        self.hidden = set()        # frames on which the robot is not drawn
        self.order_arms_front = False
        self.rng = random.Random(seed if seed is not None else name)

    # keyed channels: k("aLs", (1, 4), (20, 150, "back"), ...); the ease is that of the motion after the key
    def k(self, ch, *keys):
        assert ch in REST, ch
        tr = self.tracks.setdefault(ch, Track())
        for key in keys:
            f, v = key[0], key[1]
            tr.add(f, v, key[2] if len(key) > 2 else "inout")
        return self

    def pose(self, f, ease="inout", **vals):
        for ch, v in vals.items():
            self.k(ch, (f, v, ease))
        return self

    def rest(self, f, ease="inout", only=None):
        """Keys every channel used so far (or those in `only`) back to its rest value at frame f."""
        for ch in (only or list(self.tracks)):
            self.k(ch, (f, REST[ch], ease))
        return self

    def add(self, ch, fn):
        """Adds fn(frame) on top of the channel (beats, wobbles, walk cycles)."""
        assert ch in REST, ch
        self.funcs.setdefault(ch, []).append(fn)
        return self

    def set(self, slot, *steps):
        """Discrete choice: set("eyes", (1, "open"), (40, "happy")) holds each piece from its frame on."""
        assert slot in DISCRETE_REST, slot
        lst = self.discrete.setdefault(slot, [])
        lst.extend(steps)
        lst.sort(key=lambda s: s[0])
        return self

    def effect(self, piece, start, end, follow=None, **tracks):
        """A loose piece from `start` to `end`; tracks x, y, r, s, a are lists of keys like k()'s, in the robot's
        space, or relative to a joint of the rig when `follow` names one ("head", "handL", "handR", "root")."""
        tr = {}
        for ch, keys in tracks.items():
            t = Track()
            for key in keys:
                t.add(key[0], key[1], key[2] if len(key) > 2 else "inout")
            tr[ch] = t
        self.effects.append((piece, start, end, follow, tr))
        return self

    def value(self, ch, f):
        v = self.tracks[ch](f) if ch in self.tracks else REST[ch]
        for fn in self.funcs.get(ch, []):
            v += fn(f)
        return v

    def choice(self, slot, f):
        cur = DISCRETE_REST[slot]
        for sf, v in self.discrete.get(slot, []):
            if sf <= f:
                cur = v
        return cur


# ---- helpers for rhythmic motion ------------------------------------------------------------------------------------------

def env(f, a, b, ramp=12):
    """1 inside [a, b], easing in and out over `ramp` frames at both ends, 0 outside."""
    if f <= a or f >= b:
        return 0.0
    u = min(1.0, (f - a) / ramp, (b - f) / ramp)
    return EASES["sine"](u)


def wave(f, period, phase=0.0):
    return math.sin(2 * math.pi * (f / period + phase))


def bounce(f, period, phase=0.0):
    """0 on the beat, 1 half-way: a hop or a nod per beat."""
    return abs(math.sin(math.pi * (f / period + phase)))
