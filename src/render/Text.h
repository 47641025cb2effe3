#pragma once
// A string on screen: drawn through the sprite batch, authored for 1920 x 1080.
#include "core/Math.h"
#include "ecs/Component.h"
#include <memory>
#include <string>

class SpriteFont;

struct Text : Component {
    static constexpr size_t MaxLength = 63;

    Text() { type = CText; }
    // Cuts the string to 63 characters and centres it: origin = half its size.
    Text(std::shared_ptr<SpriteFont> font, std::string fontName, const std::wstring& text, Vec2 position,
         float scale, Vec4 colour);
    void SetText(const std::wstring& value); // cuts and re-centres

    std::shared_ptr<SpriteFont> font;
    std::string fontName; // informative only
    std::wstring text;    // at most 63 characters
    Vec2 position;        // reference pixels from the UI origin, y up
    Vec2 origin;          // half the measured size at scale 1
    float scale = 1;
    Vec4 colour{1, 1, 1, 1};
};
