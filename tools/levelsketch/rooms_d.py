"""Levels 17 to 20, the late rooms before the finale: darker, grander, every tool at once."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()


def fog_bank(x, *ys):
    """Fog clouds stacked at x, one at each height, so that no shot slips between them."""
    return [G.at("Fog", x, y) for y in ys]


# The box rests on a floating shelf far overhead and the exit on a cliff, in a
# fogged tunnel behind a door. Swap up to the shelf, push the box off, shove it
# onto the button; the clone is then free for the swap up the cliff. The door
# sits deep in the fog: a clone left on the button walks off it long before
# the player, swapped up, gets there.
ROOMS.add("Level 17", G, 171, [
    ("#", 14, 16, 27, 17), ("#", 17, 18, 24, 18), ("#", 46, 18, 57, 27), ("#", 52, 2, 57, 13),
    ("#", 2, 2, 9, 3), ("#", 2, 4, 4, 6), ("#", 24, 2, 33, 2), ("#", 40, 2, 45, 3),
    ("#", 42, 25, 45, 27), ("#", 2, 17, 4, 19),
    ("|", 11, 3, 11, 27), ("|", 33, 3, 33, 27), ("|", 49, 4, 49, 17),
    ("W", 29, 6, 29, 12), ("W", 38, 7, 38, 13), ("W", 7, 8, 7, 13),
    ("c", 16, 3, 16, 15), ("c", 25, 3, 25, 15), ("c", 41, 4, 41, 14), ("s", 6, 21, 6, 21), ("s", 37, 18, 37, 18)],
    [G.put("Box", 15, 15), group("Gate", G.put("Button", 8, 27), G.put("Door", 55, 17)), G.put("Fog", 52, 17)] +
    G.torch(13, 27, 1.2) + G.torch(30, 27) + G.torch(50, 17) + G.torch(44, 24) + G.torch(22, 15, 1.2) +
    [G.put("Crystal", 47, 17, EmissionLevel=1.5), G.put("RuneHome", 20, 22, EmissionLevel=1.3),
     G.put("Crystal", 3, 16, EmissionLevel=1.4), G.put("RuneElk", 20, 8, EmissionLevel=1.4)],
    G.spawn(3, 27), (24, 27), (14, 17), "Level 18", gauntlet=True, tileset="Cave",
    Song="CaveTrack1", Lighting=[0.15, 0.15, 0.23, 1.0])
