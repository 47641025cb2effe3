/*
 * Construction goes through SetText, which cuts the string before measuring it, so origin matches
 * the text that is kept; without a font it is zero.
 */
#include "render/Text.h"
#include "render/SpriteFont.h"

Text::Text(std::shared_ptr<SpriteFont> font_, std::string fontName_, const std::wstring& value, Vec2 position_,
           float scale_, Vec4 colour_)
    : font(std::move(font_)), fontName(std::move(fontName_)), position(position_), scale(scale_), colour(colour_) {
    type = CText;
    SetText(value);
}

void Text::SetText(const std::wstring& value) {
    text = value.substr(0, MaxLength);
    origin = font ? font->MeasureString(text) * 0.5f : Vec2{};
}
