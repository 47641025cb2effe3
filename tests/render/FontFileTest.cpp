// Baked font files that are damaged: each case is one the loader's fuzzer found.
#include "render/SpriteFont.h"
#include "support/EngineDriver.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A font file: header, glyphs of eight 32-bit fields, then `atlasBytes` of coverage.
std::string FontFile(uint32_t width, uint32_t height, const std::vector<std::array<uint32_t, 8>>& glyphs,
                     size_t atlasBytes) {
    std::string s("VHFONT1\0", 8);
    auto put = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t v : {5u, uint32_t('?'), static_cast<uint32_t>(glyphs.size()), width, height})
        put(v);
    for (const auto& g : glyphs)
        for (uint32_t v : g)
            put(v);
    return s + std::string(atlasBytes, '\x7f');
}

struct BrokenFont {
    const char* name;
    std::string file;
    const char* says;
};

TEST(FontFileTest, DamagedFontsAreRefusedWithALine) {
    std::string folder = MakeTempFolder("fonts");
    const BrokenFont cases[] = {
        // A glyph whose right edge does not fit in 32 bits.
        {"edge", FontFile(8, 4, {{'A', 0x7FFFFFF0u, 0, 0x7FFFFFF0u, 4, 0, 0, 4}}, 32), "outside the atlas"},
        // An atlas of 8192 x 8192 promised by a file of a few bytes: nothing is allocated for it.
        {"promise", FontFile(8192, 8192, {}, 16), "truncated"},
        {"glyphs", FontFile(8, 4, {{'A', 0, 0, 3, 4, 0, 0, 4}}, 31), "truncated"},
    };
    for (const BrokenFont& c : cases) {
        std::string path = folder + c.name + ".spritefont";
        std::ofstream(path, std::ios::binary) << c.file;
        SpriteFont font;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(font.Load(nullptr, path)) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
    }
    SpriteFont good;
    std::ofstream(folder + "good.spritefont", std::ios::binary) << FontFile(8, 4, {{'A', 0, 0, 3, 4, 0, 0, 4}}, 32);
    EXPECT_TRUE(good.Load(nullptr, folder + "good.spritefont"));
    std::filesystem::remove_all(folder);
}

} // namespace
