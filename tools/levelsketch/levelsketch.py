#!/usr/bin/env python3
"""Authoring aid for the game's rooms: turns the ASCII sketches below into Tiled
JSON maps (30 x 17 tiles, external tileset) and level object files under
Assets/Levels. The committed maps are what the game reads; open them in Tiled to
refine them, and re-run this only to start a room over.

Sketch legend (one character per 64-pixel tile, row 0 at the top):
  #  solid ground (autotiled, collides)     =  thin stone platform (collides)
  |  background pillar                      .  open air (ruin wall behind)
Objects are listed per room in cells: (name, column, bottom row).
"""
import json
import os
import sys

W, H, TILE = 30, 17, 64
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
WALLS = [24, 24, 24, 25, 26, 24, 27, 31]
PILLAR_CAP, PILLAR_SHAFT, PILLAR_BASE = 28, 29, 30
GRASS, MOSS, FERN, ROOTS, RUBBLE, VINES = 35, 36, 37, 38, 39, (32, 33, 34)


def hashed(c, r, salt=0):
    return (c * 73856093 ^ r * 19349663 ^ salt * 83492791) & 0xFFFF


def autotile(grid, c, r, solid_chars, table):
    def empty(cc, rr):
        if cc < 0 or cc >= W or rr < 0 or rr >= H:
            return False  # the map's edge continues the rock
        return grid[rr][cc] not in solid_chars
    open_sides = (TOP if empty(c, r - 1) else 0) | (LEFT if empty(c - 1, r) else 0) | \
                 (RIGHT if empty(c + 1, r) else 0) | (BOTTOM if empty(c, r + 1) else 0)
    return table.get(open_sides, SOLID.get(open_sides, 9))


def layers_of(sketch):
    grid = [row.ljust(W, ".")[:W] for row in sketch]
    assert len(grid) == H, "a room is 17 rows"
    ground, back, decor = [0] * (W * H), [0] * (W * H), [0] * (W * H)
    for r in range(H):
        for c in range(W):
            ch, i = grid[r][c], r * W + c
            back[i] = WALLS[hashed(c, r) % len(WALLS)] + 1
            if ch == "#":
                ground[i] = autotile(grid, c, r, "#=", SOLID) + 1
            elif ch == "=":
                ground[i] = autotile(grid, c, r, "=", SLAB) + 1
            elif ch == "|":
                up = r > 0 and grid[r - 1][c] == "|"
                down = r + 1 < H and grid[r + 1][c] == "|"
                back[i] = (PILLAR_SHAFT if up and down else PILLAR_CAP if down else PILLAR_BASE) + 1
            if ch in ".|" and r + 1 < H and grid[r + 1][c] in "#=" and hashed(c, r, 1) % 3 == 0:
                decor[i] = [GRASS, MOSS, FERN, RUBBLE][hashed(c, r, 2) % 4] + 1
            if ch in ".|" and r > 0 and grid[r - 1][c] == "#" and hashed(c, r, 3) % 4 == 0:
                decor[i] = VINES[hashed(c, r, 4) % 3] + 1
    return [("Background", back, False), ("Decor", decor, False), ("Ground", ground, True)]


def tiled_map(sketch):
    layers = []
    for n, (name, data, solid) in enumerate(layers_of(sketch), start=1):
        layer = {"data": data, "height": H, "id": n, "name": name, "opacity": 1,
                 "type": "tilelayer", "visible": True, "width": W, "x": 0, "y": 0}
        if solid:
            layer["properties"] = [{"name": "Solid", "type": "bool", "value": True}]
        layers.append(layer)
    return {"compressionlevel": -1, "height": H, "infinite": False, "layers": layers,
            "nextlayerid": len(layers) + 1, "nextobjectid": 1, "orientation": "orthogonal",
            "renderorder": "right-down", "tiledversion": TILED, "tileheight": TILE,
            "tilesets": [{"firstgid": 1, "source": "Tilesets/Ruins.tsj"}], "tilewidth": TILE,
            "type": "map", "version": "1.10", "width": W}


TILESET = {"columns": 8, "image": "../../Textures/Tiles/TilesetRuins.png", "imageheight": 512,
           "imagewidth": 512, "margin": 0, "name": "Ruins", "spacing": 0, "tilecount": 64,
           "tiledversion": TILED, "tileheight": TILE, "tilewidth": TILE, "type": "tileset", "version": "1.10"}

# Object sizes in tiles (width, height) and depth: placement is by the bottom-left cell.
# Tile layers draw at depth 3 and the ruin wall fills every cell, so whatever
# should be seen sits at depth 4 or more.
SIZES = {"Box": (2, 2, 4), "Door": (1, 4, 4), "Button": (2, 1, 4), "RoomGoal": (1, 4, 4),
         "Torch": (1, 2, 4), "TorchLight": (1, 2, 4.2),
         "Tutorial Trigger": (4, 4, 4), "TutorialHint": (2, 2, 4.5), "InvisibleWall": (1, 4, 4)}


def place(name, col, bottom):
    w, h, z = SIZES[name]
    x = X0 + (col + w / 2) * UNIT
    y = Y0 - (bottom + 1) * UNIT + h * UNIT / 2
    return [round(x, 2), round(y, 2), z]


def object_json(items):
    """items: ("single", name, col, row, extra) or ("group", label, [singles])."""
    def one(name, col, row, extra):
        body = {"Position": place(name, col, row)}
        body.update(extra or {})
        return json.dumps(name) + ": " + json.dumps(body)
    out = []
    for item in items:
        if item[0] == "group":
            inner = ",\n        ".join(one(*m) for m in item[2])
            out.append(json.dumps(item[1]) + ": {\n        \"IsGroup\": true,\n        " + inner + "\n    }")
        else:
            out.append(one(*item[1:]))
    # Written by hand: a prefab may be placed several times, and JSON keys repeat.
    return "{\n    " + ",\n    ".join(out) + "\n}\n"


def spawn(col, bottom):
    return [round(X0 + (col + 0.5) * UNIT, 2), round(Y0 - (bottom + 1) * UNIT + 40, 2), 5]


ROOMS = {
    "MainMenu": {
        "sketch": [
            "##############################",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|......====.....|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "#....|...............|.......#",
            "##############################",
            "##############################",
            "##############################",
            "##############################"],
        "objects": [("single", "Torch", 8, 12, None),
                    ("single", "TorchLight", 8, 12, None), ("single", "Torch", 20, 12, None),
                    ("single", "TorchLight", 20, 12, None)],
        "spawn": (14, 12),
    },
    "Level 01": {
        "sketch": [
            "##############################",
            "#............................#",
            "#............................#",
            "#..............|.............#",
            "#..............|.............#",
            "#..............|.............#",
            "#..............|..............",
            "#..............|..............",
            "#.........=====|..............",
            "#..............|..............",
            "#..............|....##########",
            "#..............|....##########",
            "#..............|....##########",
            "#..............|....##########",
            "##############################",
            "##############################",
            "##############################"],
        "objects": [("single", "Box", 7, 13, None),
                    ("single", "Tutorial Trigger", 2, 13, None),
                    ("single", "TutorialHint", 3, 9, {"IsActive": False}),
                    ("single", "Torch", 12, 13, None), ("single", "TorchLight", 12, 13, {"EmissionLevel": 1.2}),
                    ("single", "RoomGoal", 29, 9, None)],
        "spawn": (3, 13),
    },
    "Level 02": {
        "sketch": [
            "##############################",
            "#............#####...........#",
            "#............#####...........#",
            "#............#####...........#",
            "#............#####...........#",
            "#............#####...........#",
            ".............#####...........#",
            ".............#####...........#",
            ".............#####...........#",
            ".............#####...........#",
            "####.|...........|............",
            "####.|...........|............",
            "####.|...........|............",
            "####.|...........|............",
            "##############################",
            "##############################",
            "##############################"],
        "objects": [("single", "Box", 9, 13, None),
                    ("group", "Gate", [("Button", 5, 13, None), ("Door", 15, 13, None)]),
                    ("single", "Torch", 22, 13, None), ("single", "TorchLight", 22, 13, None),
                    ("single", "RoomGoal", 29, 13, None)],
        "spawn": (1, 9),
    },
    "Level 03": {
        "sketch": [
            "##############################",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "#..................#####.....#",
            "...########..................#",
            "...########...................",
            "...########...................",
            "...########...................",
            "##############################",
            "##############################",
            "##############################"],
        "objects": [("single", "Box", 15, 13, None),
                    ("single", "Box", 7, 9, None),
                    ("group", "Gate", [("Button", 4, 9, None), ("Door", 21, 13, None)]),
                    ("single", "Torch", 26, 13, None), ("single", "TorchLight", 26, 13, None),
                    ("single", "RoomGoal", 29, 13, None)],
        "spawn": (1, 13),
    },
}


def main(root):
    levels = os.path.join(root, "Assets", "Levels")
    os.makedirs(os.path.join(levels, "Tilesets"), exist_ok=True)
    os.makedirs(os.path.join(levels, "Objects"), exist_ok=True)
    with open(os.path.join(levels, "Tilesets", "Ruins.tsj"), "w") as f:
        json.dump(TILESET, f, indent=1)
        f.write("\n")
    for name, room in ROOMS.items():
        file = name.replace(" ", "")
        with open(os.path.join(levels, file + ".tmj"), "w") as f:
            json.dump(tiled_map(room["sketch"]), f, separators=(",", ":"))
            f.write("\n")
        with open(os.path.join(levels, "Objects", file + ".json"), "w") as f:
            f.write(object_json(room["objects"]))
        print(name, "spawn", spawn(*room["spawn"]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
