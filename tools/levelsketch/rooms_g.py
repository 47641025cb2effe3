"""Levels 05 to 08: the gauntlet taken at its pedestal, the first clone shots, the
transfer shot and the recall. Every opening is rows 24-27 over a floor at row 28."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()


def altar(col, bottom):
    """The pedestal with the gauntlet floating over it and the grab key shown above."""
    x, y = G.world(col, bottom, 3, 4)
    return [group("Altar", G.at("Pedestal", x, y), G.at("Gauntlet", x, y + 100),
                  G.at("TutorialPressE", x, y + 208, IsActive=False))]


def glow(prefab, col, bottom, level=1.4):
    """A crystal or rune set into the wall, glowing."""
    return G.put(prefab, col, bottom, EmissionLevel=level)


# A shrine: the gauntlet waits on its dais. The way out runs under a rock mass
# whose door is opened from a niche high in the mass's face, out of reach: the
# first clone shot goes into the niche, and the clone drops onto its button.
ROOMS.add("Level 05", G, 51, [
    ("#", 46, 2, 57, 23), (".", 46, 11, 49, 17),
    ("#", 12, 27, 21, 27), ("#", 2, 2, 11, 3), ("#", 2, 4, 5, 5), ("#", 22, 2, 33, 2), ("#", 25, 3, 30, 3),
    ("#", 40, 2, 45, 3),
    ("|", 9, 6, 9, 27), ("|", 24, 5, 24, 26), ("|", 36, 4, 36, 27),
    ("W", 14, 8, 14, 12), ("W", 19, 8, 19, 12), ("W", 30, 9, 30, 15),
    ("c", 16, 2, 16, 9), ("c", 42, 4, 42, 10), ("s", 5, 14, 5, 14), ("s", 40, 17, 40, 17)],
    altar(15, 26) +
    G.hint("TakeHint", 8, 27, "HintTake", 4, 20) + G.hint("AimHint", 29, 27, "HintAim", 25, 21) +
    [group("Gate", G.put("Button", 48, 17), G.put("Door", 53, 27))] +
    G.torch(6, 27) + G.torch(28, 27) + G.torch(43, 27) + G.torch(56, 27, 0.8) +
    [glow("Crystal", 47, 13, 1.6), glow("RuneOath", 43, 13, 1.5), glow("RuneElk", 20, 17, 1.3),
     glow("RuneDay", 26, 13, 1.2), glow("Crystal", 3, 11, 1.3)],
    G.spawn(3, 27), (24, 27), (24, 27), "Level 06",
    gauntlet=True, CanSpawnClone=False, tileset="Sanctum", Song="LevelTrack2", Lighting=[0.16, 0.2, 0.26, 1.0])

# A cavern split by a rock wall with a door at its foot. Its button lies in a
# pit the player jumps over: standing on it opens the door, but it shuts long
# before he gets there. A clone shot back into the pit holds the button while he
# walks through; walking right, the clone only presses against the pit's side
# (no jump on the way, or the clone would jump out too).
ROOMS.add("Level 06", G, 61, [
    ("#", 40, 2, 44, 23), (".", 14, 28, 16, 29),
    ("#", 2, 2, 8, 3), ("#", 2, 4, 4, 6), ("#", 14, 2, 27, 2), ("#", 17, 3, 23, 4), ("#", 19, 5, 21, 5),
    ("#", 45, 2, 57, 3), ("#", 50, 4, 57, 6), ("#", 47, 27, 49, 27), ("#", 2, 22, 3, 23),
    ("#", 28, 2, 32, 3), ("#", 29, 4, 31, 4), ("#", 2, 11, 4, 13), ("#", 55, 11, 57, 13), ("#", 56, 14, 57, 14),
    ("|", 11, 5, 11, 27), ("|", 36, 6, 36, 26), ("|", 52, 7, 52, 25),
    ("W", 29, 8, 29, 13), ("c", 9, 2, 9, 8), ("c", 33, 2, 33, 10), ("c", 47, 4, 47, 9),
    ("s", 16, 17, 16, 17), ("s", 26, 17, 26, 17), ("s", 55, 15, 55, 15)],
    [group("Gate", G.put("Button", 15, 29), G.put("Door", 42, 27))] +
    G.torch(8, 27) + G.torch(19, 27) + G.torch(30, 27) + G.torch(38, 27) + G.torch(51, 26) +
    [glow("Crystal", 24, 14, 1.5), glow("RuneHome", 41, 19, 1.4), glow("Crystal", 55, 20, 1.3),
     glow("RuneDay", 6, 15, 1.2)],
    G.spawn(3, 27), (24, 27), (24, 27), "Level 07",
    gauntlet=True, tileset="Cave", Song="LevelTrack2", Lighting=[0.15, 0.21, 0.18, 1.0])

# A ruined hall with a sheer block of masonry in its middle, ten tiles
# high: no jump gets up. A clone shot at the crag hanging over it drops onto
# its top; the transfer shot swaps the player up, and he walks off the far side.
ROOMS.add("Level 07", G, 71, [
    ("#", 27, 18, 36, 27), ("#", 30, 2, 33, 10), ("#", 31, 11, 32, 11),
    ("#", 2, 2, 9, 3), ("#", 2, 4, 5, 4), ("#", 14, 2, 20, 2), ("#", 44, 2, 57, 2), ("#", 49, 3, 57, 4),
    ("#", 55, 5, 57, 7), ("#", 44, 27, 46, 27),
    ("|", 7, 6, 7, 27), ("|", 22, 4, 22, 27), ("|", 41, 4, 41, 27), ("|", 53, 8, 53, 27),
    ("W", 14, 7, 14, 13), ("W", 17, 7, 17, 13), ("W", 47, 8, 47, 14), ("W", 50, 8, 50, 14),
    ("c", 26, 2, 26, 12), ("c", 37, 2, 37, 12), ("s", 3, 17, 3, 17), ("s", 45, 19, 45, 19)],
    G.hint("SwapHint", 9, 27, "HintSwap", 6, 20) +
    G.torch(4, 27) + G.torch(19, 27) + G.torch(39, 27) + G.torch(50, 27) +
    [glow("Crystal", 31, 16, 1.6), glow("RuneElk", 28, 21, 1.3), glow("RuneOath", 34, 21, 1.3),
     glow("Crystal", 12, 12, 1.2), glow("RuneHome", 48, 16, 1.2)],
    G.spawn(3, 27), (24, 27), (24, 27), "Level 08",
    gauntlet=True, tileset="Ruins", Song="LevelTrack2", Lighting=[0.2, 0.16, 0.26, 1.0])

# Two doors, one behind the other, and one clone. The first door's button lies
# in a pit the player jumps over; the second's in a niche high in the second
# wall, seen only from between the doors. With the clone holding the first
# button, the way on is to recall it and shoot again.
ROOMS.add("Level 08", G, 81, [
    ("#", 22, 2, 25, 23), ("#", 44, 2, 48, 23), (".", 44, 11, 46, 17), (".", 11, 28, 13, 29),
    ("#", 2, 2, 8, 3), ("#", 2, 4, 4, 5), ("#", 12, 2, 21, 2), ("#", 26, 2, 43, 2), ("#", 31, 3, 38, 3),
    ("#", 49, 2, 57, 4), ("#", 53, 5, 57, 6), ("#", 51, 27, 53, 27),
    ("#", 30, 3, 39, 4), ("#", 33, 5, 36, 5), ("#", 2, 14, 4, 15),
    ("|", 6, 6, 6, 27), ("|", 17, 4, 17, 27), ("|", 29, 5, 29, 27), ("|", 39, 5, 39, 27), ("|", 54, 8, 54, 27),
    ("W", 33, 8, 33, 14), ("W", 35, 8, 35, 14), ("c", 9, 2, 9, 10), ("c", 20, 2, 20, 8), ("c", 50, 4, 50, 12),
    ("s", 13, 18, 13, 18), ("s", 42, 19, 42, 19)],
    [group("Gate", G.put("Button", 12, 29), G.put("Door", 24, 27)),
     group("InnerGate", G.put("Button", 45, 17), G.put("Door", 46, 27))] +
    G.hint("RecallHint", 30, 27, "HintRecall", 27, 21) +
    G.torch(3, 27) + G.torch(19, 27) + G.torch(32, 27) + G.torch(41, 27) + G.torch(56, 27) +
    [glow("Crystal", 44, 13, 1.6), glow("RuneDay", 23, 17, 1.4), glow("Crystal", 10, 14, 1.2),
     glow("RuneHome", 34, 17, 1.3), glow("RuneElk", 51, 15, 1.2)],
    G.spawn(3, 27), (24, 27), (24, 27), "Level 09",
    gauntlet=True, tileset="Cistern", Song="LevelTrack2", Lighting=[0.14, 0.18, 0.25, 1.0])
