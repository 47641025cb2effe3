"""Levels 09 to 11: the shot meets fog, an invisible wall and water."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()
OPENING = (24, 27)  # every opening between rooms: rows 24-27 over a floor at row 28


# The button waits in an alcove high on the gate's wall; a fog bank fills the
# hall below it, so every shot from the floor dies in the mist. From the
# higher of the two ledges on the left the line runs over the fog into the
# alcove, and the clone drops onto the button.
ROOMS.add("Level 09", G, 91, [
    ("#", 50, 2, 51, 23), ("#", 42, 2, 49, 15), ("#", 42, 20, 49, 21),
    ("#", 8, 25, 13, 27), ("=", 14, 22, 19, 22),
    ("#", 2, 2, 13, 3), ("#", 2, 4, 6, 5), ("#", 20, 2, 31, 2), ("#", 24, 3, 28, 4),
    ("#", 34, 2, 41, 3), ("#", 52, 2, 57, 3), ("#", 55, 4, 57, 6)],
    [group("Gate", G.put("Button", 48, 19), G.put("Door", 50, 27))] +
    G.hint("Fog hint", 5, 27, "HintFog", 3, 19) +
    G.bank("Fog", (-80, 96, 272), (-146, -246, -330)) +
    [G.put("Crystal", 5, 27), G.put("Crystal", 10, 24), G.put("Crystal", 43, 19, EmissionLevel=1.2),
     G.put("Crystal", 38, 27), G.put("Crystal", 54, 27), G.put("RuneElk", 46, 8)] +
    G.torch(16, 20) + G.torch(53, 22),
    G.spawn(3, 27), OPENING, OPENING, "Level 10", gauntlet=True, tileset="Cave",
    Song="LevelTrack2", Lighting=[0.15, 0.23, 0.26, 1.0])

# A platform hangs on chains in the middle of the hall with the button on it;
# mist under the vault swallows any shot at the ceiling, and the platform's
# top (and the low lip that keeps the walking clone on the button) faces away
# from every shot from the floor. Only the ward hanging over the platform
# stops the shot there, and the clone falls from it onto the button.
ROOMS.add("Level 10", G, 101, [
    ("#", 46, 2, 47, 23), ("=", 26, 18, 35, 18), ("=", 33, 17, 35, 17), ("c", 27, 2, 27, 17), ("c", 34, 2, 34, 16),
    ("#", 2, 2, 15, 3), ("#", 48, 2, 57, 3),
    ("|", 10, 8, 10, 24), ("|", 20, 6, 20, 27), ("|", 40, 6, 40, 27), ("|", 52, 6, 52, 23),
    ("W", 14, 9, 14, 14), ("W", 36, 10, 36, 15), ("W", 56, 9, 56, 13),
    ("s", 23, 20, 23, 20), ("s", 43, 20, 43, 20)],
    [group("Gate", G.put("Button", 31, 17), G.put("Door", 46, 27)),
     G.put("InvisibleWall", 32, 12), G.put("WardVeil", 32, 12)] +
    G.hint("Wall hint", 5, 27, "HintWall", 3, 19) +
    G.bank("Fog", (-336, -136, 64, 264, 400), (410,)) +
    [G.put("RuneDay", 29, 22), G.put("RuneOath", 6, 12), G.put("RuneHome", 49, 18)] +
    G.torch(17, 27) + G.torch(43, 27) + G.torch(55, 24),
    G.spawn(3, 27), OPENING, OPENING, "Level 11", gauntlet=True, tileset="Sanctum",
    Song="LevelTrack2", Lighting=[0.17, 0.14, 0.26, 1.0])

# The hall is flooded: the far bank stands five tiles over the pool's floor,
# out of a jump's reach, and the mist rising at its foot swallows any shot, so
# no clone crosses. Push the box into the pool and pull it along the pool's
# floor to the far wall: it is the step up. The near bank, a step lower, is
# three tiles over the pool's floor, so whoever jumps in first can climb back.
ROOMS.add("Level 11", G, 111, [
    (".", 15, 28, 21, 28), (".", 22, 28, 36, 31), ("#", 37, 27, 48, 27), ("#", 37, 2, 38, 19),
    ("#", 2, 2, 12, 3), ("#", 2, 4, 4, 6), ("#", 22, 2, 36, 2), ("#", 39, 2, 57, 3), ("#", 53, 4, 57, 5),
    ("|", 8, 6, 8, 27), ("|", 18, 6, 18, 28), ("|", 44, 6, 44, 26), ("|", 54, 6, 54, 23),
    ("W", 13, 9, 13, 14), ("W", 29, 8, 29, 13), ("W", 49, 9, 49, 14),
    ("c", 24, 3, 24, 10), ("c", 34, 3, 34, 10)],
    [G.put("Box", 17, 28), G.put("Wave", 22, 32)] + G.hint("Water hint", 5, 27, "HintWater", 3, 19) +
    G.bank("Fog", (256,), (-140, -230, -300)) +
    G.torch(5, 27) + G.torch(21, 22) + G.torch(51, 27) +
    [G.put("Crystal", 46, 26), G.put("RuneHome", 29, 18)],
    G.spawn(3, 27), OPENING, OPENING, "Level 12", gauntlet=True, tileset="Cistern",
    Song="LevelTrack2", Lighting=[0.14, 0.19, 0.3, 1.0])
