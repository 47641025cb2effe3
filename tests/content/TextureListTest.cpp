// The built game folder holds every image the texture list names, each a decodable PNG whose
// frame grid divides it evenly, and the window icon is an ICO with a 256-pixel PNG inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace
{
// A file that cannot be opened yields an empty string, which callers report as missing or empty.
// Binary mode keeps line-ending translation from altering PNG and ICO bytes on Windows.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Backslashes count only when the path has no forward slash: "a/b/Box.png" and "a\Box.png" both
// give "Box.png", but "a/b\Box.png" gives "b\Box.png". The extension stays part of the name.
std::string CatalogueName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Decoded
{
    int w = 0, h = 0, channels = 0;
    bool ok = false;
};

Decoded DecodePng(const unsigned char* data, size_t size)
{
    Decoded d;
    // The last argument asks for four channels in the output, but channels still receives the
    // count stored in the file. That is what lets a caller tell a real RGBA image from an RGB one
    // that was expanded.
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &d.w, &d.h, &d.channels, 4);
    d.ok = pixels != nullptr;
    stbi_image_free(pixels);
    return d;
}

// Each test gets its own fixture and parses the list afresh. A failed ASSERT in SetUp keeps the
// test body from running, so the bodies can index "textures" without checking for it again.
class TextureListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string json = ReadAll("Assets/Json/TextureList.json");
        ASSERT_FALSE(json.empty()) << "the game folder has no Assets/Json/TextureList.json";
        // Parse copies the strings it keeps, so doc remains valid after the local json is gone.
        doc.Parse(json.c_str());
        ASSERT_FALSE(doc.HasParseError());
        // The order matters: operator[] on an absent member trips a RapidJSON assertion, so
        // HasMember has to come first.
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("textures") && doc["textures"].IsArray());
    }
    rapidjson::Document doc;
};
}

TEST_F(TextureListTest, EveryListedImageDecodesAndSplitsIntoItsFrames)
{
    const auto& list = doc["textures"].GetArray();
    // The logo scene loads the first eight at once and expects at least that many.
    ASSERT_GE(list.Size(), 8u);
    std::set<std::string> names;
    for (const auto& e : list)
    {
        ASSERT_TRUE(e.IsObject() && e.HasMember("path") && e["path"].IsString());
        ASSERT_TRUE(e.HasMember("row") && e["row"].IsInt() && e.HasMember("col") && e["col"].IsInt());
        std::string path = e["path"].GetString();
        int rows = e["row"].GetInt(), cols = e["col"].GetInt();
        SCOPED_TRACE(path);
        // Lookups go by file name without the folder, so equal names in two different folders
        // would collide.
        EXPECT_TRUE(names.insert(CatalogueName(path)).second) << "two entries share a catalogue name";
        std::string bytes = ReadAll(path);
        ASSERT_FALSE(bytes.empty()) << "missing or empty file";
        Decoded d = DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(d.ok) << stbi_failure_reason();
        EXPECT_EQ(d.channels, 4) << "images carry straight alpha";
        EXPECT_GE(d.w, 16);
        EXPECT_GE(d.h, 16);
        EXPECT_LE(d.w, 2048);
        EXPECT_LE(d.h, 2048);
        // Both counts must be at least 1 before the remainders below, since a zero would divide by
        // zero. A width of 1000 in 3 columns leaves 1 and fails; 1024 in 4 columns gives frames of
        // 256.
        ASSERT_GE(rows, 1);
        ASSERT_GE(cols, 1);
        EXPECT_EQ(d.w % cols, 0) << "frame columns do not divide the width";
        EXPECT_EQ(d.h % rows, 0) << "frame rows do not divide the height";
    }
}

TEST_F(TextureListTest, PairsNameListedLayersAndNewNames)
{
    std::set<std::string> names;
    for (const auto& e : doc["textures"].GetArray()) names.insert(CatalogueName(e["path"].GetString()));
    // These names are accepted for the second layer only. The first layer has to be an image from
    // the list.
    std::set<std::string> builtIns = {"white_pixel", "GreyOut", "blank", "TileSetRT"}; // a layer may be one
    ASSERT_TRUE(doc.HasMember("textureArray") && doc["textureArray"].IsArray());
    for (const auto& p : doc["textureArray"].GetArray())
    {
        ASSERT_TRUE(p.HasMember("name") && p["name"].IsString());
        SCOPED_TRACE(p["name"].GetString());
        ASSERT_TRUE(p.HasMember("tex0") && p["tex0"].IsString() && p.HasMember("tex1") && p["tex1"].IsString());
        EXPECT_TRUE(names.count(p["tex0"].GetString()));
        EXPECT_TRUE(names.count(p["tex1"].GetString()) || builtIns.count(p["tex1"].GetString()));
        EXPECT_FALSE(names.count(p["name"].GetString())) << "a pair would replace an image of the same name";
    }
}

TEST_F(TextureListTest, HoldsEveryNameTheGameAsksFor)
{
    // Pictures the scenes, menus, tutorials and lights look up by name.
    static const char* required[] = {
        "Kestrow_WHITE_1024px.png", "Pellrow logo.png", "FMOD.png", "uiClickToStart.png", "uiLoading.png",
        "uiControllerRec.png", "Kestrow_BLACK_1024px.png", "Curser.png", "uiTitles.png", "uiOnOff.png", "uiBack.png",
        "uiTomenu.png", "uiHowToPlay.png", "uiYes.png", "uiNo.png", "uiTitleArt.png", "uiResetLevel.png",
        "uiQuitGame.png", "uiOption.png", "uiGameUI.png", "uiCredits.png", "better_questionmark.png",
        "UnsavedChanges.png", "SliderCirlce.png", "SliderBackground.png", "QuitGameAbout.png", "ui_resolution.png",
        "uiTutorialButtons.png", "uiResumeGame.png", "uiReset.png", "uiPause.png", "uiNext.png", "uiNewGame.png",
        "uiLeveSelect.png", "uiHowToPlay_KeyMap.png", "uiContinue.png", "uiConfirm.png", "uiArrowRight.png",
        "uiArrowLeft.png", "uiApply.png", "SettingsBackground.png", "MainMenuAbout.png", "LevelSelectBackground.png",
        "InGameTips.png", "Gamepad_Left_RightTrigger.png", "JournalCover", "Locked"};
    // Images and pairs go into one set because the game asks for both by name. Names without an
    // extension, such as "JournalCover", can be met by a pair.
    std::set<std::string> names;
    for (const auto& e : doc["textures"].GetArray()) names.insert(CatalogueName(e["path"].GetString()));
    for (const auto& p : doc["textureArray"].GetArray()) names.insert(p["name"].GetString());
    for (const char* n : required) EXPECT_TRUE(names.count(n)) << n;
    // Level numbers are not padded: the names run from "ThumbNailLevel1" to "ThumbNailLevel21".
    for (int level = 1; level <= 21; ++level)
        EXPECT_TRUE(names.count("ThumbNailLevel" + std::to_string(level))) << level;
}

// The tutorial system swaps keyboard frames 7, 8, 6 for the pad's 0, 1, 4 when the sheet has them.
int DeviceFrame(int frame, bool gamepad, int frames)
{
    // Column 0 is the keyboard frame, column 1 the pad frame. The lookup matches the column of the
    // other device and returns this device's, provided the sheet is long enough. With 12 frames, 8
    // becomes 1 on a pad and 1 becomes 8 on the keyboard; with 4 frames, 1 stays 1.
    static const int pairs[][2] = {{7, 0}, {8, 1}, {6, 4}};
    for (const auto& pair : pairs)
        if (frame == pair[gamepad ? 0 : 1]) return pair[gamepad ? 1 : 0] < frames ? pair[gamepad ? 1 : 0] : frame;
    return frame;
}

// For each hint card, finds the frame shown in either input mode and checks in the sheet's pixels
// that something is painted there. A valid index alone would not reveal an empty cell.
TEST_F(TextureListTest, EveryHintCardIsPaintedInBothInputModes)
{
    std::string json = ReadAll("Assets/Json/objectList.json");
    rapidjson::Document prefabs;
    prefabs.Parse(json.c_str());
    ASSERT_TRUE(prefabs.IsObject());
    static const char* cards[] = {"HintWalk", "HintJump", "HintGrab", "HintButton", "HintTake", "HintAim",
                                  "HintSwap", "HintRecall", "HintFog", "HintWall", "HintWater"};
    for (const char* name : cards)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(prefabs.HasMember(name));
        const auto& card = prefabs[name];
        EXPECT_TRUE(card.HasMember("Tutorial")) << "walking into another region must hide it";
        const auto& scale = card["Transform"]["Scale"];
        EXPECT_EQ(scale[0].GetFloat(), 384.0f);
        EXPECT_EQ(scale[1].GetFloat(), 96.0f);
        std::string texture = card["Sprite"]["Texture"].GetString();
        int index = card["Sprite"]["Index"].GetInt();
        // Points into doc, which outlives the loop, and stays null when no listed image has the
        // card's texture name.
        const rapidjson::Value* entry = nullptr;
        for (const auto& e : doc["textures"].GetArray())
            if (CatalogueName(e["path"].GetString()) == texture) entry = &e;
        ASSERT_TRUE(entry) << texture;
        int rows = (*entry)["row"].GetInt(), cols = (*entry)["col"].GetInt();
        std::string bytes = ReadAll((*entry)["path"].GetString());
        int w = 0, h = 0, channels = 0;
        // Decoded here and not through DecodePng, which frees the pixels, because the alpha values
        // are read below for both modes.
        unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                                  &w, &h, &channels, 4);
        ASSERT_TRUE(px);
        int cw = w / cols, ch = h / rows;
        for (bool gamepad : {false, true})
        {
            // The inner call first brings the index to its keyboard form, the outer one then maps
            // it to the device under test. With 12 frames, index 1 becomes 8 and shows as 8 on the
            // keyboard and 1 on a pad.
            int frame = DeviceFrame(DeviceFrame(index, false, rows * cols), gamepad, rows * cols);
            SCOPED_TRACE(gamepad ? "gamepad" : "keyboard");
            // On a pad, frame 0 turns into the two-trigger picture while aiming.
            EXPECT_NE(frame, 0);
            ASSERT_LT(frame, rows * cols);
            // Frames run row by row from the top left: in a sheet of 4 columns, frame 5 is column
            // 1 of row 1 and starts at (cw, ch).
            int x0 = (frame % cols) * cw, y0 = (frame / cols) * ch, solid = 0;
            // Each pixel is four bytes with alpha last, hence the + 3. Alpha above 200 counts as
            // solid, which leaves out soft edges and shadows.
            for (int y = y0; y < y0 + ch; ++y)
                for (int x = x0; x < x0 + cw; ++x) solid += px[(size_t(y) * w + x) * 4 + 3] > 200;
            // More than half of the cell must be solid. A 384 x 96 cell has 36864 pixels, so it
            // needs over 18432.
            EXPECT_GT(solid, cw * ch / 2) << "frame " << frame << " is not a card";
        }
        stbi_image_free(px);
    }
}

TEST(IconTest, IsAnIcoHoldingA256PixelPng)
{
    std::string ico = ReadAll("icon.ico");
    // Six bytes of header plus one 16-byte directory entry. This keeps the fixed offsets read
    // below, up to byte 21, inside the file.
    ASSERT_GE(ico.size(), 6u + 16u);
    // ICO fields are little-endian: bytes 00 01 read as 256. The uint8_t cast prevents sign
    // extension where char is signed, which would fill the upper bits for bytes of 0x80 and above.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(ico[at])) | unsigned(uint8_t(ico[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "type 1 is an icon";
    ASSERT_GE(u16(4), 1u);
    EXPECT_EQ(uint8_t(ico[6]), 0) << "a width byte of 0 means 256";
    EXPECT_EQ(uint8_t(ico[7]), 0);
    // Both fields belong to the first directory entry, which starts at byte 6; further entries are
    // not examined. The offset counts from the start of the file.
    size_t size = u32(6 + 8), offset = u32(6 + 12);
    ASSERT_LE(offset + size, ico.size());
    // An icon entry may hold a bitmap or a PNG, and this signature tells them apart.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::memcmp(ico.data() + offset, signature, 8), 0);
    Decoded d = DecodePng(reinterpret_cast<const unsigned char*>(ico.data() + offset), size);
    ASSERT_TRUE(d.ok);
    // The directory's size bytes are only a claim, so the decoded picture has to confirm it.
    EXPECT_EQ(d.w, 256);
    EXPECT_EQ(d.h, 256);
}
