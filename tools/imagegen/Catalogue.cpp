// The image table: one row per picture. Sizes are chosen for how large the game shows each
// one; sheets must divide evenly into the rows and columns the texture list gives them.
#include <cstring>

#include "Painters.h"

namespace
{
// Holds the generator's pictures as plain data: file name, pixel width and height, painter
// function, a text argument and two integers. A painter can serve several rows, told apart by the
// last three values; PaintPage, for one, has rows with 0, 1 and 2. In texts with several entries,
// | separates them and an empty entry keeps its place: counted from 0, the uiHintCardsMove text
// has words at 1, 4, 6 and 8, so dropping a | would move the later ones. ImageTable hands out the
// whole list and FindImage one row by name, both pointing into this one constant vector.
const std::vector<ImageSpec> kImages = {
    // Logo sequence (first in the list: the first eight load before anything else).
    {"Kestrow_WHITE_1024px.png", 1024, 410, PaintStudioLogo, "", 0, 1},
    {"Pellrow logo.png", 768, 768, PaintTeamLogo, "", 0, 2},
    {"FMOD.png", 728, 192, PaintAudioCredit, "", 0, 3},
    {"uiControllerRec.png", 1280, 720, PaintControllerNotice, "", 0, 4},
    {"uiClickToStart.png", 1920, 1080, PaintTitleScreen, "", 0, 5},
    {"uiLoading.png", 512, 512, PaintLoading, "", 0, 6},
    {"Kestrow_BLACK_1024px.png", 1024, 410, PaintStudioLogo, "", 1, 1},
    {"Curser.png", 96, 120, PaintCursor, "", 0, 7},

    // Menu buttons: frame 0 normal, frame 1 highlighted.
    {"uiNewGame.png", 512, 144, PaintTextButton, "New Game", 0, 11},
    {"uiContinue.png", 512, 144, PaintTextButton, "Continue", 0, 12},
    {"uiLeveSelect.png", 512, 144, PaintTextButton, "Level Select", 0, 13},
    {"uiHowToPlay.png", 512, 144, PaintTextButton, "How to Play", 0, 14},
    {"uiOption.png", 512, 144, PaintTextButton, "Options", 0, 15},
    {"uiCredits.png", 512, 144, PaintTextButton, "Credits", 0, 16},
    {"uiQuitGame.png", 512, 144, PaintTextButton, "Quit Game", 0, 17},
    {"uiResumeGame.png", 512, 144, PaintTextButton, "Resume", 0, 18},
    {"uiTomenu.png", 512, 144, PaintTextButton, "Main Menu", 0, 19},
    {"uiPause.png", 160, 144, PaintIconButton, "pause", 0, 21},
    {"uiReset.png", 160, 144, PaintIconButton, "reset", 0, 22},
    {"uiArrowLeft.png", 64, 208, PaintIconButton, "left", 0, 23},
    {"uiArrowRight.png", 64, 208, PaintIconButton, "right", 0, 24},
    {"uiBack.png", 192, 384, PaintIconButton, "back", 1, 25},
    {"uiNext.png", 192, 384, PaintIconButton, "next", 1, 26},
    {"uiApply.png", 240, 248, PaintIconButton, "Apply", 0, 27},
    {"uiYes.png", 182, 260, PaintIconButton, "Yes", 0, 28},
    {"uiNo.png", 182, 280, PaintIconButton, "No", 0, 29},

    // Captions and labels on the journal pages.
    {"uiTitles.png", 480, 960, PaintCaptionSheet,
     "Controller|Fullscreen|Music|Paused|Hints|Level|Resolution|Options|Sound|Effects", 0, 31},
    {"ui_resolution.png", 288, 462, PaintCaptionSheet,
     "1024 \xC3\x97 576|1152 \xC3\x97 648|1280 \xC3\x97 720|1600 \xC3\x97 900|1920 \xC3\x97 1080|2560 \xC3\x97 1440|3840 \xC3\x97 2160", 1, 32},
    {"InGameTips.png", 512, 512, PaintInscription, "In-game hints", 1, 33},
    {"uiTitleArt.png", 990, 180, PaintInscription, "", 2, 34},
    {"QuitGameAbout.png", 512, 512, PaintInscription, "Leave the ruins\nand quit the game?", 0, 35},
    {"uiResetLevel.png", 512, 512, PaintInscription, "Start this room\nover again?", 0, 36},
    {"MainMenuAbout.png", 512, 512, PaintInscription, "Return to the\nmain menu?", 0, 37},
    {"UnsavedChanges.png", 512, 512, PaintInscription, "Discard the changes\nyou have not applied?", 0, 38},
    {"NewGameAbout.png", 512, 512, PaintInscription, "Start a new game?\nYour saved place is lost.", 0, 39},
    {"CreditSceneBackground.png", 1024, 1024, PaintCreditsBackground, "", 0, 40},

    // Controls: toggles, sliders, pages and dialogs.
    {"uiOnOff.png", 200, 400, PaintToggle, "", 0, 41},
    {"SliderBackground.png", 256, 100, PaintSliderTrack, "", 0, 42},
    {"SliderCirlce.png", 256, 128, PaintSliderKnob, "", 0, 43},
    {"SettingsBackground.png", 768, 800, PaintPage, "", 0, 44},
    {"LevelSelectBackground.png", 1000, 684, PaintPage, "", 1, 45},
    {"uiConfirm.png", 600, 600, PaintPage, "", 2, 46},
    {"uiGameUI.png", 400, 100, PaintPlate, "", 0, 47},
    {"uiHowToPlay_KeyMap.png", 864, 486, PaintKeyMap, "", 0, 48},
    {"uiTutorialButtons.png", 384, 384, PaintTutorialButtons, "", 0, 49},
    {"Gamepad_Left_RightTrigger.png", 460, 256, PaintTriggerHint, "", 0, 50},
    {"uiJournalCover.png", 768, 800, PaintJournalCover, "", 0, 51},
    {"DissolveNoise.png", 256, 256, PaintDissolveNoise, "", 0, 52},
    {"uiThumbFrame.png", 256, 512, PaintThumbFrame, "", 0, 53},
    {"ThumbLocked.png", 256, 512, PaintThumbnail, "", 1, 54},
    {"Emblem.png", 512, 512, PaintEmblem, "", 0, 7},

    // World: tilesets, backgrounds, props.
    {"TilesetRuins.png", 512, 512, PaintTileset, "", 0, 61},
    {"TilesetCave.png", 512, 512, PaintTileset, "", 1, 62},
    {"TilesetCistern.png", 512, 512, PaintTileset, "", 2, 67},
    {"TilesetSanctum.png", 512, 512, PaintTileset, "", 3, 68},
    {"BackgroundNight.png", 1280, 720, PaintBackground, "", 0, 63},
    {"BackgroundJungle.png", 1280, 720, PaintBackground, "", 1, 64},
    {"BackgroundCave.png", 1280, 720, PaintBackground, "", 2, 65},
    {"BackgroundDawn.png", 1280, 720, PaintBackground, "", 3, 66},
    {"Box.png", 128, 128, PaintBox, "", 0, 71},
    {"Door.png", 64, 256, PaintDoor, "", 0, 72},
    {"Button.png", 896, 64, PaintFloorButton, "", 0, 73},
    {"Pedestal.png", 192, 256, PaintPedestal, "", 0, 74},
    {"Gauntlet.png", 128, 128, PaintGauntlet, "", 0, 75},
    {"Torch.png", 512, 128, PaintTorchFlame, "", 0, 76},

    // Effects and lights.
    {"Projectile.png", 64, 64, PaintProjectile, "", 0, 81},
    {"AimBeam.png", 256, 32, PaintBeam, "", 0, 82},
    {"AimFlare.png", 128, 128, PaintBeam, "", 0, 83},
    {"ParticleSoft.png", 64, 64, PaintParticle, "", 0, 84},
    {"ParticleSpark.png", 64, 64, PaintParticle, "", 1, 85},
    {"ParticleDust.png", 64, 64, PaintParticle, "", 2, 86},
    {"ParticleLeaf.png", 64, 64, PaintParticle, "", 3, 87},
    {"ParticleEmber.png", 64, 64, PaintParticle, "", 4, 88},
    {"FogCloud.png", 512, 256, PaintFog, "", 0, 89},
    {"Water.png", 256, 256, PaintWater, "", 0, 90},
    {"LightRadial.png", 256, 256, PaintLight, "", 0, 91},
    {"LightTorch.png", 256, 256, PaintLight, "", 1, 92},
    {"LightCone.png", 256, 256, PaintLight, "", 2, 93},
    {"LightBeam.png", 256, 64, PaintLight, "", 3, 94},
    {"better_questionmark.png", 256, 256, PaintLight, "", 4, 95},
    {"LightShaft.png", 128, 512, PaintLightShaft, "", 0, 96},

    // In-game hints and lit props.
    {"uiHintCaptions.png", 1024, 512, PaintHintCaptions,
     "|Walk|Jump|Push and pull boxes|Stand on the button to open the door|Aim, release to fire a clone|Swap places with your clone|", 0, 101},
    {"QuestionMark.png", 128, 128, PaintQuestionMark, "", 0, 102},
    // Tutorial cards, 3 x 3 frames: keyboard frames 8 and 6, their pad forms 1 and 4.
    {"uiHintCardsMove.png", 1536, 384, PaintHintCards,
     "|LS:Walk|||A:Jump||SPACE / W:Jump||AD:Walk", 0, 121},
    {"uiHintCardsBox.png", 1536, 384, PaintHintCards,
     "|X:Grab a box, then walk\nto push or pull it|||X:Take the gauntlet||E:Take the gauntlet||"
     "E:Grab a box, then walk\nto push or pull it", 0, 122},
    {"uiHintCardsClone.png", 1536, 384, PaintHintCards,
     "|LT + RT:Hold LT to aim,\nRT fires a clone|||RT:Hold RT to see the line,\nlet go to swap places||"
     "RMB:Hold to see the line,\nlet go to swap places||LMB:Hold to aim,\nlet go to fire a clone", 0, 123},
    {"uiHintCardsRecall.png", 1536, 384, PaintHintCards,
     "|LT:Press LT to call\nyour clone back|||||||LMB:Click to call\nyour clone back", 0, 124},
    // The same on any device: frames 1 to 4 (frame 0 stays clear).
    {"uiHintCardsRoom.png", 512, 640, PaintHintCards,
     "|@button:A door stays open while\nits button is held down|@fog:Fog swallows every shot,\nbut you walk through it|"
     "@wall:A shimmering wall stops\nthe shot, not you|@water:You cannot swim: push\na box in as a step", 0, 125},
    {"Crystal.png", 192, 192, PaintCrystal, "", 0, 103},
    {"Runes.png", 512, 128, PaintRunes, "", 0, 104},
    {"WardVeil.png", 128, 512, PaintWardVeil, "", 0, 105},

    // Achievements: one medal a frame, by achievement, and the plate their toast is drawn on.
    {"uiAchievements.png", 768, 576, PaintAchievements,
     "GAUNTLET|RETURNED|WINNER|SPEED|RUNNER|PHOBIA|CLONES|TACTICIAN|WHO AM I|WHO AM I|DOER EVER", 0, 111},
    {"uiAchievementToast.png", 620, 148, PaintAchievementToast, "", 0, 112},
};
}

// Returns a reference to the vector itself, so callers copy nothing and see the rows in the order
// written above. That order carries meaning, since the logo rows have to come first, so new rows
// belong in their group and not at the top. The vector is built when the program starts up, before
// main; a global object in another source file must not call this from its constructor, because
// the order of such set-up between files is not fixed and the table could still be empty.
const std::vector<ImageSpec>& ImageTable() { return kImages; }

// Finds a row by its exact file name, including the extension and the case of the letters. The
// spelling in the table is the key, even where it looks odd: "uiLeveSelect.png" and "Curser.png"
// are found, while "uiLevelSelect.png" and "Cursor.png" give null. Correcting a name in the table
// therefore means changing it wherever it is asked for. The returned pointer refers to the row
// inside the constant table; it stays good until the program shuts down and must not be deleted by
// the caller.
const ImageSpec* FindImage(const std::string& name)
{
    // Walks the rows from the top and stops at the first match, so a second row with the same name
    // would never be reached through here. The loop variable has to stay a reference: with a copy,
    // &s would point at a local that is gone once the function returns. The cost grows with the
    // length of the table, which is fine for single lookups.
    for (const ImageSpec& s : kImages)
        if (name == s.name) return &s;
    // An unknown name is an ordinary result and not an error: nothing is logged or thrown, so the
    // caller has to test for null before it reads the size or the painter from the row.
    return nullptr;
}
