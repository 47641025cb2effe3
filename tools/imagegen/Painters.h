#pragma once
// Every image the game loads is one row of the image table: a painter and its parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Text.h"

struct ImageSpec;

// What a painter is given: its canvas is already sized; rows and cols come from the texture list.
struct PaintContext
{
    TextRenderer& text;
    const ImageSpec& spec;
    int rows, cols;
};

using Painter = void (*)(Canvas&, PaintContext&);

struct ImageSpec
{
    const char* name; // catalogue name: the file name in the texture list
    int width, height;
    Painter paint;
    const char* text = ""; // label, or labels separated by '|' for sheets
    int variant = 0;       // painter-specific style switch
    uint32_t seed = 1;
};

const std::vector<ImageSpec>& ImageTable();
const ImageSpec* FindImage(const std::string& name);

// Splits a sheet into rows × cols cells and paints each with paintCell(cell canvas, frame index).
template <class F> void PaintFrames(Canvas& sheet, const PaintContext& ctx, F paintCell)
{
    int cw = sheet.Width() / ctx.cols, ch = sheet.Height() / ctx.rows;
    for (int i = 0; i < ctx.rows * ctx.cols; ++i)
    {
        Canvas cell(cw, ch);
        paintCell(cell, i);
        sheet.Blit(cell, (i % ctx.cols) * cw, (i / ctx.cols) * ch);
    }
}
std::vector<std::string> SplitLabels(const char* text);

// Painters, grouped by where they are seen.
void PaintStudioLogo(Canvas&, PaintContext&);
void PaintTeamLogo(Canvas&, PaintContext&);
void PaintAudioCredit(Canvas&, PaintContext&);
void PaintControllerNotice(Canvas&, PaintContext&);
void PaintTitleScreen(Canvas&, PaintContext&);
void PaintLoading(Canvas&, PaintContext&);
void PaintCursor(Canvas&, PaintContext&);
void PaintEmblem(Canvas&, PaintContext&);

void PaintTextButton(Canvas&, PaintContext&);
void PaintIconButton(Canvas&, PaintContext&);
void PaintCaptionSheet(Canvas&, PaintContext&);
void PaintToggle(Canvas&, PaintContext&);
void PaintSliderTrack(Canvas&, PaintContext&);
void PaintSliderKnob(Canvas&, PaintContext&);
void PaintPage(Canvas&, PaintContext&);
void PaintPlate(Canvas&, PaintContext&);
void PaintInscription(Canvas&, PaintContext&);
void PaintKeyMap(Canvas&, PaintContext&);
void PaintTutorialButtons(Canvas&, PaintContext&);
void PaintTriggerHint(Canvas&, PaintContext&);
// Draws the input prompt `which` ("E", "AD", "SPACE", "LMB", "LT", "LS", "A", ...) centred in a cell of size s.
void Prompt(Canvas& c, TextRenderer& text, const std::string& which, float cx, float cy, float s);
void PaintJournalCover(Canvas&, PaintContext&);
void PaintDissolveNoise(Canvas&, PaintContext&);
void PaintThumbnail(Canvas&, PaintContext&);
void PaintThumbFrame(Canvas&, PaintContext&);
void PaintCreditsBackground(Canvas&, PaintContext&);

void PaintTileset(Canvas&, PaintContext&);
void PaintBackground(Canvas&, PaintContext&);
void PaintBox(Canvas&, PaintContext&);
void PaintDoor(Canvas&, PaintContext&);
void PaintFloorButton(Canvas&, PaintContext&);
void PaintPedestal(Canvas&, PaintContext&);
void PaintGauntlet(Canvas&, PaintContext&);
void PaintTorchFlame(Canvas&, PaintContext&);
void PaintProjectile(Canvas&, PaintContext&);
void PaintBeam(Canvas&, PaintContext&);
void PaintParticle(Canvas&, PaintContext&);
void PaintFog(Canvas&, PaintContext&);
void PaintLight(Canvas&, PaintContext&);
void PaintWater(Canvas&, PaintContext&);

// In-game hints and lit props (PaintersHints.cpp, PaintersGlow.cpp).
void PaintHintCaptions(Canvas&, PaintContext&);
// The tutorial cards: a key, pad button or pictogram beside its caption (PaintersHintCards.cpp).
void PaintHintCards(Canvas&, PaintContext&);
void PaintQuestionMark(Canvas&, PaintContext&);
void PaintCrystal(Canvas&, PaintContext&);
void PaintRunes(Canvas&, PaintContext&);

// The finale's rooms (PaintersFinale.cpp).
void PaintLightShaft(Canvas&, PaintContext&);

// The ward over a wall only shots see (PaintersWards.cpp).
void PaintWardVeil(Canvas&, PaintContext&);

// Achievement medals and the toast's plate (PaintersAchievements.cpp).
void PaintAchievements(Canvas&, PaintContext&);
void PaintAchievementToast(Canvas&, PaintContext&);
