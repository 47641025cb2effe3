"""What every room module (rooms_*.py beside this file) builds its rooms with.

A room is a dict levelsketch.py draws, tiles and writes:
  "seed"       the decoration hash's salt
  "blueprint"  rectangles painted in order, (char, first column, first row, last column, last row)
  "objects"    ("single", prefab, [x, y, z], None, extra) or ("group", label, [singles])
  "spawn"      the player's start, [x, y, z]
  "entrance", "exit"   (first, last) rows of the openings on the left and right edges
  "width"      in tiles when wider than the view (the camera then follows the player)
  "tileset"    "Ruins", "Cave", "Cistern" or "Sanctum" (one frame layout for all four)
  "level"      entries merged into the room's Assets/Json/LevelList.json entry ("Lighting", ...)

Objects are placed by the cell their bottom-left corner stands in: `col` is the
leftmost column they cover and `bottom` the lowest row, rows counting from the
top. Most rooms have their floor at row 28, so row 27 is the lowest open row.

Measured by playing (world units; a tile is 32): the player is 128 tall (4
tiles) and walks about 150 a second; a plain jump clears a step of 3 tiles, not
of 4; from a box (96, 3 tiles) he reaches a ledge 6 tiles up, not 7; a running
jump crosses a 3-tile gap onto a ledge 3 tiles higher. A box moves only while
grabbed by someone beside it on its own level.
"""

H, UNIT = 34, 32
VIEW_COLUMNS = 60

# Width and height in tiles, and the depth each prefab is drawn at. Tile layers
# draw at depth 3 behind everything; lights sit a little in front of what they light.
SIZES = {
    "Box": (3, 3, 4), "Door": (1, 4, 4), "Button": (2, 1, 4), "RoomGoal": (1, 4, 4), "Ending": (1, 4, 4),
    "CrusherDoor": (1, 4, 4), "CryptDoor": (1, 4, 4),
    "RoomEdge": (1, 4, 4), "InvisibleWall": (1, 4, 4), "CLTrigger": (1, 4, 4), "Fog": (8, 4, 5.5),
    "Tutorial Trigger": (4, 4, 4), "Torch": (1, 2, 4), "TorchLight": (1, 2, 4.2),
    "Pedestal": (3, 4, 4), "Gauntlet": (2, 2, 4.6), "Wave": (15, 4, 6), "Crystal": (2, 2, 3.9),
    "RuneElk": (2, 2, 3.9), "RuneHome": (2, 2, 3.9), "RuneDay": (2, 2, 3.9), "RuneOath": (2, 2, 3.9),
    "TutorialPressE": (2, 2, 4.5), "WardVeil": (1, 4, 4.4),
    "QuestionMark": (2, 2, 4.5), "QuestionMarkSmall": (1, 1, 4.5),
    "SkyDawn": (60, 34, 0.5), "SkyNight": (60, 34, 0.5), "CreditSceneBackground": (60, 34, 0.4),
    "LightShaft": (5, 17, 4.3), "Fireflies": (8, 6, 4.4), "DawnGlow": (2, 2, 4.2),
}
DEFAULT_SIZE = (2, 2, 3.9)


def size(prefab):
    """A prefab's size; hint cards are 12 x 3 tiles, anything unlisted 2 x 2."""
    if prefab in SIZES:
        return SIZES[prefab]
    if prefab.startswith("Hint") and not prefab.startswith("HintCaption"):
        return (12, 3, 4.5)
    return DEFAULT_SIZE


def group(label, *members):
    """Objects that act together (a button and its door, a trigger and its hints)."""
    return ("group", label, list(members))


class Grid:
    """Cells to world positions in a room `columns` tiles wide, centred on the origin."""

    def __init__(self, columns=VIEW_COLUMNS):
        self.columns = columns
        self.x0, self.y0 = -columns * UNIT / 2, H * UNIT / 2  # the map's top-left corner

    def world(self, col, bottom, w=1, h=1):
        """Centre of a w x h tile object whose left column is `col` and lowest row `bottom`."""
        return self.x0 + (col + w / 2) * UNIT, self.y0 - (bottom + 1) * UNIT + h * UNIT / 2

    def put(self, prefab, col, bottom, dx=0, dy=0, z=None, **extra):
        """One object by its cell, moved from there by (dx, dy) units."""
        w, h, depth = size(prefab)
        x, y = self.world(col, bottom, w, h)
        return self.at(prefab, x + dx, y + dy, depth if z is None else z, **extra)

    def at(self, prefab, x, y, z=None, **extra):
        """One object at a world position."""
        depth = size(prefab)[2] if z is None else z
        return ("single", prefab, [round(x, 2), round(y, 2), depth], None, extra or None)

    def bank(self, prefab, xs, ys):
        """Overlapping copies (a bank of fog, a stack of regions): one at every (x, y) world centre,
        so that no shot slips between them."""
        return [self.at(prefab, x, y) for y in ys for x in xs]

    def torch(self, col, bottom, emission=None):
        """A wall torch and its light at the flame."""
        light = {"EmissionLevel": emission} if emission else {}
        return [self.put("Torch", col, bottom), self.put("TorchLight", col, bottom, dy=24, **light)]

    def hint(self, label, col, bottom, card, card_col, card_bottom):
        """A card shown while the player (or the clone) stands in the 4 x 4 region at (col, bottom)."""
        return [group(label, self.put("Tutorial Trigger", col, bottom),
                      self.put(card, card_col, card_bottom, IsActive=False))]

    def spawn(self, col, bottom):
        """The player's centre, standing on the floor below row `bottom`."""
        return [round(self.x0 + (col + 0.5) * UNIT, 2), round(self.y0 - (bottom + 1) * UNIT + 64, 2), 5.0]

    def shell(self, floor_row=28):
        """A two-tile ceiling and side walls around a floor whose top is row `floor_row`."""
        last = self.columns - 1
        return [("#", 0, 0, last, 1), ("#", 0, floor_row, last, H - 1), ("#", 0, 0, 1, H - 1),
                ("#", last - 1, 0, last, H - 1)]

    def shot_walls(self, col, first, last):
        """Walls only shots see across an opening, so that no shot flies out of the room."""
        return [self.put("InvisibleWall", col, row) for row in range(last, first - 1, -4)]

    def entrance(self, first, last, gauntlet=False):
        """The opening on the left edge the player walks in by, and the stop behind him."""
        objects = [self.put("RoomEdge", 0, last)]
        if gauntlet:
            objects += self.shot_walls(0, first, last)
        return [(".", 0, first, 1, last)], objects

    def exit_(self, first, last, gauntlet=False, goal="RoomGoal"):
        """The opening on the right edge, with the room's exit (or the ending) in it."""
        edge = self.columns - 1
        objects = [self.put(goal, edge, last)]
        if gauntlet:
            objects += self.shot_walls(edge, first, last)
        return [(".", edge - 1, first, edge, last)], objects


class Rooms:
    """A module's rooms and where each leads."""

    def __init__(self):
        self.rooms, self.next = {}, {}

    def add(self, name, grid, seed, blueprint, objects, spawn, opening_in, opening_out, following,
            gauntlet=False, tileset="Ruins", floor_row=28, **level):
        """A chained room: its shell, openings and exit come with it. `gauntlet` is whether
        the player carries the gauntlet in it (its "CanSpawnClone" unless `level` says)."""
        tiles_in, objects_in = grid.entrance(*opening_in, gauntlet) if opening_in else ([], [])
        tiles_out, objects_out = grid.exit_(*opening_out, gauntlet) if opening_out else ([], [])
        level.setdefault("CanSpawnClone", gauntlet)
        self.rooms[name] = {
            "seed": seed, "tileset": tileset, "width": grid.columns,
            "blueprint": grid.shell(floor_row) + tiles_in + tiles_out + blueprint,
            "objects": objects_in + objects + objects_out,
            "spawn": spawn, "entrance": opening_in, "exit": opening_out, "level": level,
        }
        if following:
            self.next[name] = following
