"""The menu room, Level 21 (the finale) and the ending."""
from blueprint import Grid, Rooms, group

ROOMS = Rooms()
G = Grid()

# The title scene. The journal covers the left half of the view, so the room is
# composed for the right half: the character idles on a balcony of the ruin
# under a tall broken window open to the night; moonlight falls through it, and
# torches and crystals answer it in warm and cold.
ROOMS.add("MainMenu", G, 11, [
    # The balcony the character stands on, broken off to the left, and rubble below.
    ("#", 36, 24, 57, 27), ("#", 40, 22, 41, 23), ("#", 52, 20, 57, 23), ("#", 55, 16, 57, 19),
    ("#", 30, 26, 35, 27), ("#", 2, 24, 8, 27),
    # The tall arched window framed by pillars.
    (" ", 42, 4, 51, 17), ("#", 42, 2, 51, 3), ("#", 42, 4, 43, 5), ("#", 50, 4, 51, 5), ("#", 42, 6, 42, 7),
    ("#", 51, 6, 51, 7), ("=", 42, 18, 51, 18), ("|", 41, 4, 41, 21), ("|", 52, 4, 52, 19),
    # A second, smaller window and the broken vault.
    (" ", 33, 8, 36, 14), ("#", 33, 6, 36, 7), ("#", 2, 2, 24, 3), ("#", 2, 4, 12, 5), ("#", 26, 2, 40, 2),
    ("#", 53, 2, 57, 4),
    ("c", 46, 19, 46, 19), ("W", 24, 9, 24, 14), ("W", 16, 9, 16, 14), ("|", 29, 4, 29, 25),
    ("s", 38, 16, 38, 16), ("s", 55, 12, 55, 12)],
    [G.at("SkyNight", 0, 0)] + G.torch(38, 23) + G.torch(54, 19, 1.2) +
    [G.put("LightShaft", 43, 23), G.put("LightShaft", 47, 23),
     G.put("Crystal", 36, 23, EmissionLevel=1.6), G.put("Crystal", 56, 15, EmissionLevel=1.4),
     G.put("RuneElk", 33, 18, EmissionLevel=1.4), G.put("RuneOath", 55, 10, EmissionLevel=1.4),
     G.put("Fireflies", 40, 21), G.put("Fireflies", 46, 15)],
    G.spawn(46, 23), None, None, None)

# The finale, a sanctum at dawn twice as wide as the view; the camera follows.
# Every trick of the gauntlet once more, then it goes back:
#   the gate: its button lies on a shelf eight tiles up against a hanging pier;
#     a shot at the pier drops the clone onto it and the gate opens;
#   the terrace: five tiles up, out of a jump; recall the clone from the gate,
#     drop it on the terrace from the pier up there and swap up to it;
#   the altar: the gauntlet goes back at the pedestal. The clone is still out
#     below unless it is recalled first: the player's choice. With a clone out
#     the corruption grows and the crypt under the altar opens.
# Then down from the terrace and out to the right, into the light.
# The room is composed with the aberration pass, which takes the scene and the
# room's light colour only: its brightness is in its colour, its sky and its pale stone.
WIDE = Grid(120)


def above_pedestal(col, bottom, height):
    """A point `height` units over the centre of a pedestal standing at (col, bottom)."""
    x, y = WIDE.world(col, bottom, 3, 4)
    return x, y + height


PEDESTAL = (91, 22)
ROOMS.add("Level 21", WIDE, 211, [
    # The gate hall: a window open to the dawn between pillars, the pier with the
    # button's shelf, the gate in its wall.
    ("#", 2, 2, 19, 3), (" ", 5, 6, 10, 14), ("#", 5, 4, 10, 5), ("=", 5, 15, 10, 15),
    ("|", 4, 4, 4, 27), ("|", 11, 4, 11, 27), ("W", 15, 8, 15, 13), ("W", 25, 8, 25, 13),
    ("#", 20, 2, 21, 20), ("=", 15, 20, 19, 20), ("#", 29, 2, 32, 23), ("s", 27, 17, 27, 17),
    # The lower hall under a broken vault, and the terrace five tiles up with
    # its own pier to drop the clone from.
    ("#", 33, 2, 60, 3), (" ", 38, 6, 47, 15), ("#", 38, 4, 47, 5), ("=", 38, 16, 47, 16),
    ("|", 37, 4, 37, 27), ("|", 48, 4, 48, 27), ("c", 52, 4, 52, 12),
    ("#", 56, 23, 104, 27), ("#", 61, 2, 62, 16),
    # The sanctum on the terrace: the altar under an open roof, the crypt below.
    ("#", 61, 2, 95, 3), ("W", 67, 8, 67, 14), ("W", 76, 8, 76, 14), ("|", 71, 4, 71, 22),
    ("|", 82, 4, 82, 22), ("c", 79, 4, 79, 10),
    (" ", 87, 6, 96, 14), ("#", 87, 4, 96, 5), ("|", 86, 4, 86, 22), ("|", 97, 4, 97, 22),
    (".", 97, 24, 104, 27),
    # The last hall down to the way out.
    ("#", 96, 2, 117, 3), ("|", 108, 4, 108, 27), ("W", 112, 8, 112, 14), ("W", 115, 8, 115, 14),
    ("s", 105, 17, 105, 17), ("s", 110, 18, 110, 18)],
    [WIDE.at("SkyDawn", -960, 0), WIDE.at("SkyDawn", 960, 0),
     group("Gate", WIDE.put("Button", 18, 19), WIDE.put("Door", 30, 27)),
     # The pedestal's gauntlet is the one the player carries: placed taken.
     # The group's first door is the crypt's, opened by a return with the clone
     # out; it slides aside into the crypt, as a door rising would block the terrace.
     group("Altar", WIDE.put("CryptDoor", 104, 27), WIDE.put("Pedestal", *PEDESTAL),
           WIDE.at("Gauntlet", *above_pedestal(*PEDESTAL, 100), IsActive=False),
           WIDE.at("TutorialPressE", *above_pedestal(*PEDESTAL, 208), IsActive=False)),
     WIDE.put("QuestionMark", 100, 26, EmissionLevel=1.5),
     WIDE.put("Crystal", 13, 27), WIDE.put("Crystal", 53, 27), WIDE.put("Crystal", 84, 22),
     WIDE.put("Crystal", 114, 27),
     WIDE.put("RuneOath", 23, 15), WIDE.put("RuneDay", 57, 12), WIDE.put("RuneHome", 92, 17),
     WIDE.put("RuneElk", 113, 18)] +
    WIDE.torch(26, 27) + WIDE.torch(50, 27) + WIDE.torch(74, 22) + WIDE.torch(110, 27),
    WIDE.spawn(3, 27), (24, 27), (24, 27), "Ending", gauntlet=True, tileset="Sanctum",
    Song="FinaleTrack", TransitDuration=2.0, Lighting=[0.92, 0.84, 0.88, 1.0])

# Out of the ruin into the light: a few steps from the door the last hall opens
# to the dawn; in the light falling through its broken roof the ending begins,
# the player walks off and the view sinks to the sky the credits roll over.
# The open floor beyond is long enough for the corrupted ending's longer walk.
ROOMS.add("Ending", G, 221, [
    ("#", 2, 2, 12, 3), ("#", 2, 4, 5, 6), ("W", 4, 10, 4, 15), ("|", 7, 7, 7, 27),
    (" ", 8, 7, 13, 15), ("#", 6, 4, 14, 6), ("=", 8, 16, 13, 16), ("|", 14, 7, 14, 27),
    ("c", 10, 17, 10, 20),
    # Then open sky: the ruin's last wall stands broken beyond the brink.
    (" ", 15, 2, 57, 27), ("#", 13, 2, 16, 4), ("#", 15, 5, 15, 8), ("#", 57, 20, 57, 27)],
    [G.at("SkyDawn", 0, 0), G.put("Ending", 11, 27),
     G.put("QuestionMark", 30, 27, IsActive=False), G.put("QuestionMarkSmall", 30, 27, IsActive=False),
     G.at("CreditSceneBackground", 0, -1100),
     G.put("DawnGlow", 30, 18), G.put("DawnGlow", 46, 10), G.put("LightShaft", 8, 27),
     G.put("LightShaft", 12, 27), G.put("Fireflies", 26, 24), G.put("Fireflies", 44, 22),
     G.put("Crystal", 5, 27, EmissionLevel=1.3), G.put("RuneDay", 10, 22, EmissionLevel=1.2)] +
    G.torch(3, 27),
    G.spawn(3, 27), (24, 27), None, None, Song="EndingTrack", Lighting=[0.42, 0.38, 0.48, 1.0])
