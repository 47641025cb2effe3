"""Levels 01 to 04, the first part of the game: walking, jumping and the box,
before the gauntlet.

Measured by playing (world units; a tile is 32): a box moves only while grabbed
(E) by someone beside it on its own level: from below it cannot be pulled off a
ledge, and pulled to an edge it stays there when the one pulling falls. Boxes
only ever go down. The player cannot jump over a box under a ceiling 5 tiles
above the floor, nor climb onto one from there. A body is in one trigger
region at a time, so a hint's region never lies where a box or the player
presses a button: the button would not see it.
"""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()

# Walk in, jump the step, push the box against the ledge and climb it. The step
# guards the box's floor, so the box cannot be pulled down off it.
ROOMS.add("Level 01", G, 101, [
    ("#", 16, 25, 19, 27), ("#", 20, 26, 57, 27), ("#", 46, 21, 57, 25),
    ("#", 2, 2, 12, 3), ("#", 2, 4, 6, 5), ("#", 24, 2, 35, 2), ("#", 27, 3, 32, 4), ("#", 48, 2, 57, 3),
    ("#", 53, 4, 57, 8), ("#", 2, 22, 3, 22),
    ("|", 10, 6, 10, 26), ("|", 22, 5, 22, 25), ("|", 40, 6, 40, 25),
    ("W", 15, 8, 15, 13), ("W", 29, 7, 29, 13), ("W", 34, 8, 34, 13), ("W", 50, 11, 50, 15),
    ("c", 19, 2, 19, 9), ("c", 44, 4, 44, 12), ("s", 6, 18, 6, 18), ("s", 37, 18, 37, 18)],
    [G.put("Box", 30, 25)] +
    G.hint("WalkHint", 4, 27, "HintWalk", 2, 21) + G.hint("JumpHint", 11, 27, "HintJump", 9, 21) +
    G.hint("GrabHint", 25, 25, "HintGrab", 23, 19) +
    G.torch(7, 27) + G.torch(26, 25) + G.torch(43, 25) + G.torch(52, 20) +
    [G.put("Crystal", 47, 20, dx=4, EmissionLevel=1.4), G.put("RuneOath", 28, 12, EmissionLevel=1.3)],
    G.spawn(3, 27), (23, 27), (16, 20), "Level 02", Lighting=[0.24, 0.19, 0.15, 1.0])

# Enter on a high shelf and drop down; the box held on the button opens the
# door under the wall hanging from the ceiling, and the player alone cannot
# hold it: the door shuts long before he gets there.
ROOMS.add("Level 02", G, 31, [
    ("#", 0, 0, 3, 15), ("#", 0, 21, 7, 27), ("#", 56, 0, 59, 23),
    ("#", 36, 2, 41, 23), ("#", 34, 2, 43, 4), ("#", 35, 5, 42, 5),
    ("#", 4, 2, 9, 3), ("#", 50, 2, 55, 2), ("#", 8, 26, 9, 27),
    ("=", 17, 14, 24, 14), ("c", 18, 2, 18, 13), ("c", 23, 2, 23, 13),
    ("|", 46, 2, 46, 27), ("|", 53, 3, 53, 27),
    ("W", 12, 8, 12, 12), ("W", 28, 8, 28, 12), ("W", 49, 9, 49, 14),
    ("s", 31, 20, 31, 20), ("s", 44, 19, 44, 19)],
    [G.put("Box", 24, 27), group("Gate", G.put("Button", 14, 27), G.put("Door", 38, 27))] +
    G.hint("ButtonHint", 8, 27, "HintButton", 9, 20) +
    G.torch(5, 20) + G.torch(30, 27) + G.torch(50, 27) +
    [G.put("Crystal", 20, 13, EmissionLevel=1.5), G.put("RuneElk", 38, 10, EmissionLevel=1.4),
     G.put("RuneDay", 8, 10, EmissionLevel=1.2)],
    G.spawn(2, 20), (16, 20), (24, 27), "Level 03", Lighting=[0.13, 0.19, 0.27, 1.0])

# A cavern: the box stands on a high shelf against the rock that holds the
# shelf up. Climb the step and the slab to the shelf, pull the box away from
# the rock, jump over it and push it off the edge; then, from under the slab,
# push it under the shelf to the exit ledge and climb it.
ROOMS.add("Level 03", G, 47, [
    ("#", 2, 2, 9, 3), ("#", 2, 4, 5, 6), ("#", 22, 2, 45, 2), ("#", 25, 3, 40, 3),
    ("#", 19, 22, 35, 22), ("#", 33, 2, 35, 21), ("#", 50, 2, 57, 4), ("#", 53, 5, 57, 9),
    ("#", 46, 23, 57, 27),
    ("#", 7, 25, 9, 27), ("=", 12, 22, 14, 22),
    ("c", 12, 2, 12, 10), ("c", 42, 3, 42, 12), ("s", 7, 17, 7, 17), ("s", 49, 15, 49, 15)],
    [G.put("Box", 30, 21)] + G.hint("PullHint", 24, 21, "HintGrab", 21, 15) +
    G.torch(20, 27) + G.torch(40, 27) + G.torch(52, 22) +
    [G.put("Crystal", 26, 21, EmissionLevel=1.6), G.put("Crystal", 7, 24, EmissionLevel=1.4),
     G.put("Crystal", 48, 22, EmissionLevel=1.3), G.put("RuneHome", 45, 16, EmissionLevel=1.3)],
    G.spawn(3, 27), (24, 27), (19, 22), "Level 04", tileset="Cave", Lighting=[0.12, 0.21, 0.17, 1.0])

# The order matters. The button lies in a pit by the way in, and only a push
# from the right drops the box into it; but the box plugs a low passage, and
# the only way round to its right side is over the passage's roof, with the
# box as the step up. Down the shaft by the door, back along the passage, and
# the box goes into the pit.
ROOMS.add("Level 04", G, 59, [
    ("#", 2, 23, 5, 27), (".", 8, 28, 11, 30),
    ("#", 14, 2, 21, 22), ("#", 28, 22, 36, 22), ("#", 40, 2, 40, 23), ("#", 41, 2, 57, 3),
    ("#", 2, 2, 9, 3), ("#", 22, 2, 39, 2), ("#", 24, 3, 27, 3), ("#", 50, 4, 57, 6),
    ("|", 30, 4, 30, 21), ("|", 34, 4, 34, 21), ("|", 45, 4, 45, 27),
    ("W", 7, 8, 7, 13), ("W", 49, 9, 49, 15), ("W", 53, 11, 53, 16),
    ("c", 25, 4, 25, 12), ("c", 38, 3, 38, 11), ("s", 10, 17, 10, 17), ("s", 43, 18, 43, 18)],
    [G.put("Box", 25, 27), group("Gate", G.put("Button", 9, 30), G.put("Door", 40, 27))] +
    G.torch(3, 22) + G.torch(23, 27) + G.torch(47, 27) +
    [G.put("Crystal", 4, 22, EmissionLevel=1.3), G.put("RuneOath", 36, 13, EmissionLevel=1.4),
     G.put("RuneDay", 51, 20, EmissionLevel=1.3)],
    G.spawn(2, 22), (19, 22), (24, 27), "Level 05", Lighting=[0.22, 0.15, 0.26, 1.0])
