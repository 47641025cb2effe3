#pragma once
// Lettering with FreeType: renders UTF-8 strings into coverage masks.
#include <memory>
#include <string>

#include "Canvas.h"

enum class Face
{
    Sans,         // Open Sans Regular
    SansSemibold, // Open Sans Semibold
    SansBold,     // Open Sans Bold
    SansExtraBold,
    SansLight,
    SansCondBold,
    Script,       // Dancing Script Regular, the journal's handwriting
    ScriptBold,
    Count
};

enum class Align { Left, Center, Right };

// One per thread: FreeType faces are not shared between threads.
class TextRenderer
{
public:
    TextRenderer();
    ~TextRenderer();
    bool Ok() const;

    // Width in pixels of a single line at the given pixel size (tracking adds space between letters).
    float Measure(const std::string& text, Face face, float px, float tracking = 0.0f);
    // Largest size up to maxPx at which every line fits maxWidth.
    float Fit(const std::string& text, Face face, float maxPx, float maxWidth, float tracking = 0.0f);
    // Draws the text (lines split at '\n') into the mask; (x, y) is the anchor of the first line's
    // baseline; lines advance by lineGap × px.
    void Draw(Mask& into, const std::string& text, Face face, float px, float x, float y, Align align,
              float tracking = 0.0f, float lineGap = 1.25f);
    // Same, but y is the vertical centre of the whole block (cap-height based), which is what labels want.
    void DrawCentered(Mask& into, const std::string& text, Face face, float px, float x, float cy,
                      Align align = Align::Center, float tracking = 0.0f, float lineGap = 1.25f);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
