"""Levels 12 to 16: rooms that put the clone, the swap and the recall to work
together with boxes, fog, invisible walls and doors."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()
ENTRY = EXIT = (24, 27)  # the openings every room of the chain meets by

# The chasm: the far cliff is sixteen tiles off and a jump from the broken
# span falls short into the pit (its ladder leads back up). A clone shot onto
# the far cliff's top and a swap carry the player over.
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
    Song="CaveTrack1", Lighting=[0.17, 0.25, 0.3, 1.0])
