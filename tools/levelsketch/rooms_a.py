"""Levels 01 to 11, the first part of the game: from the first steps to the flooded hall."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()

# Push the box right against the ledge (5 tiles up) and climb over it to the exit.
ROOMS.add("Level 01", G, 21, [
    ("#", 56, 0, 59, 17), ("#", 44, 23, 59, 27),
    ("#", 2, 2, 9, 2), ("#", 2, 3, 5, 3), ("#", 26, 2, 37, 3), ("#", 29, 4, 34, 4), ("#", 50, 2, 55, 3),
    ("#", 2, 26, 3, 27),
    ("=", 16, 12, 25, 12), ("|", 17, 13, 17, 27), ("|", 24, 13, 24, 27), ("|", 47, 9, 47, 22),
    ("W", 8, 7, 8, 11), ("W", 31, 8, 31, 12), ("W", 52, 7, 52, 11),
    ("c", 12, 2, 12, 7), ("c", 38, 2, 38, 9), ("s", 5, 19, 5, 19), ("s", 53, 17, 53, 17)],
    [G.put("Box", 16, 27), G.put("Tutorial Trigger", 9, 27), G.put("TutorialHint", 10, 21, IsActive=False)] +
    G.torch(40, 27, 1.2) + G.torch(50, 22),
    G.spawn(4, 27), None, (18, 22), "Level 02")

# Enter on a high shelf, drop down; the box holds the button that opens the
# door under the wall hanging from the ceiling.
ROOMS.add("Level 02", G, 31, [
    ("#", 0, 0, 3, 17), ("#", 0, 23, 7, 27), ("#", 56, 0, 59, 22),
    ("#", 36, 2, 41, 23), ("#", 34, 2, 43, 4), ("#", 35, 5, 42, 5),
    ("#", 4, 2, 9, 3), ("#", 50, 2, 55, 2), ("#", 8, 26, 9, 27),
    ("=", 17, 14, 24, 14), ("c", 18, 2, 18, 13), ("c", 23, 2, 23, 13),
    ("|", 46, 2, 46, 27), ("|", 53, 3, 53, 27),
    ("W", 12, 8, 12, 12), ("W", 28, 8, 28, 12), ("W", 49, 9, 49, 14),
    ("s", 31, 20, 31, 20), ("s", 44, 19, 44, 19)],
    [G.put("Box", 24, 27), group("Gate", G.put("Button", 14, 27), G.put("Door", 38, 27))] +
    G.torch(6, 22) + G.torch(30, 27) + G.torch(50, 27),
    G.spawn(2, 22), (18, 22), (23, 27), "Level 03")

# The button is on an altar 5 tiles up: push the floor box against it to climb,
# then push the altar's box onto the button against the post.
ROOMS.add("Level 03", G, 41, [
    ("#", 0, 0, 3, 22), ("#", 56, 0, 59, 22),
    ("#", 24, 23, 37, 27), ("#", 36, 21, 37, 22),
    ("#", 46, 2, 51, 23), ("#", 44, 2, 53, 4), ("#", 45, 5, 52, 5),
    ("#", 4, 2, 11, 2), ("#", 4, 3, 6, 4), ("#", 24, 2, 37, 2),
    ("=", 5, 14, 13, 14), ("|", 10, 15, 10, 27), ("|", 41, 6, 41, 27), ("|", 55, 6, 55, 22),
    ("W", 29, 8, 29, 14), ("W", 32, 8, 32, 14), ("W", 17, 7, 17, 11),
    ("c", 27, 3, 27, 11), ("c", 34, 3, 34, 11), ("s", 21, 19, 21, 19), ("s", 43, 18, 43, 18)],
    [G.put("Box", 12, 27), G.put("Box", 27, 22),
     group("Gate", G.put("Button", 34, 22), G.put("Door", 48, 27))] +
    G.torch(19, 27) + G.torch(53, 27),
    G.spawn(3, 27), (23, 27), (23, 27), "Level 04")
