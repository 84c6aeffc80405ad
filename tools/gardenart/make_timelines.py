#!/usr/bin/env python3
"""Writes the garden scene's timelines (assets/art/symbols/BackgroundGraphics.json and its Garden* helpers).

The motions of the garden are easier to keep right as code than as hand-typed keys: squash and stretch of a prop
whose parts must stay joined (a cap on its stem, smoke on a chimney that hops with the house), the bird's flight
with flapping wings, the little robot's loop-the-loop. Each motion is described here by a few poses and eases;
the script samples them and writes one key per frame where parts must follow each other, and sparse keys
elsewhere. Run it after changing anything below and commit the JSON it writes:

    python3 tools/gardenart/make_timelines.py            # writes into assets/art/symbols/

Only the Python standard library is used.

Garden coordinates: BackgroundGraphics is an 852 x 1136 picture whose origin is its top-left corner. The view
places it at x = -42 (its middle on the middle of the visible area) and at y = top / appScale, and the gesture
layer measures the props' tap regions from the same offset, so a prop's place here is fixed by its region:

    region (gesture layer)              in garden coordinates          prop placed at (its foot / base)
    sun or moon   cx-290, t+50, 118x118  x 136..254, y 50..168          sun and moon centred at (195, 109)
    house         right-180, t+230       x 630..810 (768 wide screens)  house base centre (684, 478)
                  180 x 250              x 566..746 (9:16 screens)      (the house spans 584..784)
    mushroom 1    cx-354, t+720, 166x170 x 72..238, y 720..890          foot (150, 886)
    mushroom 2    cx+231, t+675, 96x114  x 657..753, y 675..789         foot (705, 787)
    flower 1 tap  cx+187, t+793, 140x146 x 613..753, y 793..939         flower2_mc, foot (692, 937)
    flower 2 tap  cx-310, t+623, 64x70   x 116..180, y 623..693         flower1_mc, foot (148, 692)
    trees         cx-426, t+375, 225x164 x 0..225, y 375..539           canopies drawn in garden_trees

(cx is always 426 in garden coordinates. The first flower region plays flower2_mc and the second flower1_mc,
so flower2_mc is the big clump on the right and flower1_mc the little bell on the left.)
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.normpath(os.path.join(HERE, '..', '..', 'assets', 'art', 'symbols'))

# ---- layout (garden coordinates) ------------------------------------------------------------------------------
SUN = (195, 109)
HOUSE = (684, 478)            # base centre of the house; the door's foot is 28 to its left
DOOR = (HOUSE[0] - 28, HOUSE[1])
CHIMNEY_TOP = (53, -254)      # in the house's own coordinates
WINDOW = (HOUSE[0] + 40, HOUSE[1] - 78)
NEST = (186, 410)             # where the bird sits
MUSHROOM1 = (150, 886)
MUSHROOM2 = (705, 787)
FLOWER_BIG = (692, 937)       # flower2_mc
FLOWER_SMALL = (148, 692)     # flower1_mc

# ---- frame contract with the views' code ------------------------------------------------------------------------
NIGHTFALL, NIGHT_STOP, DAYBREAK, SCENE_FRAMES = 2, 51, 52, 131
HOUSE_CLICK = 42              # the house takes a tap while its frame is 41 or less
MUSHROOM1_CLICK = 62          # taps while below 62
MUSHROOM2_CLICK = 68          # taps while below 68
FLOWER_CLICK = 81             # taps while below 81 (both flowers)
VISIT_FRAMES = 300            # the robot comes back 5 s after its house scene starts: all three clips end before


# ---- eases and tracks ---------------------------------------------------------------------------------------------
def ease(kind, u):
    if kind == 'linear':
        return u
    if kind == 'in':
        return u * u
    if kind == 'out':
        return 1 - (1 - u) * (1 - u)
    if kind == 'inout':
        return 2 * u * u if u < 0.5 else 1 - 2 * (1 - u) * (1 - u)
    if kind == 'outback':
        s = 1.70158
        v = u - 1
        return 1 + v * v * ((s + 1) * v + s)
    if kind == 'hold':
        return 0.0
    raise ValueError(kind)


DEFAULTS = {'x': 0.0, 'y': 0.0, 'sx': 1.0, 'sy': 1.0, 'r': 0.0, 'a': 1.0}


class Track:
    """Poses at frames, each with the ease that leads to the next pose; fields missing from a pose keep the
    previous pose's value. sample(f) gives every field at frame f (held before the first and after the last)."""

    def __init__(self, poses, base=None):
        self.poses = []
        cur = dict(DEFAULTS)
        cur.update(base or {})
        for p in poses:
            f = p[0]
            vals = dict(p[1]) if len(p) > 1 else {}
            kind = p[2] if len(p) > 2 else 'inout'
            cur = dict(cur)
            cur.update(vals)
            self.poses.append((f, cur, kind))

    def sample(self, f):
        ps = self.poses
        if f <= ps[0][0]:
            return dict(ps[0][1])
        for (f0, v0, k), (f1, v1, _) in zip(ps, ps[1:]):
            if f0 <= f <= f1:
                u = ease(k, (f - f0) / (f1 - f0)) if f1 > f0 else 1
                return {n: v0[n] + (v1[n] - v0[n]) * u for n in v0}
        return dict(ps[-1][1])


def compose(parent, child_offset, local):
    """The transform of a part drawn at child_offset in a parent pose, with its own local pose on top.
    Exact for uniform parent scales; for the small squashes used here the error is under a unit."""
    ox, oy = child_offset[0] + local['x'], child_offset[1] + local['y']
    sx, sy = parent['sx'], parent['sy']
    rad = math.radians(parent['r'])
    px, py = ox * sx, oy * sy
    x = parent['x'] + px * math.cos(rad) - py * math.sin(rad)
    y = parent['y'] + px * math.sin(rad) + py * math.cos(rad)
    return {'x': x, 'y': y, 'sx': sx * local['sx'], 'sy': sy * local['sy'], 'r': parent['r'] + local['r'],
            'a': parent['a'] * local['a']}


def rnd(v):
    r = round(v, 2)
    return int(r) if r == int(r) else r


def key(frame, vals, ease_kind=None, full=False):
    k = {'frame': frame}
    for n in ('x', 'y', 'sx', 'sy', 'r', 'a'):
        if full or n in vals:
            k[n] = rnd(vals[n])
    if ease_kind:
        k['ease'] = ease_kind
    return k


def dense_keys(fn, frames, rest=None):
    """One key per frame from fn(frame) -> pose; an optional rest pose keyed at frame 1 first."""
    keys = []
    if rest is not None:
        keys.append(key(1, rest, full=True))
    last = None
    for f in frames:
        v = fn(f)
        sig = tuple(rnd(v[n]) for n in ('x', 'y', 'sx', 'sy', 'r', 'a'))
        if sig == last and f != frames[-1]:
            continue          # a frame equal to the one before adds nothing (linear between keys)
        keys.append(key(f, v, full=True))
        last = sig
    return keys


def sparse(poses, base=None):
    """Keys straight from poses (frame, fields, ease) for motions that need no composing."""
    out = []
    for p in poses:
        k = {'frame': p[0]}
        for n, v in (p[1] if len(p) > 1 else {}).items():
            k[n] = rnd(v)
        if len(p) > 2:
            k['ease'] = p[2]
        out.append(k)
    if base:
        for n, v in base.items():
            out[0].setdefault(n, rnd(v))
    return out


def at(x, y, **more):
    k = {'frame': 1, 'x': rnd(x), 'y': rnd(y)}
    k.update({n: rnd(v) for n, v in more.items()})
    return [k]


def bezier(p0, p1, p2, p3, u):
    a = (1 - u) ** 3
    b = 3 * (1 - u) ** 2 * u
    c = 3 * (1 - u) * u * u
    d = u ** 3
    return (a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1])


def pose(x=0.0, y=0.0, sx=1.0, sy=1.0, r=0.0, a=1.0):
    return {'x': x, 'y': y, 'sx': sx, 'sy': sy, 'r': r, 'a': a}


def symbol(frames, children, labels=None, actions=None):
    s = {'frames': frames}
    if labels:
        s['labels'] = labels
    if actions:
        s['actions'] = {str(f): a for f, a in sorted(actions.items())}
    s['children'] = children
    return s


# ---- small looping helpers ----------------------------------------------------------------------------------------
def cloud(piece):
    return symbol(1, [{'piece': piece}], actions={1: 'stop'})


def stars():
    return symbol(120, [
        {'piece': 'garden_stars_a', 'keys': sparse([(1, {'a': 1}, 'inout'), (60, {'a': 0.35}, 'inout'), (120, {'a': 1})])},
        {'piece': 'garden_stars_b', 'keys': sparse([(1, {'a': 0.35}, 'inout'), (60, {'a': 1}, 'inout'), (120, {'a': 0.35})])},
    ])


def fireflies():
    spots = [(120, 640), (250, 560), (84, 800), (330, 690), (600, 700), (770, 640), (730, 860), (520, 585), (40, 570)]
    children = []
    period = 240
    for i, (cx, cy) in enumerate(spots):
        rx, ry = 26 + (i * 7) % 18, 14 + (i * 5) % 12
        phase = (i * 37) % period
        keys = []
        for f in range(1, period + 1, 20):
            t = 2 * math.pi * ((f - 1 + phase) % period) / period
            glow = 0.55 + 0.45 * math.sin(3 * t + i)
            keys.append({'frame': f, 'x': rnd(cx + rx * math.cos(t)), 'y': rnd(cy + ry * math.sin(2 * t)),
                         'a': rnd(glow), 'ease': 'inout'})
        t = 2 * math.pi * (phase % period) / period
        keys.append({'frame': period, 'x': rnd(cx + rx * math.cos(t)), 'y': rnd(cy + ry * math.sin(2 * t)),
                     'a': rnd(0.55 + 0.45 * math.sin(3 * t + i))})
        children.append({'piece': 'garden_firefly', 'keys': keys})
    return symbol(period, children)


def chimney_smoke():
    # Three small puffs rising from the chimney top (the origin) in turn, drifting with the breeze.
    period = 150
    children = []
    for i in range(3):
        keys = []
        frames = list(range(1, period + 1, 5)) + [period]
        for f in frames:
            u = ((f - 1) + i * 50) % period / period
            keys.append({'frame': f, 'x': rnd(26 * u * u + 4 * math.sin(u * 6)), 'y': rnd(-8 - 80 * u),
                         'sx': rnd(0.35 + 0.6 * u), 'sy': rnd(0.35 + 0.6 * u),
                         'a': rnd(min(1, u * 8) * (1 - u) * 0.95)})
        # where a puff wraps from the top back down to the chimney it jumps instead of gliding down
        for k, nxt in zip(keys, keys[1:]):
            if nxt['y'] > k['y']:
                k['ease'] = 'hold'
        children.append({'piece': 'garden_smoke_puff', 'keys': keys})
    return symbol(period, children)


# ---- props --------------------------------------------------------------------------------------------------------
def house():
    end = 100
    body = Track([(1, {}), (HOUSE_CLICK, {}),
                  (HOUSE_CLICK + 6, {'sx': 1.1, 'sy': 0.86}, 'out'),
                  (HOUSE_CLICK + 14, {'sx': 0.92, 'sy': 1.12, 'y': -26}, 'in'),
                  (HOUSE_CLICK + 20, {'sx': 1, 'sy': 1, 'y': 0}, 'out'),
                  (HOUSE_CLICK + 25, {'sx': 1.12, 'sy': 0.88}),
                  (HOUSE_CLICK + 31, {'sx': 0.96, 'sy': 1.05}),
                  (HOUSE_CLICK + 37, {'sx': 1.02, 'sy': 0.98}),
                  (HOUSE_CLICK + 44, {'sx': 1, 'sy': 1})])
    frames = list(range(HOUSE_CLICK, end + 1))
    children = [
        {'symbol': 'GardenChimneySmoke', 'from': 1, 'to': HOUSE_CLICK - 1, 'keys': at(*CHIMNEY_TOP)},
        {'piece': 'garden_house', 'keys': dense_keys(body.sample, frames, rest=pose())},
    ]
    # the big puff: three clouds of smoke bursting from the chimney as the house hops
    for i, (start, dx, dy, size) in enumerate([(48, -20, -84, 1.5), (52, 30, -70, 1.3), (57, 4, -120, 1.8)]):
        life = 36
        puff = Track([(start, {'x': 0, 'y': 0, 'sx': 0.4, 'sy': 0.4, 'a': 1}, 'out'),
                      (start + round(life * 0.6), {'x': dx * 0.8, 'y': dy * 0.8, 'sx': size, 'sy': size, 'a': 0.9}, 'in'),
                      (start + life, {'x': dx, 'y': dy, 'sx': size * 1.1, 'sy': size * 1.1, 'a': 0})])

        def part(f, puff=puff):
            return compose(body.sample(f), CHIMNEY_TOP, puff.sample(f))
        children.append({'piece': 'garden_smoke_puff', 'from': start, 'to': start + life,
                         'keys': dense_keys(part, list(range(start, start + life + 1)))})
    return symbol(end, children, labels={'click': HOUSE_CLICK}, actions={1: 'stop'})


def sparkle_burst(origin, start, count, reach, life=16, first_angle=-90, spread=360, size=1.0):
    out = []
    for i in range(count):
        ang = math.radians(first_angle - spread / 2 + spread * (i + 0.5) / count)
        tx, ty = origin[0] + reach * math.cos(ang), origin[1] + reach * math.sin(ang)
        s = start + (i % 2)
        out.append({'piece': 'garden_sparkle', 'from': s, 'to': s + life, 'keys': sparse([
            (s, {'x': origin[0], 'y': origin[1], 'sx': 0.3 * size, 'sy': 0.3 * size, 'r': 0, 'a': 1}, 'out'),
            (s + round(life * 0.6), {'x': tx, 'y': ty, 'sx': 1.1 * size, 'sy': 1.1 * size, 'r': 60}, 'in'),
            (s + life, {'sx': 0.2 * size, 'sy': 0.2 * size, 'r': 90, 'a': 0})])})
    return out


def mushroom1():
    c, end = MUSHROOM1_CLICK, 106
    body = Track([(1, {}), (c, {}),
                  (c + 5, {'sx': 1.16, 'sy': 0.8}, 'out'),
                  (c + 12, {'sx': 0.88, 'sy': 1.16, 'y': -34}, 'out'),
                  (c + 18, {'sx': 0.96, 'sy': 1.06, 'y': -44}, 'in'),
                  (c + 24, {'sx': 1, 'sy': 1, 'y': 0}, 'out'),
                  (c + 28, {'sx': 1.18, 'sy': 0.82}),
                  (c + 32, {'sx': 0.95, 'sy': 1.06}),
                  (c + 35, {'sx': 1.03, 'sy': 0.97}),
                  (c + 38, {'sx': 1, 'sy': 1})])
    cap = Track([(1, {}), (c + 4, {}), (c + 12, {'r': -6}), (c + 18, {'r': 6}), (c + 24, {'r': 0}),
                 (c + 28, {'r': -9, 'sx': 1.05}), (c + 32, {'r': 6, 'sx': 1}), (c + 35, {'r': -2}), (c + 38, {'r': 0})])
    baby = Track([(1, {'x': -62}), (c + 8, {}), (c + 12, {'sx': 1.2, 'sy': 0.8}, 'out'),
                  (c + 18, {'y': -20, 'sx': 0.9, 'sy': 1.15}, 'in'), (c + 24, {'y': 0, 'sx': 1, 'sy': 1}),
                  (c + 27, {'sx': 1.2, 'sy': 0.82}), (c + 32, {'sx': 1, 'sy': 1})])
    frames = list(range(c, end + 1))
    children = [
        {'piece': 'garden_mushroom1_stem', 'keys': dense_keys(body.sample, frames, rest=pose())},
        {'piece': 'garden_mushroom1_cap',
         'keys': dense_keys(lambda f: compose(body.sample(f), (0, -86), cap.sample(f)), frames, rest=pose(0, -86))},
        {'piece': 'garden_mushroom_baby', 'keys': dense_keys(baby.sample, frames, rest=pose(-62, 0))},
    ]
    children += sparkle_burst((0, -150), c + 24, 4, 52, first_angle=-90, spread=200)
    return symbol(end, children, labels={'click': c}, actions={1: 'stop'})


def mushroom2():
    c, end = MUSHROOM2_CLICK, 110
    body = Track([(1, {}), (c, {}),
                  (c + 4, {'sx': 1.14, 'sy': 0.84}, 'out'),
                  (c + 10, {'sx': 0.9, 'sy': 1.12, 'y': -30}, 'in'),
                  (c + 16, {'sx': 1, 'sy': 1, 'y': 0}, 'out'),
                  (c + 19, {'sx': 1.14, 'sy': 0.86}, 'out'),
                  (c + 24, {'sx': 0.95, 'sy': 1.06, 'y': -14}, 'in'),
                  (c + 29, {'sx': 1, 'sy': 1, 'y': 0}, 'out'),
                  (c + 32, {'sx': 1.08, 'sy': 0.92}),
                  (c + 37, {'sx': 1, 'sy': 1})])
    # the cap hops off like a tipped hat, turns once about its own middle (28 above its rim) and lands back
    cap = Track([(1, {}), (c + 6, {}), (c + 12, {'y': -26}, 'in'), (c + 18, {'y': 0, 'r': 360}), (c + 21, {'r': 352}),
                 (c + 26, {'r': 366}), (c + 31, {'r': 358}), (c + 36, {'r': 360})])
    spin = Track([(1, {}), (c + 6, {}), (c + 18, {'r': 360})])

    def cap_at(f):
        p = cap.sample(f)
        th = math.radians(spin.sample(f)['r'])
        p['x'] += -28 * math.sin(th)
        p['y'] += -28 + 28 * math.cos(th)
        return compose(body.sample(f), (0, -50), p)

    frames = list(range(c, end + 1))
    children = [
        {'piece': 'garden_mushroom2_stem', 'keys': dense_keys(body.sample, frames, rest=pose())},
        {'piece': 'garden_mushroom2_cap', 'keys': dense_keys(cap_at, frames, rest=pose(0, -50))},
    ]
    children += sparkle_burst((0, -90), c + 14, 3, 40, first_angle=-90, spread=160, size=0.8)
    return symbol(end, children, labels={'click': c}, actions={1: 'stop'})


def flower_big():
    c, end = FLOWER_CLICK, 130
    idle = lambda f: pose(r=-2 + 4 * (0.5 - 0.5 * math.cos(2 * math.pi * (f - 1) / 79)))
    body = Track([(c, {'r': -2}), (c + 5, {'sx': 1.08, 'sy': 0.88}, 'out'),
                  (c + 12, {'sx': 0.93, 'sy': 1.14, 'r': 2}, 'inout'),
                  (c + 19, {'sx': 1.02, 'sy': 0.97, 'r': -3}),
                  (c + 25, {'sx': 0.99, 'sy': 1.03, 'r': 1}),
                  (c + 31, {'sx': 1, 'sy': 1, 'r': -2})])
    head = Track([(c, {}), (c + 5, {}), (c + 14, {'sx': 1.25, 'sy': 1.25, 'r': 200}, 'inout'),
                  (c + 27, {'sx': 1, 'sy': 1, 'r': 360})])
    bud = Track([(c, {}), (c + 8, {}), (c + 14, {'r': 20}), (c + 20, {'r': -16}), (c + 26, {'r': 8}),
                 (c + 32, {'r': 0})])

    def body_at(f):
        return idle(f) if f < c else body.sample(f)

    def head_at(f):
        return compose(body_at(f), (6, -98), head.sample(f) if f >= c else pose())

    def bud_at(f):
        return compose(body_at(f), (-44, -62), bud.sample(f) if f >= c else pose())

    frames = list(range(1, c - 1)) + list(range(c, end + 1))
    children = [
        {'piece': 'garden_flower2_stem', 'keys': dense_keys(body_at, frames)},
        {'piece': 'garden_flower2_bud', 'keys': dense_keys(bud_at, frames)},
        {'piece': 'garden_flower2_head', 'keys': dense_keys(head_at, frames)},
    ]
    children += sparkle_burst((6, -104), c + 12, 5, 62, first_angle=-90, spread=240)
    # frames 1..79 sway gently and loop; a tap jumps to "click", whose end loops back to the sway
    return symbol(end, children, labels={'click': c}, actions={c - 1: {'gotoAndPlay': 1}})


def flower_small():
    c, end = FLOWER_CLICK, 130
    idle = lambda f: pose(r=-3 + 6 * (0.5 - 0.5 * math.cos(2 * math.pi * (f - 1) / 79)))
    body = Track([(c, {'r': -3}), (c + 4, {'r': -18, 'sx': 1.1, 'sy': 0.88}, 'out'),
                  (c + 10, {'r': 16, 'sx': 0.95, 'sy': 1.1}),
                  (c + 16, {'r': -12, 'sx': 1, 'sy': 1}),
                  (c + 22, {'r': 8}), (c + 28, {'r': -5}), (c + 34, {'r': 2}), (c + 40, {'r': -3})])
    bell = Track([(c, {}), (c + 4, {'r': 10}), (c + 10, {'r': -14, 'sx': 1.2, 'sy': 1.2}), (c + 16, {'r': 12, 'sx': 1, 'sy': 1}),
                  (c + 22, {'r': -7}), (c + 28, {'r': 4}), (c + 34, {'r': -2}), (c + 40, {'r': 0})])

    def body_at(f):
        return idle(f) if f < c else body.sample(f)

    def bell_at(f):
        return compose(body_at(f), (0, -40), bell.sample(f) if f >= c else pose())

    frames = list(range(1, c - 1)) + list(range(c, end + 1))
    children = [
        {'piece': 'garden_flower1_stem', 'keys': dense_keys(body_at, frames)},
        {'piece': 'garden_flower1_head', 'keys': dense_keys(bell_at, frames)},
    ]
    children += sparkle_burst((0, -60), c + 10, 3, 34, first_angle=-90, spread=180, size=0.7)
    return symbol(end, children, labels={'click': c}, actions={c - 1: {'gotoAndPlay': 1}})


# ---- the tree bird --------------------------------------------------------------------------------------------------
def flapping(path, start, end, facing=1, chunk=4):
    """Children that alternate the wings-up and wings-down pieces every `chunk` frames along path(f) -> pose."""
    out = []
    f = start
    up = True
    while f <= end:
        last = min(end, f + chunk - 1)
        piece = 'garden_bird_fly_up' if up else 'garden_bird_fly_down'

        def posed(g, facing=facing):
            p = path(g)
            p['sx'] *= facing
            return p
        out.append({'piece': piece, 'from': f, 'to': last, 'keys': dense_keys(posed, list(range(f, last + 1)))})
        f = last + 1
        up = not up
    return out


def bird():
    end = 220
    land, leave, gone = 44, 160, 214
    fly_in = lambda f: (lambda u: bezier((-340, -300), (-150, -360), (-20, -150), (0, 0), u))(ease('out', (f - 2) / (land - 2)))
    fly_out = lambda f: (lambda u: bezier((0, 0), (50, -110), (-160, -300), (-400, -330), u))(ease('in', (f - leave) / (gone - leave)))

    def in_pose(f):
        x, y = fly_in(f)
        return pose(x, y + 5 * math.sin(f * 1.6), r=8 * (1 - (f - 2) / (land - 2)))

    def out_pose(f):
        x, y = fly_out(f)
        return pose(x, y + 4 * math.sin(f * 1.6), r=-10 * (f - leave) / (gone - leave))

    perch = Track([(land, {'sx': 1.18, 'sy': 0.8}, 'out'), (land + 5, {'sx': 0.94, 'sy': 1.08}), (land + 10, {'sx': 1, 'sy': 1}),
                   (94, {}), (98, {'sx': 1.12, 'sy': 0.86}, 'out'), (103, {'y': -14, 'sx': 0.94, 'sy': 1.08}, 'in'),
                   (108, {'y': 0, 'sx': 1, 'sy': 1}), (110, {'sx': 1.1, 'sy': 0.9}), (114, {'sx': 1, 'sy': 1, 'r': -12}),
                   (126, {'r': -12}), (134, {'r': 0}),
                   (leave - 4, {}), (leave, {'sx': 1.14, 'sy': 0.84}, 'out')])
    children = flapping(in_pose, 2, land - 1)
    # perched: sitting, with three songs (beak open) and a hop and a tilt of the head between them
    songs = [(56, 68), (74, 86), (120, 142)]
    f = land
    spans = []
    for s, e in songs:
        spans.append(('garden_bird_sit', f, s - 1))
        spans.append(('garden_bird_sing', s, e))
        f = e + 1
    spans.append(('garden_bird_sit', f, leave))
    for piece, a, b in spans:
        children.append({'piece': piece, 'from': a, 'to': b, 'keys': dense_keys(perch.sample, list(range(a, b + 1)))})
    for n, (s, _) in enumerate(songs):
        for j in range(2):
            st = s + 2 + j * 6
            dx = 30 + 12 * j
            children.append({'piece': 'garden_note', 'from': st, 'to': st + 30, 'keys': sparse([
                (st, {'x': 24, 'y': -34, 'sx': 0.5, 'sy': 0.5, 'r': -10, 'a': 1}, 'out'),
                (st + 18, {'x': 24 + dx, 'y': -70 - 8 * n, 'sx': 1, 'sy': 1, 'r': 10}, 'in'),
                (st + 30, {'x': 30 + dx, 'y': -88 - 8 * n, 'r': -6, 'a': 0})])})
    children += flapping(out_pose, leave + 1, gone, facing=-1)
    return symbol(end, children, actions={1: 'stop'})


# ---- the little robot at its house ------------------------------------------------------------------------------------
# Relative to the door's foot (gadgel1_mc) or the house's base (gadgel2_mc, gadgel3_mc). Timing: the clips start
# with a "weee", hear a "yaay" 1300 ms later (frame 79) and "hello friend" at 2600 ms (frame 157).
LAND, YAY, HELLO = 62, 79, 157
LOOP_C, LOOP_R = (-400, -300), 64


def arrival_path(f):
    """The flight from off the left edge, through a loop-the-loop over the garden, down to the door."""
    if f <= 18:
        u = (f - 2) / 16
        x, y = bezier((-800, -330), (-640, -250), (-520, -236), (LOOP_C[0], LOOP_C[1] + LOOP_R), u)
        return pose(x, y, 1.25, 1.25, r=90 - 20 * (1 - u))
    if f <= 40:
        u = ease('inout', (f - 18) / 22)
        th = math.radians(90 - 360 * u)
        return pose(LOOP_C[0] + LOOP_R * math.cos(th), LOOP_C[1] + LOOP_R * math.sin(th), 1.25, 1.25, r=90 - 360 * u)
    u = (f - 40) / (LAND - 40)
    p0, p1, p2, p3 = (LOOP_C[0], LOOP_C[1] + LOOP_R), (-250, -236), (-60, -120), (0, 0)
    x, y = bezier(p0, p1, p2, p3, ease('inout', u))
    s = 1.25 - 0.25 * u
    return pose(x, y, s, s, r=90 * (1 - ease('inout', u)) + 20 * math.sin(math.pi * u))


def gadgel_arrive():
    end = 150
    children = [{'piece': 'garden_minibot_yay', 'from': 2, 'to': LAND - 1,
                 'keys': dense_keys(arrival_path, list(range(2, LAND)))}]
    stand1 = Track([(LAND, {'sx': 1.22, 'sy': 0.78}, 'out'), (LAND + 4, {'sx': 0.94, 'sy': 1.08}), (LAND + 8, {'sx': 1, 'sy': 1}),
                    (YAY - 5, {}), (YAY - 1, {'sx': 1.1, 'sy': 0.88})])
    children.append({'piece': 'garden_minibot_stand', 'from': LAND, 'to': YAY - 1,
                     'keys': dense_keys(stand1.sample, list(range(LAND, YAY)))})
    jump = Track([(YAY, {'sx': 0.9, 'sy': 1.14}, 'out'), (YAY + 10, {'y': -42, 'sx': 1, 'sy': 1}, 'in'),
                  (YAY + 20, {'y': 0, 'sx': 0.96, 'sy': 1.05})])
    children.append({'piece': 'garden_minibot_yay', 'from': YAY, 'to': YAY + 20,
                     'keys': dense_keys(jump.sample, list(range(YAY, YAY + 21)))})
    door_open, door_shut = 116, 136
    stand2 = Track([(YAY + 21, {'sx': 1.14, 'sy': 0.86}, 'out'), (YAY + 25, {'sx': 0.97, 'sy': 1.04}), (YAY + 29, {'sx': 1, 'sy': 1}),
                    (door_open + 6, {}), (door_open + 14, {'y': -5, 'sx': 0.84, 'sy': 0.84, 'a': 0.9}, 'in'),
                    (door_shut - 2, {'y': -7, 'sx': 0.78, 'sy': 0.78, 'a': 0})])
    children.append({'piece': 'garden_minibot_stand', 'from': YAY + 21, 'to': door_shut - 2,
                     'keys': dense_keys(stand2.sample, list(range(YAY + 21, door_shut - 1)))})
    # the door opens while the robot walks in (drawn over the house's closed door), and shuts behind it
    children.insert(0, {'piece': 'garden_door_open', 'from': door_open, 'to': door_shut + 8, 'keys': sparse([
        (door_open, {'sx': 0.15}, 'out'), (door_open + 6, {'sx': 1}), (door_shut, {'sx': 1}, 'in'), (door_shut + 8, {'sx': 0.15})])})
    return symbol(end, children, actions={1: 'stop', end: 'stop'})


def gadgel_roof_wave():
    end = 290
    up, down, gone = 146, 258, 272
    hidden, shown, x = -150, -212, -6
    body = Track([(up, {'x': x, 'y': hidden, 'sx': 1.15, 'sy': 1.15}, 'outback'), (up + 12, {'y': shown}),
                  (down - 6, {}), (down, {'y': shown - 6}, 'in'), (gone, {'y': hidden})])
    sway = lambda f: 3 * math.sin((f - up) * 2 * math.pi / 16) if up + 12 <= f <= down - 8 else 0

    def body_at(f):
        p = body.sample(f)
        p['r'] = -sway(f)
        return p

    def arm_at(f):
        if up + 12 <= f <= down - 8:
            swing = 30 * math.sin((f - up - 12) * 2 * math.pi / 16)
        else:
            swing = 0
        return compose(body_at(f), (15, -30), pose(r=swing))

    frames = list(range(up, gone + 1))
    children = [
        {'piece': 'garden_minibot_wave_body', 'from': up, 'to': gone, 'keys': dense_keys(body_at, frames)},
        {'piece': 'garden_minibot_wave_arm', 'from': up, 'to': gone, 'keys': dense_keys(arm_at, frames)},
    ]
    glow = []
    for f in range(up + 12, down - 7):
        p = compose(body_at(f), (0, -77), pose(sx=0.8 + 0.4 * abs(math.sin((f - up) * math.pi / 20)),
                                               sy=0.8 + 0.4 * abs(math.sin((f - up) * math.pi / 20))))
        glow.append(key(f, p, full=True))
    children.append({'piece': 'garden_minibot_glow', 'from': up + 12, 'to': down - 8, 'keys': glow})
    return symbol(end, children, actions={1: 'stop', end: 'stop'})


def gadgel_sparkles():
    end = 270
    dx = DOOR[0] - HOUSE[0]
    children = []
    # a trail of sparkles behind the flying robot
    for s in range(6, LAND - 2, 4):
        p = arrival_path(s)
        life = 18
        children.append({'piece': 'garden_sparkle', 'from': s, 'to': s + life, 'keys': sparse([
            (s, {'x': p['x'] + dx, 'y': p['y'] - 30, 'sx': 0.5, 'sy': 0.5, 'r': 0, 'a': 1}, 'out'),
            (s + 6, {'sx': 1, 'sy': 1, 'r': 45}, 'in'),
            (s + life, {'y': p['y'] - 22, 'sx': 0.2, 'sy': 0.2, 'r': 120, 'a': 0})])})
    # a burst of stars as the robot cheers at the door
    children += sparkle_burst((dx, -40), YAY + 2, 7, 58, life=20, first_angle=-90, spread=300)
    # hearts floating up while it waves from the roof
    for i in range(6):
        s = HELLO - 4 + i * 15
        side = -1 if i % 2 else 1
        children.append({'piece': 'garden_heart', 'from': s, 'to': s + 40, 'keys': sparse([
            (s, {'x': -6 + side * 30, 'y': -270, 'sx': 0.4, 'sy': 0.4, 'r': -10 * side, 'a': 1}, 'out'),
            (s + 14, {'x': -6 + side * 44, 'y': -310, 'sx': 1, 'sy': 1, 'r': 8 * side}, 'inout'),
            (s + 28, {'x': -6 + side * 34, 'y': -345, 'r': -8 * side}, 'in'),
            (s + 40, {'x': -6 + side * 42, 'y': -370, 'sx': 0.8, 'sy': 0.8, 'a': 0})])})
    return symbol(end, children, actions={1: 'stop', end: 'stop'})


# ---- the scenery --------------------------------------------------------------------------------------------------
def background():
    n1, ns, d1, end = NIGHTFALL, NIGHT_STOP, DAYBREAK, SCENE_FRAMES
    sky = {'x': -200, 'y': -900, 'sx': 32.5, 'sy': 2}
    children = [
        {'piece': 'garden_sky_day', 'keys': [dict({'frame': 1}, **sky)]},
        {'piece': 'garden_sky_night', 'keys': sparse([(1, {'a': 0}), (n1, {'a': 0}, 'inout'), (44, {'a': 1}),
                                                       (d1, {'a': 1}, 'inout'), (100, {'a': 0})], base=sky)},
        {'piece': 'garden_sun', 'keys': sparse([
            (1, {'x': SUN[0], 'y': SUN[1], 'sx': 1, 'sy': 1, 'a': 1}), (n1, {}, 'out'),
            (8, {'y': SUN[1] - 7, 'sx': 1.06, 'sy': 1.06}, 'in'),
            (36, {'x': SUN[0] - 90, 'y': 330, 'sx': 0.8, 'sy': 0.8, 'a': 0}), (70, {}, 'out'),
            (102, {'x': SUN[0], 'y': SUN[1] - 9, 'sx': 1, 'sy': 1, 'a': 1}, 'inout'),
            (110, {'y': SUN[1] + 3, 'sx': 1.08, 'sy': 0.92}, 'inout'),
            (118, {'y': SUN[1] - 3, 'sx': 0.97, 'sy': 1.03}, 'inout'),
            (126, {'y': SUN[1], 'sx': 1, 'sy': 1})])},
        # the clouds: code drifts them right and wraps them round, so each has a single key (its start place)
        {'name': 'cloud1', 'symbol': 'GardenCloudBig', 'keys': at(-30, 4)},
        {'name': 'cloud2', 'symbol': 'GardenCloudMid', 'keys': at(330, 40)},
        {'name': 'cloud3', 'symbol': 'GardenCloudSmall', 'keys': at(610, 124)},
        {'piece': 'garden_ground_fill', 'keys': at(-300, 600, sx=75, sy=100)},
        {'piece': 'garden_hills_far'},
        {'piece': 'garden_meadow'},
        {'piece': 'garden_trees'},
        {'name': 'birdGadgel_mc', 'symbol': 'GardenBird', 'keys': at(*NEST)},
        # behind the house, so the little robot rises from behind its roof
        {'name': 'gadgel2_mc', 'symbol': 'GardenGadgelRoofWave', 'keys': at(*HOUSE)},
        {'name': 'house_mc', 'symbol': 'GardenHouse', 'keys': at(*HOUSE)},
        {'piece': 'garden_lawn'},
        {'piece': 'garden_path'},
        {'name': 'gadgel1_mc', 'symbol': 'GardenGadgelArrive', 'keys': at(*DOOR)},
        {'name': 'gadgel3_mc', 'symbol': 'GardenGadgelSparkles', 'keys': at(*HOUSE)},
        {'name': 'flower1_mc', 'symbol': 'GardenFlower1', 'keys': at(*FLOWER_SMALL)},
        {'name': 'mushroom2_mc', 'symbol': 'GardenMushroom2', 'keys': at(*MUSHROOM2)},
        {'name': 'mushroom1_mc', 'symbol': 'GardenMushroom1', 'keys': at(*MUSHROOM1)},
        {'name': 'flower2_mc', 'symbol': 'GardenFlower2', 'keys': at(*FLOWER_BIG)},
        # night: everything above darkens under the navy tint; moon, stars, the lit window and the fireflies
        # glow on top of it
        {'piece': 'garden_night_tint', 'keys': sparse([(1, {'a': 0}), (n1, {'a': 0}, 'inout'), (46, {'a': 0.5}),
                                                        (d1, {'a': 0.5}, 'inout'), (100, {'a': 0})],
                                                       base={'x': -300, 'y': -1000, 'sx': 75, 'sy': 170})},
        {'symbol': 'GardenStars', 'keys': sparse([(1, {'a': 0}), (18, {'a': 0}, 'inout'), (48, {'a': 1}),
                                                  (d1, {'a': 1}, 'inout'), (76, {'a': 0})])},
        {'piece': 'garden_moon', 'keys': sparse([
            (1, {'x': SUN[0] + 90, 'y': 290, 'a': 0}), (16, {}, 'out'), (46, {'x': SUN[0], 'y': SUN[1] - 5, 'a': 1}, 'inout'),
            (ns, {'y': SUN[1]}), (d1, {}, 'in'), (80, {'x': SUN[0] + 90, 'y': 290, 'a': 0})])},
        {'piece': 'garden_window_glow', 'keys': sparse([(1, {'x': WINDOW[0], 'y': WINDOW[1], 'a': 0}), (26, {}, 'hold'),
                                                        (28, {'a': 1}), (d1 + 8, {}, 'hold'), (d1 + 10, {'a': 0})])},
        {'symbol': 'GardenFireflies', 'keys': sparse([(1, {'a': 0}), (28, {'a': 0}, 'inout'), (ns, {'a': 1}),
                                                      (d1, {'a': 1}, 'inout'), (70, {'a': 0})])},
    ]
    return symbol(end, children, labels={'nightfall': n1, 'daybreak': d1},
                  actions={1: 'stop', ns: 'stop', end: 'stop'})


SYMBOLS = {
    'BackgroundGraphics': background,
    'GardenCloudBig': lambda: cloud('garden_cloud_big'),
    'GardenCloudMid': lambda: cloud('garden_cloud_mid'),
    'GardenCloudSmall': lambda: cloud('garden_cloud_small'),
    'GardenStars': stars,
    'GardenFireflies': fireflies,
    'GardenChimneySmoke': chimney_smoke,
    'GardenHouse': house,
    'GardenMushroom1': mushroom1,
    'GardenMushroom2': mushroom2,
    'GardenFlower1': flower_small,
    'GardenFlower2': flower_big,
    'GardenBird': bird,
    'GardenGadgelArrive': gadgel_arrive,
    'GardenGadgelRoofWave': gadgel_roof_wave,
    'GardenGadgelSparkles': gadgel_sparkles,
}


def write(name, sym, out_dir):
    lines = ['// Written by tools/gardenart/make_timelines.py: change the script and run it again, not this file.',
             '{', f'  "frames": {sym["frames"]},']
    for field in ('labels', 'actions'):
        if field in sym:
            lines.append(f'  "{field}": {json.dumps(sym[field])},')
    lines.append('  "children": [')
    for i, c in enumerate(sym['children']):
        keys = c.get('keys')
        head = {k: v for k, v in c.items() if k != 'keys'}
        text = json.dumps(head)[:-1]
        if keys:
            text += ', "keys": [\n' + ',\n'.join('      ' + json.dumps(k) for k in keys) + '\n    ]}'
        else:
            text += '}'
        lines.append('    ' + text + (',' if i + 1 < len(sym['children']) else ''))
    lines += ['  ]', '}']
    with open(os.path.join(out_dir, name + '.json'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else OUT_DIR
    for clip, last in (('gadgel_roof_wave', gadgel_roof_wave()['frames']), ('gadgel_arrive', gadgel_arrive()['frames']),
                       ('gadgel_sparkles', gadgel_sparkles()['frames'])):
        assert last < VISIT_FRAMES, f'{clip} must end before the robot comes back'
    for name, make in SYMBOLS.items():
        write(name, make(), out_dir)
    print(f'wrote {len(SYMBOLS)} timelines to {out_dir}')


if __name__ == '__main__':
    main()
