#pragma once
// Images the render tests draw, written as uncompressed TGA next to a copy of
// fixtures/TextureList.json, so the catalogue is exercised from its real format.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// Sheet cells (4 x 2), row 0 first.
inline const Rgb SheetColours[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                    {255, 0, 255}, {0, 255, 255}, {255, 128, 0},   {128, 0, 255}};
inline const Rgb HalfLeft{0, 0, 255}, HalfRight{255, 255, 0};

// Written aside and renamed into place: test processes running side by side read
// and write the same fixtures, and a reader must never see half a file.
inline void WriteTga(const std::string& path, int w, int h, const std::vector<Rgb>& pixels) {
    std::string temp = path + "." + std::to_string(::getpid());
    std::ofstream out(temp, std::ios::binary);
    uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                          static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 24, 0x20}; // top-left origin
    out.write(reinterpret_cast<char*>(header), 18);
    for (const Rgb& p : pixels) {
        char bgr[3] = {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r)};
        out.write(bgr, 3);
    }
    out.close();
    std::filesystem::rename(temp, path);
}

// Writes the images into ./render_fixtures and returns the list's path.
inline std::string WriteRenderFixtures() {
    std::filesystem::create_directories("render_fixtures");
    const int cell = 8;
    std::vector<Rgb> sheet(4 * cell * 2 * cell);
    for (int y = 0; y < 2 * cell; ++y)
        for (int x = 0; x < 4 * cell; ++x)
            sheet[y * 4 * cell + x] = SheetColours[(y / cell) * 4 + x / cell];
    WriteTga("render_fixtures/sheet.tga", 4 * cell, 2 * cell, sheet);
    std::vector<Rgb> halves(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            halves[y * 16 + x] = x < 8 ? HalfLeft : HalfRight;
    WriteTga("render_fixtures/halves.tga", 16, 8, halves);
    WriteTga("render_fixtures/six.tga", 6, 1, std::vector<Rgb>(6, Rgb{10, 20, 30}));
    WriteTga("render_fixtures/wrongtype.tga", 1, 1, {Rgb{1, 2, 3}});
    std::string temp = "render_fixtures/TextureList.json." + std::to_string(::getpid());
    std::filesystem::copy_file(std::string(VARNHOLD_SOURCE_DIR) + "/tests/render/fixtures/TextureList.json", temp,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(temp, "render_fixtures/TextureList.json");
    return "render_fixtures/TextureList.json";
}
