"""Levels 17 to 20, the late rooms before the finale: darker, grander, every tool at once."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()


# The box rests on a floating shelf far overhead and the exit on a cliff, in a
# fogged tunnel behind a door. Swap up to the shelf, push the box off, shove it
# onto the button; the clone is then free for the swap up the cliff. The door
# sits deep in the fog: a clone left on the button walks off it long before
# the player, swapped up, gets there. The fog stops short of the exit, as a
# body inside one region does not notice entering another.
ROOMS.add("Level 17", G, 171, [
    ("#", 14, 16, 27, 17), ("#", 17, 18, 24, 18), ("#", 46, 18, 57, 27), ("#", 52, 2, 57, 13),
    ("#", 2, 2, 9, 3), ("#", 2, 4, 4, 6), ("#", 24, 2, 33, 2), ("#", 40, 2, 45, 3),
    ("#", 42, 25, 45, 27), ("#", 2, 17, 4, 19),
    ("|", 11, 3, 11, 27), ("|", 33, 3, 33, 27), ("|", 49, 4, 49, 17),
    ("W", 29, 6, 29, 12), ("W", 38, 7, 38, 13), ("W", 7, 8, 7, 13),
    ("c", 16, 3, 16, 15), ("c", 25, 3, 25, 15), ("c", 41, 4, 41, 14), ("s", 6, 21, 6, 21), ("s", 37, 18, 37, 18)],
    [G.put("Box", 15, 15), group("Gate", G.put("Button", 8, 27), G.put("Door", 55, 17)), G.put("Fog", 51, 17)] +
    G.torch(13, 27, 1.2) + G.torch(30, 27) + G.torch(50, 17) + G.torch(44, 24) + G.torch(22, 15, 1.2) +
    [G.put("Crystal", 47, 17, EmissionLevel=1.5), G.put("RuneHome", 20, 22, EmissionLevel=1.3),
     G.put("Crystal", 3, 16, EmissionLevel=1.4), G.put("RuneElk", 20, 8, EmissionLevel=1.4)],
    G.spawn(3, 27), (24, 27), (14, 17), "Level 18", gauntlet=True, tileset="Cave",
    Song="LevelTrack2", Lighting=[0.15, 0.15, 0.23, 1.0])

# A cistern flooded to the knee, a dam across it and fog hanging over the
# dam to the ceiling: no shot crosses above. Half drowned, a culvert runs
# through the dam, too low to wade but open to a shot.
ROOMS.add("Level 18", G, 181, [
    ("#", 2, 18, 14, 30), ("#", 28, 14, 31, 27), ("#", 44, 28, 57, 30),
    ("#", 2, 2, 7, 3), ("#", 20, 2, 24, 2), ("#", 36, 2, 41, 3), ("#", 50, 2, 57, 4), ("#", 54, 5, 57, 6),
    ("|", 18, 3, 18, 26), ("|", 25, 3, 25, 26), ("|", 35, 3, 35, 27), ("|", 42, 3, 42, 27),
    ("W", 21, 6, 21, 12), ("W", 38, 6, 38, 12), ("W", 48, 9, 48, 14), ("W", 9, 7, 9, 11),
    ("c", 12, 2, 12, 10), ("c", 52, 5, 52, 16), ("s", 6, 13, 6, 13), ("s", 47, 20, 47, 20)],
    [G.put("Wave", 15, 32), G.put("Wave", 29, 32)] + G.bank("Fog", (0,), (424, 320, 216, 136)) +
    G.torch(10, 17, 1.2) + G.torch(50, 27) + G.torch(55, 27, 1.1) + G.torch(22, 23) + G.torch(39, 23) +
    [G.put("Crystal", 16, 28, EmissionLevel=1.6), G.put("Crystal", 42, 28, EmissionLevel=1.6),
     G.put("RuneDay", 29, 10, EmissionLevel=1.2), G.put("RuneOath", 5, 9, EmissionLevel=1.3),
     G.put("RuneHome", 52, 19, EmissionLevel=1.3), G.put("Crystal", 3, 17, EmissionLevel=1.4)],
    G.spawn(3, 17), (14, 17), (24, 27), "Level 19", gauntlet=True, tileset="Cistern", floor_row=31,
    Song="LevelTrack2", Lighting=[0.11, 0.15, 0.22, 1.0])

# Three halls, one step each from before. A clone walked into the sunken
# button holds the door; recalled, it carries the player up the shelf; past the
# shelf, fog hides the exit from any shot, and only the box makes the climb.
ROOMS.add("Level 19", G, 191, [
    (".", 9, 28, 11, 28), ("#", 17, 2, 18, 23), ("#", 33, 18, 40, 27), ("#", 38, 2, 40, 13),
    ("#", 51, 22, 57, 27), ("#", 51, 2, 57, 9),
    ("#", 2, 2, 8, 3), ("#", 2, 4, 4, 5), ("#", 22, 2, 30, 2), ("#", 41, 2, 46, 3),
    ("|", 6, 6, 6, 27), ("|", 14, 6, 14, 27), ("|", 22, 3, 22, 27), ("|", 30, 3, 30, 27), ("|", 44, 4, 44, 27),
    ("W", 10, 8, 10, 14), ("W", 26, 6, 26, 12), ("W", 35, 6, 35, 14), ("W", 48, 8, 48, 13),
    ("c", 12, 2, 12, 9), ("c", 36, 3, 36, 15), ("s", 3, 18, 3, 18), ("s", 25, 19, 25, 19), ("s", 47, 17, 47, 17)],
    [group("Gate", G.put("Button", 10, 28), G.put("Door", 18, 27)), G.put("Box", 44, 27)] +
    G.bank("Fog", (768,), (168, 64, -40, -120)) +
    G.torch(4, 27) + G.torch(16, 27, 1.2) + G.torch(20, 27) + G.torch(31, 27) + G.torch(39, 17) +
    G.torch(46, 27) + G.torch(56, 21, 1.2) +
    [G.put("RuneElk", 11, 18, EmissionLevel=1.3), G.put("Crystal", 34, 17, EmissionLevel=1.5),
     G.put("RuneOath", 26, 16, EmissionLevel=1.3), G.put("RuneDay", 45, 14, EmissionLevel=1.3)],
    G.spawn(3, 27), (24, 27), (18, 21), "Level 20", gauntlet=True, tileset="Ruins",
    Song="LevelTrack2", Lighting=[0.16, 0.14, 0.21, 1.0])

# The sanctum: the box is locked in a vault under the roof the player comes in
# on. The vault's button lies in a notch on a slab high in fog, reached only by
# a shot caught in the air by an invisible wall. With the box pulled out and on
# the gate's button, the clone is free again for the swap over the last wall.
# That button stays out of the water, which would hide the box arriving on it.
ROOMS.add("Level 20", G, 201, [
    ("#", 2, 22, 9, 27), ("#", 10, 20, 19, 23), ("#", 24, 17, 31, 18), (".", 26, 17, 28, 17),
    ("#", 42, 10, 45, 27), ("#", 48, 2, 57, 23),
    ("#", 2, 2, 9, 3), ("#", 2, 4, 5, 5), ("#", 14, 2, 21, 2), ("#", 31, 2, 37, 2), ("#", 33, 3, 36, 3),
    ("|", 12, 3, 12, 19), ("|", 17, 3, 17, 19), ("|", 33, 5, 33, 27), ("|", 40, 5, 40, 27),
    ("W", 7, 8, 7, 14), ("W", 21, 8, 21, 14), ("W", 36, 8, 36, 14), ("W", 44, 3, 44, 8),
    ("c", 25, 3, 25, 16), ("c", 30, 3, 30, 16), ("c", 46, 2, 46, 12), ("s", 4, 16, 4, 16), ("s", 37, 19, 37, 19)],
    [group("Vault", G.put("Button", 26, 17, dx=16), G.put("Door", 19, 27)),
     group("Gate", G.put("Button", 27, 27), G.put("Door", 48, 27), G.put("Door", 50, 27)),
     G.put("Box", 11, 27), G.put("InvisibleWall", 28, 16), G.put("CLTrigger", 28, 16, dx=12),
     G.put("Wave", 30, 29)] + G.bank("Fog", (-64,), (448, 320, 192)) +
    G.torch(6, 21, 1.2) + G.torch(15, 19) + G.torch(22, 27) + G.torch(38, 27) + G.torch(54, 27, 1.2) +
    G.torch(14, 27, 1.1) +
    [G.put("RuneOath", 3, 12, EmissionLevel=1.4), G.put("RuneDay", 37, 15, EmissionLevel=1.4),
     G.put("Crystal", 43, 9, EmissionLevel=1.6), G.put("RuneHome", 52, 10, EmissionLevel=1.3)],
    G.spawn(3, 21), (18, 21), (24, 27), "Level 21", gauntlet=True, tileset="Sanctum",
    Song="LevelTrack2", Lighting=[0.17, 0.13, 0.22, 1.0])
