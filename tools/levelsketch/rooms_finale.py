"""The menu room, Level 21 and the ending."""
from blueprint import Grid, Rooms

ROOMS = Rooms()
G = Grid()

# A pillared hall under the menu; the character idles in the middle.
ROOMS.add("MainMenu", G, 11, [
    ("#", 2, 2, 7, 2), ("#", 2, 3, 3, 4), ("#", 52, 2, 57, 2), ("#", 56, 3, 57, 4),
    ("#", 22, 2, 37, 2), ("#", 26, 3, 33, 3),
    ("|", 9, 2, 9, 23), ("|", 50, 2, 50, 23), ("|", 20, 3, 20, 23), ("|", 39, 3, 39, 23),
    ("W", 14, 6, 14, 11), ("W", 45, 6, 45, 11), ("W", 28, 6, 28, 12), ("W", 31, 6, 31, 12),
    ("c", 25, 3, 25, 15), ("c", 34, 3, 34, 15), ("=", 24, 16, 35, 16),
    ("#", 2, 22, 4, 23), ("#", 55, 21, 57, 23), ("#", 56, 19, 57, 20),
    ("s", 5, 16, 5, 16), ("s", 54, 15, 54, 15)],
    G.torch(16, 23) + G.torch(43, 23),
    G.spawn(29, 23), None, None, None, floor_row=24)
