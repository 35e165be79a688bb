"""Test pictures and the board as a player sees it: where each tile stands and how it is turned.

A test picture is drawn cell by cell at the fitted size the game will give it, each cell
with its own colour and block code, so that a tile is recognisable at every quarter turn. Reading a screenshot compares each on-screen cell with every home cell
of the fitted picture at 0, 90, 180 and 270 degrees.
"""

import colorsys
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageOps, ImageStat

import pytest

GAME_W, GAME_H = 1024, 768  # the game's own screen, whatever the size of its window

INNER = 6          # pixels left out along each cell edge: frames, JPEG and filter seams
THUMB = 24         # cells are compared as THUMB x THUMB averages
MATCH = 9.0        # mean channel difference under which a cell shows a tile
OFF_BY = 4         # a pixel this far from the expected colour counts as different...
AT_REST = 0.002    # ...and a tile is at rest when fewer than this share of its pixels are
HOVER_KEEP = 155   # the hover shade keeps 155/255 of what lies under it
LOOSE_ALPHA = 90   # the loose frame's white edge, blended at 90/255


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fitted_size(w, h):
    """The size the game fits a w x h picture to on its 1024 x 768 screen."""
    t = round(GAME_W * f32(h / w))   # Python's round() goes half to even, as the game does
    if t > GAME_H:
        return round(GAME_H * f32(w / h)), GAME_H
    return GAME_W, t


class Geometry:
    """The grid of a fitted picture at a difficulty, and where it lies on the screen."""

    def __init__(self, fitted_w, fitted_h, difficulty):
        self.fw, self.fh = fitted_w, fitted_h
        self.tile = min(fitted_w, fitted_h) // difficulty
        self.cols = fitted_w // self.tile
        self.rows = fitted_h // self.tile
        self.grid_x = (fitted_w - self.cols * self.tile) // 2
        self.grid_y = (fitted_h - self.rows * self.tile) // 2
        self.screen_x = (GAME_W - fitted_w) // 2
        self.screen_y = (GAME_H - fitted_h) // 2

    def cells(self):
        return [(c, r) for r in range(self.rows) for c in range(self.cols)]

    def picture_rect(self, c, r):
        """Cell (c, r) in fitted-picture pixels as (x, y, w, h)."""
        return (self.grid_x + c * self.tile, self.grid_y + r * self.tile, self.tile, self.tile)

    def screen_rect(self, c, r):
        """Cell (c, r) in game-window client pixels as (x, y, w, h)."""
        x, y, w, h = self.picture_rect(c, r)
        return (self.screen_x + x, self.screen_y + y, w, h)

    def screen_centre(self, c, r):
        x, y, w, h = self.screen_rect(c, r)
        return x + w // 2, y + h // 2


def cell_colour(index):
    """A base colour per cell, never brighter than 200 so that the loose frame shows on it."""
    hue = (index * 0.6180339887) % 1.0
    value = 0.55 + 0.2 * ((index * 7) % 3) / 2.0
    return tuple(int(v * 255) for v in colorsys.hsv_to_rgb(hue, 0.7, value))


CODE = 4  # each cell carries a CODE x CODE block code inside a plain border


def _turn_code(bits):
    """The code grid turned a quarter clockwise."""
    return tuple(bits[(CODE - 1 - col) * CODE + row] for row in range(CODE) for col in range(CODE))


def cell_codes(count):
    """Block codes that differ from each other, and from every quarter turn of each other
    and of themselves, in as many of the 16 blocks as can be had."""
    rng = random.Random(20240607)
    codes = []
    need, misses = 7, 0
    while len(codes) < count:
        bits = tuple(rng.randint(0, 1) for _ in range(CODE * CODE))
        turns = [bits]
        for _ in range(3):
            turns.append(_turn_code(turns[-1]))
        fits = (all(sum(a != b for a, b in zip(bits, t)) >= need for t in turns[1:]) and
                all(sum(a != b for a, b in zip(t, other)) >= need
                    for t in turns for other in codes))
        if fits:
            codes.append(bits)
            misses = 0
        else:
            misses += 1
            if misses > 5000 and need > 1:
                need, misses = need - 1, 0
    return codes


def draw_fitted_pattern(geom):
    """The fitted picture: a distinct block code in every cell, stripes beside the grid."""
    img = Image.new("RGB", (geom.fw, geom.fh))
    draw = ImageDraw.Draw(img)
    for x in range(0, geom.fw, 8):
        draw.rectangle((x, 0, x + 3, geom.fh), fill=(40, 200, 120))
        draw.rectangle((x + 4, 0, x + 7, geom.fh), fill=(200, 60, 160))
    cells = geom.cells()
    codes = cell_codes(len(cells))
    for index, (c, r) in enumerate(cells):
        x, y, t, _ = geom.picture_rect(c, r)
        base = cell_colour(index)
        draw.rectangle((x, y, x + t - 1, y + t - 1), fill=base)
        border = t // 10
        step = (t - 2 * border) / CODE
        for i, bit in enumerate(codes[index]):
            if bit:
                bx = x + border + int((i % CODE) * step)
                by = y + border + int((i // CODE) * step)
                draw.rectangle((bx, by, x + border + int((i % CODE + 1) * step) - 1,
                                y + border + int((i // CODE + 1) * step) - 1), fill=(20, 20, 20))
    return img


def with_fine_detail(img, depth=20):
    """The picture with a checkerboard of single pixels, depth above and below it, laid over it:
    detail that a picture shrunk by two loses whole, as the board at scale 1 does."""
    w, h = img.size
    even = bytes([0, 2 * depth] * (w // 2 + 1))[:w]
    odd = bytes([2 * depth, 0] * (w // 2 + 1))[:w]
    checker = Image.frombytes("L", (w, h), (even + odd) * (h // 2) + (even if h % 2 else b""))
    return ImageChops.add(img, checker.convert("RGB"), scale=1.0, offset=-depth)


def make_picture(path, source_size, difficulty, stored_turned=False, fine_detail=False):
    """Writes a JPEG of source_size for the given difficulty; returns (geometry, fitted image).

    The fitted image is what the game should show: the decoded file scaled the way the
    game scales it, with an averaging filter. stored_turned writes the picture as cameras store
    a portrait: its rows turned a quarter anticlockwise, with EXIF orientation 6 saying to turn
    them back. fine_detail lays a checkerboard of single pixels over the source (with_fine_detail)."""
    fw, fh = fitted_size(*source_size)
    geom = Geometry(fw, fh, difficulty)
    pattern = draw_fitted_pattern(geom)
    if source_size != (fw, fh):
        pattern = pattern.resize(source_size, Image.Resampling.LANCZOS)
    if fine_detail:
        pattern = with_fine_detail(pattern)
    if stored_turned:
        exif = Image.Exif()
        exif[0x0112] = 6
        pattern.transpose(Image.Transpose.ROTATE_90).save(path, "JPEG", quality=95, subsampling=0,
                                                          exif=exif.tobytes())
    else:
        pattern.save(path, "JPEG", quality=95, subsampling=0)
    decoded = ImageOps.exif_transpose(Image.open(path)).convert("RGB")
    fitted = decoded if decoded.size == (fw, fh) else decoded.resize((fw, fh), Image.Resampling.BOX)
    return geom, fitted


def turn_clockwise(img, angle):
    return {0: lambda i: i,
            90: lambda i: i.transpose(Image.Transpose.ROTATE_270),
            180: lambda i: i.transpose(Image.Transpose.ROTATE_180),
            270: lambda i: i.transpose(Image.Transpose.ROTATE_90)}[angle](img)


def thumb(img, rect):
    x, y, w, h = rect
    inner = img.crop((x + INNER, y + INNER, x + w - INNER, y + h - INNER))
    return inner.resize((THUMB, THUMB), Image.Resampling.BOX)


def shade(img):
    return img.point(lambda v: v * HOVER_KEEP // 255)


def diff(a, b):
    stat = ImageStat.Stat(ImageChops.difference(a, b))
    return sum(stat.mean) / 3.0


class BoardView:
    """Expected looks of every tile at every turn, and readers of game-window screenshots."""

    def __init__(self, geom, fitted):
        self.geom = geom
        self.fitted = fitted
        self.homes = geom.cells()
        self.looks = {}
        self._full = {}
        for home in self.homes:
            base = thumb(fitted, geom.picture_rect(*home))
            for angle in (0, 90, 180, 270):
                plain = turn_clockwise(base, angle)
                self.looks[home, angle] = (plain, shade(plain))

    def cell_thumb(self, shot, cell):
        return thumb(shot, self.geom.screen_rect(*cell))

    def identify(self, shot, cell):
        """(home, angle, distance, runner-up distance) of the unshaded tile seen in cell."""
        seen = self.cell_thumb(shot, cell)
        scored = sorted((diff(seen, plain), home, angle)
                        for (home, angle), (plain, _) in self.looks.items())
        best, runner = scored[0], scored[1]
        return best[1], best[2], best[0], runner[0]

    def try_read(self, shot):
        """({cell: (home, angle)}, None) for the whole board, or (None, what is wrong) when a cell
        shows no tile clearly or a tile shows twice."""
        board = {}
        for cell in self.homes:
            home, angle, dist, runner = self.identify(shot, cell)
            if dist > MATCH or runner < dist * 2:
                return None, (f"cell {cell} matches no tile clearly: best {home}@{angle} at "
                              f"{dist:.1f}, runner-up at {runner:.1f}")
            board[cell] = (home, angle)
        homes = sorted(h for h, _ in board.values())
        if homes != sorted(self.homes):
            return None, f"the board does not hold every tile exactly once: {board}"
        return board, None

    def read(self, shot):
        """{cell: (home, angle)} for the whole board; fails when a cell shows no tile clearly."""
        board, wrong = self.try_read(shot)
        if board is None:
            pytest.fail(wrong)
        return board

    def shows(self, shot, cell, home, angle, shaded=None, limit=MATCH):
        """True when cell shows that tile at that turn (shaded: True, False or either)."""
        seen = self.cell_thumb(shot, cell)
        plain, dark = self.looks[home, angle]
        options = {None: (plain, dark), False: (plain,), True: (dark,)}[shaded]
        best = min(diff(seen, look) for look in options)
        if best > limit:
            return False
        for other in (0, 90, 180, 270):
            if other != angle:
                for look in self.looks[home, other]:
                    if diff(seen, look) < best:
                        return False
        return True

    def full_looks(self, home, angle):
        """The tile's inner area at full size, plain and shaded."""
        key = (home, angle)
        if key not in self._full:
            x, y, t, _ = self.geom.picture_rect(*home)
            tile = turn_clockwise(self.fitted.crop((x, y, x + t, y + t)), angle)
            inner = tile.crop((INNER, INNER, t - INNER, t - INNER))
            self._full[key] = (inner, inner.point(lambda v: (v * HOVER_KEEP + 127) // 255))
        return self._full[key]

    def at_rest(self, shot, cell, home, angle, shaded=None):
        """True when cell shows that tile pixel for pixel: not a degree short of its turn, not
        a pixel off its cell. Needs a picture the game did not have to scale."""
        x, y, t, _ = self.geom.screen_rect(*cell)
        seen = shot.crop((x + INNER, y + INNER, x + t - INNER, y + t - INNER))
        plain, dark = self.full_looks(home, angle)
        options = {None: (plain, dark), False: (plain,), True: (dark,)}[shaded]
        limit = AT_REST * seen.size[0] * seen.size[1]
        for look in options:
            r, g, b = ImageChops.difference(seen, look).split()
            worst = ImageChops.lighter(r, ImageChops.lighter(g, b))
            if sum(worst.histogram()[OFF_BY + 1:]) < limit:
                return True
        return False

    def is_hovered(self, shot, cell, home, angle):
        seen = self.cell_thumb(shot, cell)
        plain, dark = self.looks[home, angle]
        return diff(seen, dark) < MATCH and diff(seen, dark) < diff(seen, plain)

    def has_selection_frame(self, shot, cell):
        """Rings 0, 1 and 3 of the cell are pure red, ring 2 is not."""
        x, y, t, _ = self.geom.screen_rect(*cell)
        samples = [t // 3, t // 2, 2 * t // 3]
        for ring in (0, 1, 3):
            for s in samples:
                for px in (shot.getpixel((x + ring, y + s)), shot.getpixel((x + s, y + ring)),
                           shot.getpixel((x + t - 1 - ring, y + s))):
                    if not (px[0] > 230 and px[1] < 25 and px[2] < 25):
                        return False
        return True

    def ring_mean(self, shot, cell, ring):
        """Mean colour of one ring of the cell on screen (ring 0 is the outermost pixel line)."""
        return ring_mean(shot, self.geom.screen_rect(*cell), ring)

    def home_ring_mean(self, home, ring):
        """The same ring of the home cell in the fitted picture; a quarter turn keeps it."""
        return ring_mean(self.fitted, self.geom.picture_rect(*home), ring)

    def loose_frame(self, shot, cell, home):
        """True when the tile's edge is blended with white at 90/255, False when it is its own
        edge colour (either of them possibly under the hover shade), None when it is neither:
        the tile is not at rest there."""
        seen = self.ring_mean(shot, cell, 0)
        plain = self.home_ring_mean(home, 0)
        keep = (255 - LOOSE_ALPHA) / 255.0
        blended = tuple(v * keep + LOOSE_ALPHA for v in plain)
        candidates = []
        for framed, edge in ((False, plain), (True, blended)):
            for under in (edge, tuple(v * HOVER_KEEP / 255.0 for v in edge)):
                candidates.append((max(abs(a - b) for a, b in zip(seen, under)), framed))
        distance, framed = min(candidates)
        return framed if distance < 12 else None


def ring_mean(img, rect, ring):
    x, y, t, _ = rect
    a, b = x + ring, y + ring
    size = t - 2 * ring
    strips = [(a, b, a + size, b + 1), (a, b + size - 1, a + size, b + size),
              (a, b + 1, a + 1, b + size - 1), (a + size - 1, b + 1, a + size, b + size - 1)]
    total = [0.0, 0.0, 0.0]
    count = 0
    for box in strips:
        n = (box[2] - box[0]) * (box[3] - box[1])
        if n <= 0:
            continue
        for i, m in enumerate(ImageStat.Stat(img.crop(box)).mean):
            total[i] += m * n
        count += n
    return tuple(v / count for v in total)


def black_outside_picture(shot, geom):
    """Every pixel of the game's screen around the fitted picture is black."""
    x0, y0 = geom.screen_x, geom.screen_y
    x1, y1 = x0 + geom.fw, y0 + geom.fh
    bands = [(0, 0, GAME_W, y0), (0, y1, GAME_W, GAME_H), (0, y0, x0, y1), (x1, y0, GAME_W, y1)]
    for band in bands:
        if band[2] <= band[0] or band[3] <= band[1]:
            continue
        extrema = shot.crop(band).getextrema()
        brightest = max(hi for _, hi in extrema)
        assert brightest <= 8, (
            f"the screen around the picture is not black in {band}: "
            f"brightest channel {brightest}")
