"""Levels 12 to 16: rooms that put the clone, the swap and the recall to work
together with boxes, fog, invisible walls and doors."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()
ENTRY = EXIT = (24, 27)  # the openings every room of the chain meets by

# The chasm: the far cliff, with the stub of a broken span, is sixteen tiles
# off; a running jump from the near cliff falls short into the pit, whose
# ledges lead back up. A clone shot onto the far cliff's top and a swap carry
# the player over.
ROOMS.add("Level 12", G, 121, [
    ("#", 10, 25, 13, 27), ("#", 14, 22, 17, 27), ("#", 18, 19, 23, 27),
    ("=", 36, 19, 39, 19), ("=", 28, 25, 30, 25), ("=", 24, 22, 26, 22),
    ("#", 40, 19, 47, 27), ("#", 52, 2, 59, 23), ("#", 48, 2, 51, 5),
    ("#", 2, 2, 15, 3), ("#", 2, 4, 8, 5), ("#", 30, 2, 37, 2), ("#", 41, 2, 47, 3),
    ("c", 37, 3, 37, 18), ("c", 39, 3, 39, 18), ("s", 6, 19, 6, 19), ("s", 55, 25, 55, 25)],
    G.torch(3, 27) + G.torch(21, 18) + G.torch(46, 18) + G.torch(50, 27, 1.2) + G.torch(32, 21, 1.4) +
    [G.put("Crystal", 33, 27, EmissionLevel=1.6), G.put("Crystal", 37, 27, EmissionLevel=1.3),
     G.put("Crystal", 42, 18, EmissionLevel=1.2),
     G.put("RuneElk", 43, 11, EmissionLevel=1.4), G.put("RuneOath", 12, 13, EmissionLevel=1.2)],
    G.spawn(4, 27), ENTRY, EXIT, "Level 13", gauntlet=True, tileset="Cave",
    Song="LevelTrack2", Lighting=[0.17, 0.25, 0.3, 1.0])

# Fog in a low gallery: the button lies in a pit under the fog, which swallows
# every shot, and the gallery is walled above, so no shot reaches the pit or
# the door's far side. The box pushed into the pit holds the button, fills the
# pit level with the floor, and the door opens.
ROOMS.add("Level 13", G, 131, [
    ("#", 24, 2, 43, 20), ("#", 44, 2, 44, 23), ("#", 0, 29, 59, 33), (".", 30, 28, 33, 30),
    ("#", 2, 2, 9, 3), ("#", 2, 4, 5, 5), ("#", 50, 2, 57, 3), ("#", 54, 4, 57, 5),
    ("|", 8, 6, 8, 27), ("|", 19, 6, 19, 27), ("|", 50, 6, 50, 27),
    ("W", 12, 8, 12, 13), ("W", 15, 8, 15, 13), ("W", 54, 9, 54, 14),
    ("c", 30, 21, 30, 22), ("c", 38, 21, 38, 22), ("s", 22, 18, 22, 18), ("s", 47, 17, 47, 17)],
    [G.put("Box", 12, 27),
     group("Gate", G.put("Button", 31, 30), G.put("Door", 44, 27))] +
    [G.put("Fog", col, bottom) for col in (24, 30, 36) for bottom in (27, 24)] + [G.put("Fog", 28, 30)] +
    G.torch(5, 27) + G.torch(22, 27, 1.3) + G.torch(47, 27) + G.torch(56, 22) +
    [G.put("RuneHome", 13, 16, EmissionLevel=1.4), G.put("RuneDay", 53, 19, EmissionLevel=1.2),
     G.put("Crystal", 26, 27, EmissionLevel=1.1)],
    G.spawn(4, 27), ENTRY, EXIT, "Level 14", gauntlet=True, tileset="Ruins",
    Song="LevelTrack2", Lighting=[0.24, 0.2, 0.16, 1.0])

# Two doors in one gate, each with its own button and rune. The high button
# against the wall is the clone's (a shot at the wall above drops it there, and
# walking on presses it into the wall); the box is pushed onto the floor one.
ROOMS.add("Level 14", G, 141, [
    ("#", 42, 2, 48, 23), ("#", 36, 16, 41, 17), ("#", 49, 2, 57, 4), ("#", 53, 5, 57, 6),
    ("#", 2, 2, 11, 3), ("#", 2, 4, 6, 5), ("#", 24, 2, 31, 2),
    ("|", 9, 6, 9, 27), ("|", 31, 4, 31, 27), ("|", 52, 8, 52, 27),
    ("W", 15, 7, 15, 13), ("W", 19, 7, 19, 13), ("W", 26, 6, 26, 11), ("W", 55, 10, 55, 15),
    ("c", 37, 3, 37, 15), ("c", 40, 3, 40, 15), ("s", 13, 18, 13, 18), ("s", 34, 20, 34, 20)],
    [G.put("Box", 11, 27),
     group("HighGate", G.put("Button", 40, 15), G.put("Door", 44, 27)),
     group("LowGate", G.put("Button", 24, 27), G.put("Door", 47, 27)),
     G.put("RuneElk", 40, 12, EmissionLevel=1.5), G.put("RuneElk", 43, 19, EmissionLevel=1.5),
     G.put("RuneDay", 24, 23, EmissionLevel=1.5), G.put("RuneDay", 47, 19, EmissionLevel=1.5),
     G.put("Crystal", 55, 27, EmissionLevel=1.2)] +
    G.torch(4, 27) + G.torch(17, 27) + G.torch(29, 27, 1.3) + G.torch(38, 15) + G.torch(51, 27),
    G.spawn(4, 27), ENTRY, EXIT, "Level 15", gauntlet=True, tileset="Sanctum",
    Song="LevelTrack2", Lighting=[0.22, 0.2, 0.29, 1.0])

# A wall only shots see hangs over the cistern's well, marked by its glyphs: any
# shot at the high floor beyond stops at it, and the clone drops into the well.
# Swapped at once, the player is in mid-air above the well and steers onto the
# high floor, five tiles above the near one, out of any jump's reach.
HIGH = (19, 22)  # Level 15 leaves and Level 16 is entered a floor higher
ROOMS.add("Level 15", G, 151, [
    (".", 18, 28, 23, 30), ("#", 0, 31, 59, 33), ("#", 24, 23, 59, 30),
    ("#", 2, 2, 43, 3), ("#", 2, 4, 7, 5), ("#", 34, 4, 39, 4), ("#", 52, 2, 57, 14),
    ("|", 10, 6, 10, 27), ("|", 30, 5, 30, 22), ("|", 43, 5, 43, 22),
    ("W", 5, 9, 5, 15), ("W", 14, 8, 14, 14), ("W", 35, 7, 35, 13), ("W", 38, 7, 38, 13), ("W", 48, 8, 48, 14),
    ("s", 16, 19, 16, 19), ("s", 27, 16, 27, 16), ("s", 50, 17, 50, 17)],
    [G.put("InvisibleWall", 22, bottom) for bottom in (30, 26, 22, 18, 14, 10, 6)] +
    [G.put("CLTrigger", 23, 22), G.put("RuneOath", 22, 7, dx=-16, EmissionLevel=1.8),
     G.put("RuneOath", 22, 13, dx=-16, EmissionLevel=1.8), G.put("RuneOath", 22, 19, dx=-16, EmissionLevel=1.8),
     G.put("Crystal", 19, 30, EmissionLevel=1.5), G.put("Crystal", 40, 22, EmissionLevel=1.2)] +
    G.torch(4, 27) + G.torch(15, 27, 1.3) + G.torch(27, 22) + G.torch(46, 22) + G.torch(55, 22),
    G.spawn(4, 27), ENTRY, HIGH, "Level 16", gauntlet=True, tileset="Cistern",
    Song="LevelTrack2", Lighting=[0.14, 0.2, 0.26, 1.0])

# The button in the alcove opens the gate below it and lets the crusher down on
# whatever holds it: a clone there is crushed (recalled) a moment later, and
# the gate shuts again. Shoot from close by the gate and be through in time.
ROOMS.add("Level 16", G, 161, [
    ("#", 0, 23, 11, 33), ("#", 44, 2, 50, 23), (".", 44, 6, 47, 16),
    ("#", 2, 2, 17, 3), ("#", 2, 4, 9, 5), ("#", 26, 2, 35, 2), ("#", 29, 3, 32, 3), ("#", 51, 2, 57, 5),
    ("|", 16, 6, 16, 27), ("|", 27, 5, 27, 27), ("|", 38, 6, 38, 27), ("|", 54, 8, 54, 27),
    ("W", 6, 8, 6, 14), ("W", 21, 8, 21, 13), ("W", 32, 7, 32, 12), ("W", 56, 10, 56, 15),
    ("c", 24, 3, 24, 9), ("c", 35, 3, 35, 11), ("s", 9, 17, 9, 17), ("s", 41, 18, 41, 18)],
    [group("Crusher", G.put("Button", 46, 16), G.put("Door", 45, 27), G.put("CrusherDoor", 47, 9)),
     G.put("RuneOath", 45, 4, EmissionLevel=1.6), G.put("Crystal", 42, 27, EmissionLevel=1.4),
     G.put("RuneElk", 29, 15, EmissionLevel=1.2)] +
    G.torch(3, 22) + G.torch(13, 27) + G.torch(31, 27, 1.3) + G.torch(40, 27) + G.torch(53, 27) +
    G.torch(44, 13, 1.6),
    G.spawn(4, 22), HIGH, EXIT, "Level 17", gauntlet=True, tileset="Ruins",
    Song="LevelTrack2", Lighting=[0.27, 0.16, 0.15, 1.0])
