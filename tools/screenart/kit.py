"""The screen-art kit: factories that draw the pieces and write the timelines of the app's screens in the garden's
style (see palette.py), so that every screen matches the robot and the garden.

Each screen's art is one module under screens/ with a function build(art) that receives a ScreenArt and fills it:

    def build(art):
        art.round_button("hud_info_face", 45, YELLOW, icon=QUESTION_BUBBLE, note="...")
        art.control("HudInfoButton", "hud_info_face")
        art.symbol("HUDGraphics", [art.child("HudInfoButton", name="info_mc")])

The pieces go to assets/art/pieces/screens/<module>/NAME.svg, the timelines to assets/art/symbols/NAME.json; the
art build picks up both by itself. Piece and symbol names must be unique across all modules (make_screen_art.py
checks). Coordinates are design units; every piece has its registration point at (0, 0).

A control a child taps must be at least MIN_TARGET design units across: round_button refuses smaller ones.
"""
import math

from palette import NAVY, WHITE, CREAM, SHADE_OF, OUTLINE, THIN

MIN_TARGET = 90            # the smallest control a four-year-old can hit reliably, in design units
OUTLINE_WIDTH = 4


def fmt(v):
    """A number as the SVG and JSON files write it: whole numbers without a point, others to 2 places."""
    r = round(v, 2)
    return str(int(r)) if r == int(r) else f"{r:.2f}".rstrip("0")


def svg(view, body, note):
    x, y, w, h = view
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}">\n'
            f'  <!-- {note} -->\n{body}\n</svg>\n')


def star_points(cx, cy, outer, inner, count, start=-90):
    pts = []
    for i in range(count * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(start + i * 180 / count)
        pts.append(f"{fmt(cx + r * math.cos(a))},{fmt(cy + r * math.sin(a))}")
    return " ".join(pts)


class ArtError(Exception):
    pass


class ScreenArt:
    """The pieces (name -> SVG text) and symbols (name -> timeline) of one screen module."""

    def __init__(self, module):
        self.module = module
        self.pieces = {}
        self.symbols = {}

    # ---- raw registration ------------------------------------------------------------------------------------------

    def piece(self, name, view, body, note):
        """A piece from SVG body text; view = (x, y, w, h) in design units around the drawing."""
        if name in self.pieces:
            raise ArtError(f"{self.module}: piece {name} is made twice")
        if max(view[2], view[3]) > 1022:
            raise ArtError(f"{self.module}: piece {name} is larger than 1022 units; split it or scale it in a timeline")
        self.pieces[name] = svg(view, body, note)
        return name

    def symbol(self, name, children, frames=1, labels=None, actions=None):
        """A timeline: children bottom first (dicts made by child()); a one-frame symbol stops on its frame."""
        if name in self.symbols:
            raise ArtError(f"{self.module}: symbol {name} is made twice")
        t = {"frames": frames}
        if labels:
            t["labels"] = dict(labels)
        if actions is None and frames == 1:
            actions = {1: "stop"}
        if actions:
            t["actions"] = {str(k): v for k, v in sorted(actions.items())}
        t["children"] = list(children)
        self.symbols[name] = t
        return name

    @staticmethod
    def child(what, name=None, x=0, y=0, sx=None, sy=None, a=None, span=None, keys=None):
        """A timeline child: a piece or symbol name (symbols are told apart by an upper-case first letter), its
        instance name, a resting transform, an optional (from, to) span, or explicit keys."""
        c = {}
        if name:
            c["name"] = name
        c["symbol" if what[:1].isupper() else "piece"] = what
        if span:
            c["from"], c["to"] = span
        if keys is None:
            k = {"frame": span[0] if span else 1}
            if x:
                k["x"] = round(x, 2)
            if y:
                k["y"] = round(y, 2)
            if sx is not None:
                k["sx"] = round(sx, 4)
            if sy is not None:
                k["sy"] = round(sy, 4)
            if a is not None:
                k["a"] = a
            keys = [k] if len(k) > 1 else []
        if keys:
            c["keys"] = keys
        return c

    # ---- factories -------------------------------------------------------------------------------------------------

    def rounded_panel(self, name, width, height, fill=CREAM, radius=44, note="A rounded panel"):
        """A panel centred on its origin: navy outline, a shade along the bottom and a highlight at the top left.
        The outline lies inside width x height."""
        w, h, r = width - OUTLINE_WIDTH, height - OUTLINE_WIDTH, radius
        x0, y0 = -w / 2, -h / 2
        shade = SHADE_OF.get(fill, NAVY)
        # The shade's lower edge follows the rounded corners 4 units inside the outline's centre line (just under
        # the stroke), so no corner of it shows outside the panel.
        inner = r - 4
        body = (f'  <rect x="{fmt(x0)}" y="{fmt(y0)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(r)}" fill="{fill}" {OUTLINE}/>\n'
                f'  <path d="M {fmt(x0 + 8)} {fmt(h / 2 - r)} C {fmt(x0 + 14)} {fmt(h / 2 - 8)} {fmt(x0 + r)} {fmt(h / 2 - 8)} '
                f'{fmt(x0 + r + 10)} {fmt(h / 2 - 8)} L {fmt(w / 2 - r - 10)} {fmt(h / 2 - 8)} C {fmt(w / 2 - r)} {fmt(h / 2 - 8)} '
                f'{fmt(w / 2 - 14)} {fmt(h / 2 - 8)} {fmt(w / 2 - 8)} {fmt(h / 2 - r)} L {fmt(w / 2 - 4)} {fmt(h / 2 - r)} '
                f'A {fmt(inner)} {fmt(inner)} 0 0 1 {fmt(w / 2 - r)} {fmt(h / 2 - 4)} L {fmt(x0 + r)} {fmt(h / 2 - 4)} '
                f'A {fmt(inner)} {fmt(inner)} 0 0 1 {fmt(x0 + 4)} {fmt(h / 2 - r)} Z" fill="{shade}" opacity="0.55"/>\n'
                f'  <path d="M {fmt(x0 + 18)} {fmt(y0 + r + 16)} C {fmt(x0 + 20)} {fmt(y0 + 30)} {fmt(x0 + 30)} {fmt(y0 + 20)} '
                f'{fmt(x0 + r + 16)} {fmt(y0 + 18)}" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round" opacity="0.8"/>')
        return self.piece(name, (-width / 2, -height / 2, width, height), body, note)

    def round_button(self, name, radius, fill, icon="", note="A round picture button"):
        """A round button face of the given outer radius (outline included) centred on its origin. `icon` is SVG
        drawn for a face of radius 100 about (0, 0); it is scaled to this face."""
        if 2 * radius < MIN_TARGET:
            raise ArtError(f"{self.module}: {name} is {2 * radius} units across; a control needs at least {MIN_TARGET}")
        r = radius - OUTLINE_WIDTH / 2
        shade = SHADE_OF.get(fill, NAVY)
        k = r / 100
        body = (f'  <circle cx="0" cy="0" r="{fmt(r)}" fill="{fill}" {OUTLINE}/>\n'
                f'  <path d="M {fmt(-r * 0.86)} {fmt(r * 0.5)} A {fmt(r)} {fmt(r)} 0 0 0 {fmt(r * 0.86)} {fmt(r * 0.5)} '
                f'A {fmt(r * 1.25)} {fmt(r * 1.25)} 0 0 1 {fmt(-r * 0.86)} {fmt(r * 0.5)} Z" fill="{shade}" opacity="0.6"/>\n'
                f'  <path d="M {fmt(-r * 0.62)} {fmt(-r * 0.42)} A {fmt(r * 0.76)} {fmt(r * 0.76)} 0 0 1 {fmt(-r * 0.2)} {fmt(-r * 0.72)}" '
                f'fill="none" stroke="{WHITE}" stroke-width="{fmt(max(3, r * 0.09))}" stroke-linecap="round" opacity="0.85"/>\n'
                f'  <g transform="scale({fmt(k)})">\n{icon}\n  </g>')
        return self.piece(name, (-radius, -radius, 2 * radius, 2 * radius), body, note)

    def badge(self, name, radius, fill, centre, points=12, note="A rosette badge"):
        """A star-edged rosette centred on its origin, with a round centre of another colour."""
        body = (f'  <polygon points="{star_points(0, 0, radius - 2, radius * 0.78, points)}" fill="{fill}" {THIN}/>\n'
                f'  <circle cx="0" cy="0" r="{fmt(radius * 0.55)}" fill="{centre}" {THIN}/>\n'
                f'  <polygon points="{star_points(0, 0, radius * 0.38, radius * 0.16, 5)}" fill="{WHITE}" {THIN}/>')
        return self.piece(name, (-radius, -radius, 2 * radius, 2 * radius), body, note)

    def backdrop(self, name, top, bottom, note="A full-area backdrop"):
        """A vertical gradient strip for a whole screen: a small piece (40 x 568) that backdrop_child() scales over
        the largest visible area (design x -42 to 810, y 0 to 1136), like the intro's sky."""
        body = (f'  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>\n'
                f'  <rect x="0" y="0" width="40" height="568" fill="url(#g)"/>')
        return self.piece(name, (0, 0, 40, 568), body, note)

    def backdrop_child(self, piece, name=None, span=None):
        return self.child(piece, name=name, x=-42, y=0, sx=852 / 40, sy=2, span=span)

    def control(self, name, face, extra=(), frames=1):
        """A control symbol: the face piece (or a list of faces, one per frame) and extra children above it. The
        code makes the control's instance hit as a whole, so the extras never steal its taps."""
        faces = [face] if isinstance(face, str) else list(face)
        if len(faces) == 1:
            children = [self.child(faces[0])]
        else:
            frames = len(faces)
            children = [self.child(f, span=(i + 1, i + 1)) for i, f in enumerate(faces)]
        return self.symbol(name, children + list(extra), frames=frames,
                           actions={i: "stop" for i in range(1, frames + 1)})

    def frames_button(self, name, faces, labels=None):
        """A multi-frame button: one face piece per frame, stopped on every frame; labels name frames
        ({"on": 1, "off": 2}) so code can gotoAndStop("off")."""
        self.control(name, list(faces))
        if labels:
            self.symbols[name]["labels"] = dict(labels)
        return name

    def pulse(self, name, what, frames=60, amount=0.08):
        """A symbol that gently swells and shrinks `what` (a piece or symbol) forever: a "look at me" marker."""
        half = frames // 2
        keys = [{"frame": 1, "sx": 1, "sy": 1, "ease": "inout"},
                {"frame": half, "sx": round(1 + amount, 4), "sy": round(1 + amount, 4), "ease": "inout"},
                {"frame": frames, "sx": 1, "sy": 1}]
        return self.symbol(name, [self.child(what, keys=keys)], frames=frames, actions={})
