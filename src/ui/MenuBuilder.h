#pragma once
// The concrete menus and the UI animations that are not callbacks.
//
//   BuildPanels            every panel of the panel list, in order, each left off
//   RefreshOptions         the options panel again from the settings (after a discard)
//   StartCreditsScroll     the credits rising through the page, fading at the band edges
//   StartControllerNotice  "Controller Detected" for three seconds
#include "core/Math.h"

class UISystem;

// In the main-menu scene the main menu, options, how-to-play and credits sit
// left of the centre, over the journal; elsewhere every panel is centred.
void BuildPanels(UISystem& ui, bool mainMenuScene);
void RefreshOptions(UISystem& ui);
// Items below `low` and above `high` fade out; `colour` tints the texts.
void StartCreditsScroll(UISystem& ui, float low, float high, Vec4 colour, float wait);
void StartControllerNotice(UISystem& ui);
