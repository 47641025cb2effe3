#!/usr/bin/env python3
"""Authoring aid for the game's rooms: builds the Tiled JSON maps (34 tiles of 64
pixels high, 60 wide for a room that fills the 1920 x 1080 view; external
tilesets), the level object files under Assets/Levels and the rooms' entries of
Assets/Json/LevelList.json from the room blueprints of the rooms_*.py modules
beside this file (blueprint.py holds what they build with). A tile is 32 world units.

    tools/levelsketch/levelsketch.py [--show] [--room NAME ...] [ROOT]

Each room is drawn at full size: a list of rectangles painted in order onto open
air (later ones over earlier ones, "." carving openings), each (char, first column, first row, last column, last row), row 0 at the top.
  #  solid rock (autotiled, collides)       =  thin stone platform (collides)
  |  background pillar                      W  window in the ruin wall
  c  hanging chain                          s  wall sconce
  .  open air (ruin wall behind)            " " open air, no wall (the sky behind shows)
Edges, tops, corners and decorations (grass, ferns, vines, stalactites, cobwebs,
ivy...) are chosen per tile from the neighbours and a hash, so no two stretches
of wall look alike. --show prints the rooms as text; --room writes only the rooms named.
"""
import glob
import importlib
import json
import os
import re
import sys

W, H, TILE = 60, 34, 64
UNIT = TILE // 2                      # world units per tile
X0, Y0 = -W * TILE / 4, H * TILE / 4  # top-left corner of the map in world units
TILED = "1.10.2"

# Tileset frames (gid = frame + 1): solid pieces by their open sides.
TOP, LEFT, RIGHT, BOTTOM = 1, 2, 4, 8
SOLID = {TOP | LEFT: 0, TOP: 1, TOP | RIGHT: 2, TOP | LEFT | RIGHT: 3,
         LEFT: 8, 0: 9, RIGHT: 10, LEFT | RIGHT: 11,
         BOTTOM | LEFT: 16, BOTTOM: 17, BOTTOM | RIGHT: 18, LEFT | RIGHT | BOTTOM: 19,
         TOP | LEFT | RIGHT | BOTTOM: 22, TOP | BOTTOM: 5, TOP | LEFT | BOTTOM: 4, TOP | RIGHT | BOTTOM: 6}
SLAB = {TOP | BOTTOM: 5, TOP | LEFT | BOTTOM: 4, TOP | RIGHT | BOTTOM: 6, TOP | LEFT | RIGHT | BOTTOM: 7}
INNER = {"tl": 12, "tr": 13, "bl": 20, "br": 21}
FILL_CRACKED, FILL_RUNE, FILL_ROOTS, FILL_DEEP = 14, 15, 51, 52
CEILING_DRIPS, TOP_FLOWERS, TOP_RUBBLE, MOSSY_TL, MOSSY_TR, SLAB_CRACKED = 23, 49, 53, 48, 50, 54
WALL, WALL_RUBBLE, WALL_CRACKED, WALL_MOSSY, WALL_RUNE, WALL_DARK = 24, 25, 26, 27, 31, 45
PILLAR_CAP, PILLAR_SHAFT, PILLAR_BASE = 28, 29, 30
WINDOW_TOP, WINDOW, SCONCE, CHAIN = 40, 41, 42, 43
VINE_TOP, VINE_MID, VINE_END = 32, 33, 34
GRASS, HANGING_MOSS, FERN, ROOTS, RUBBLE = 35, 36, 37, 38, 39
STALACTITE, BIG_STALACTITE, HANGING_ROOTS, COBWEB, MUSHROOMS, CRYSTAL, PUDDLE, IVY = 56, 57, 58, 59, 60, 61, 62, 63
SOLID_CHARS = "#="


def hashed(c, r, salt=0):
    """Well-mixed 16-bit hash of a cell, so neighbouring cells do not repeat."""
    h = (c * 0x27D4EB2D + r * 0x165667B1 + salt * 0x9E3779B9) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x85EBCA6B) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & 0xFFFFFFFF
    h ^= h >> 16
    return h & 0xFFFF


def chance(c, r, salt, percent):
    return hashed(c, r, salt) % 100 < percent


def pick(c, r, salt, weighted):
    """weighted: [(frame, weight), ...]"""
    total = sum(w for _, w in weighted)
    x = hashed(c, r, salt) % total
    for frame, w in weighted:
        if x < w:
            return frame
        x -= w
    return weighted[-1][0]


def patches(c, r, seed, cell=9):
    """Smooth value noise in 0..1: large soft-edged regions (dark, collapsed wall)."""
    gx, gy = c / cell, r / cell
    x0, y0 = int(gx), int(gy)
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    v = [[hashed(x0 + i, y0 + j, seed) / 65535 for i in (0, 1)] for j in (0, 1)]
    top = v[0][0] + (v[0][1] - v[0][0]) * fx
    bottom = v[1][0] + (v[1][1] - v[1][0]) * fx
    return top + (bottom - top) * fy


def draw(blueprint, width=W):
    grid = [["."] * width for _ in range(H)]
    for ch, c0, r0, c1, r1 in blueprint:
        assert 0 <= c0 <= c1 < width and 0 <= r0 <= r1 < H, (ch, c0, r0, c1, r1)
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                grid[r][c] = ch
    return ["".join(row) for row in grid]


class Room:
    def __init__(self, grid, seed):
        self.grid, self.seed = grid, seed
        self.w = len(grid[0])

    def at(self, c, r):
        if c < 0 or c >= self.w or r < 0 or r >= H:
            return "#"  # the map's edge continues the rock
        return self.grid[r][c]

    def solid(self, c, r, chars=SOLID_CHARS):
        return self.at(c, r) in chars

    def open_sides(self, c, r, chars):
        return (TOP if not self.solid(c, r - 1, chars) else 0) | (LEFT if not self.solid(c - 1, r, chars) else 0) | \
               (RIGHT if not self.solid(c + 1, r, chars) else 0) | (BOTTOM if not self.solid(c, r + 1, chars) else 0)

    def depth(self, c, r, limit=3):
        """Distance in cells to the nearest air, up to `limit`."""
        for d in range(1, limit + 1):
            for dr in range(-d, d + 1):
                for dc in range(-d, d + 1):
                    if max(abs(dr), abs(dc)) == d and not self.solid(c + dc, r + dr):
                        return d
        return limit + 1

    def rock(self, c, r):
        s = self.seed
        sides = self.open_sides(c, r, SOLID_CHARS)
        if sides == 0:
            for name, dc, dr in (("tl", -1, -1), ("tr", 1, -1), ("bl", -1, 1), ("br", 1, 1)):
                if not self.solid(c + dc, r + dr):
                    return INNER[name]
            d = self.depth(c, r)
            if d > 3:
                return pick(c, r, s + 1, [(FILL_DEEP, 7), (9, 2), (FILL_CRACKED, 1)])
            under_top = not self.solid(c, r - 2) and self.solid(c, r - 1)
            return pick(c, r, s + 2, [(9, 12), (FILL_CRACKED, 3), (FILL_RUNE, 1 if d == 3 and chance(c, r, s, 30) else 0),
                                      (FILL_ROOTS, 5 if under_top else 0), (FILL_DEEP, 2 if d == 3 else 0)])
        if sides == TOP:
            return pick(c, r, s + 3, [(1, 6), (TOP_FLOWERS, 2), (TOP_RUBBLE, 2)])
        if sides == TOP | LEFT:
            return MOSSY_TL if chance(c, r, s + 4, 40) else 0
        if sides == TOP | RIGHT:
            return MOSSY_TR if chance(c, r, s + 4, 40) else 2
        if sides == BOTTOM:
            return CEILING_DRIPS if chance(c, r, s + 5, 25) else 17
        return SOLID.get(sides, 9)

    def slab(self, c, r):
        sides = self.open_sides(c, r, "=")
        piece = SLAB.get(sides | TOP | BOTTOM, 5)
        return SLAB_CRACKED if piece == 5 and chance(c, r, self.seed + 6, 25) else piece

    def wall(self, c, r):
        s = self.seed
        ch = self.at(c, r)
        if ch == "|":
            up, down = self.at(c, r - 1) == "|", self.at(c, r + 1) == "|"
            return PILLAR_SHAFT if up and down else PILLAR_CAP if down else PILLAR_BASE if up else PILLAR_SHAFT
        if ch == "W":
            return WINDOW if self.at(c, r - 1) == "W" else WINDOW_TOP
        if ch == "c":
            return CHAIN
        if ch == "s":
            return SCONCE
        if patches(c, r, s + 7) > 0.72:
            return pick(c, r, s + 8, [(WALL_DARK, 6), (WALL_CRACKED, 1)])
        near_ground = self.solid(c, r + 1) or self.solid(c, r + 2) or self.solid(c, r - 1)
        return pick(c, r, s + 9, [(WALL, 14), (WALL_RUBBLE, 2), (WALL_CRACKED, 3),
                                  (WALL_MOSSY, 5 if near_ground else 1), (WALL_RUNE, 1 if chance(c, r, s, 6) else 0)])

    def decor(self, c, r):
        """A decoration in an open cell, or 0."""
        s = self.seed
        below, above = self.at(c, r + 1), self.at(c, r - 1)
        if below == "#":
            if not chance(c, r, s + 10, 45):
                return 0
            flat = self.at(c - 1, r + 1) == "#" and self.at(c + 1, r + 1) == "#"
            return pick(c, r, s + 11, [(GRASS, 8), (FERN, 5), (RUBBLE, 4), (MUSHROOMS, 3),
                                       (PUDDLE, 2 if flat else 0), (CRYSTAL, 1)])
        if below == "=":
            return GRASS if chance(c, r, s + 12, 30) else 0
        vine = self.vine(c, r)
        if vine:
            return vine
        if above == "#":
            if self.solid(c - 1, r) or self.solid(c + 1, r):
                return COBWEB if chance(c, r, s + 13, 60) else 0
            if not chance(c, r, s + 14, 40):
                return 0
            return pick(c, r, s + 15, [(STALACTITE, 4), (BIG_STALACTITE, 2), (HANGING_MOSS, 3),
                                       (ROOTS, 2), (HANGING_ROOTS, 2)])
        if (self.at(c - 1, r) == "#" or self.at(c + 1, r) == "#") and chance(c, r, s + 16, 14):
            return IVY
        return 0

    def vine(self, c, r):
        """Vines hang from a ceiling for two to five cells over open air."""
        top = r
        while top > 0 and not self.solid(c, top - 1):
            top -= 1
        if top == 0 or self.at(c, top - 1) != "#" or self.solid(c - 1, top) or self.solid(c + 1, top):
            return 0
        if not chance(c, top, self.seed + 17, 16) or chance(c - 1, top, self.seed + 17, 16):
            return 0  # no vine here, or its neighbour already has one
        length = 2 + hashed(c, top, self.seed + 18) % 4
        for k in range(length):
            if self.solid(c, top + k + 1):
                length = k + 1
                break
        k = r - top
        if k >= length:
            return 0
        return VINE_TOP if k == 0 else VINE_END if k == length - 1 else VINE_MID

    def layers(self):
        w = self.w
        ground, back, decor = [0] * (w * H), [0] * (w * H), [0] * (w * H)
        for r in range(H):
            for c in range(w):
                ch, i = self.grid[r][c], r * w + c
                back[i] = 0 if ch == " " else self.wall(c, r) + 1  # " ": no wall, what is behind shows
                if ch == "#":
                    ground[i] = self.rock(c, r) + 1
                elif ch == "=":
                    ground[i] = self.slab(c, r) + 1
                else:
                    decor[i] = self.decor(c, r)
                    decor[i] = decor[i] + 1 if decor[i] else 0
        return [("Background", back, False), ("Decor", decor, False), ("Ground", ground, True)]


def tiled_map(grid, seed, tileset="Ruins"):
    layers = []
    width = len(grid[0])
    for n, (name, data, solid) in enumerate(Room(grid, seed).layers(), start=1):
        layer = {"data": data, "height": H, "id": n, "name": name, "opacity": 1,
                 "type": "tilelayer", "visible": True, "width": width, "x": 0, "y": 0}
        if solid:
            layer["properties"] = [{"name": "Solid", "type": "bool", "value": True}]
        layers.append(layer)
    return {"compressionlevel": -1, "height": H, "infinite": False, "layers": layers,
            "nextlayerid": len(layers) + 1, "nextobjectid": 1, "orientation": "orthogonal",
            "renderorder": "right-down", "tiledversion": TILED, "tileheight": TILE,
            "tilesets": [{"firstgid": 1, "source": "Tilesets/%s.tsj" % tileset}], "tilewidth": TILE,
            "type": "map", "version": "1.10", "width": width}


# One frame layout, four looks (tools/imagegen paints them).
TILESETS = ("Ruins", "Cave", "Cistern", "Sanctum")


def tileset_json(name):
    return {"columns": 8, "image": "../../Textures/Tiles/Tileset%s.png" % name, "imageheight": 512,
            "imagewidth": 512, "margin": 0, "name": name, "spacing": 0, "tilecount": 64,
            "tiledversion": TILED, "tileheight": TILE, "tilewidth": TILE, "type": "tileset", "version": "1.10"}


def object_json(items):
    """items: ("single", name, [x, y, z], None, extra) or ("group", label, [singles])."""
    def one(name, position, _, extra):
        body = {"Position": position}
        body.update(extra or {})
        return json.dumps(name) + ": " + json.dumps(body)
    out = []
    for item in items:
        if item[0] == "group":
            inner = ",\n        ".join(one(*m[1:]) for m in item[2])
            out.append(json.dumps(item[1]) + ": {\n        \"IsGroup\": true,\n        " + inner + "\n    }")
        else:
            out.append(one(*item[1:]))
    # Written by hand: a prefab may be placed several times, and JSON keys repeat.
    return "{\n    " + ",\n    ".join(out) + "\n}\n"


def load_rooms():
    """Every engineer's rooms live in a module of their own, rooms_*.py beside this file."""
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    rooms, following = {}, {}
    for file in sorted(glob.glob(os.path.join(here, "rooms_*.py"))):
        module = importlib.import_module(os.path.basename(file)[:-3])
        rooms.update(module.ROOMS.rooms)
        following.update(module.ROOMS.next)
    return rooms, following


def check_openings(rooms, following, grids):
    """A room's exit on its right edge must meet the next room's entrance on its left."""
    for name, then in following.items():
        if then not in grids:
            continue  # not sketched yet
        right = [r for r in range(H) if grids[name][r][-1] not in SOLID_CHARS]
        left = [r for r in range(H) if grids[then][r][0] not in SOLID_CHARS]
        assert right == left, f"{name} exits on rows {right}, {then} is entered on rows {left}"
        first, last = rooms[name]["exit"]
        assert right == list(range(first, last + 1)), (name, right)


def update_level_list(path, rooms, following):
    with open(path) as f:
        levels = json.load(f)
    for name, room in rooms.items():
        file = name.replace(" ", "")
        level = levels.setdefault(name, {"Tiled": "Assets/Levels/" + file + ".tmj",
                                         "Objects": "Assets/Levels/Objects/" + file + ".json"})
        level["Spawn"] = room["spawn"]
        if name in following:
            level["NextLevel"] = following[name]
            level["TransitDirection"] = 0  # every exit leads right
        level.update(room.get("level", {}))
    text = json.dumps(levels, indent=4)
    # Number arrays on one line, as the file is written by hand.
    text = re.sub(r"\[\s*([-0-9.,\s]+?)\s*\]", lambda m: "[" + ", ".join(m.group(1).split()).replace(",,", ",") + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def main(args):
    show = "--show" in args
    args = [a for a in args if a != "--show"]
    # --room NAME (repeatable): write only these rooms and leave the others' files alone.
    only = [args[i + 1] for i, a in enumerate(args) if a == "--room" and i + 1 < len(args)]
    args = [a for i, a in enumerate(args) if a != "--room" and (i == 0 or args[i - 1] != "--room")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..")
    rooms, following = load_rooms()
    grids = {name: draw(room["blueprint"], room.get("width", W)) for name, room in rooms.items()}
    check_openings(rooms, following, grids)
    if only:
        rooms = {name: room for name, room in rooms.items() if name in only}
    if show:
        for name in rooms:
            print(name)
            print("\n".join("".join(row) for row in grids[name]))
        return
    levels = os.path.join(root, "Assets", "Levels")
    os.makedirs(os.path.join(levels, "Tilesets"), exist_ok=True)
    os.makedirs(os.path.join(levels, "Objects"), exist_ok=True)
    for tileset in TILESETS:
        with open(os.path.join(levels, "Tilesets", tileset + ".tsj"), "w") as f:
            json.dump(tileset_json(tileset), f, indent=1)
            f.write("\n")
    for name, room in rooms.items():
        file = name.replace(" ", "")
        with open(os.path.join(levels, file + ".tmj"), "w") as f:
            json.dump(tiled_map(grids[name], room["seed"], room.get("tileset", "Ruins")), f, separators=(",", ":"))
            f.write("\n")
        with open(os.path.join(levels, "Objects", file + ".json"), "w") as f:
            f.write(object_json(room["objects"]))
        print(name, "spawn", room["spawn"])
    update_level_list(os.path.join(root, "Assets", "Json", "LevelList.json"), rooms, following)


if __name__ == "__main__":
    main(sys.argv[1:])
