// The level-select thumbnails are the rooms as the game draws them: the
// picture at the top of each card matches a frame of the room rendered here.
#include "support/MenuDriver.h"
#include "content/LevelLoader.h"
#include "ecs/World.h"
#include "platform/ImageFile.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {
constexpr int RoomW = 448, RoomH = 252; // as the thumbnail tool frames a room

// The mean difference (0-255) between the card's picture (224 x 126 at 16, 26)
// and the frame, halved in each direction.
float PictureDifference(const DecodedImage& card, const EngineDriver::Image& frame) {
    double sum = 0;
    int n = 0;
    for (int y = 4; y < 122; ++y)
        for (int x = 4; x < 220; ++x) {
            const uint8_t* c = &card.pixels[(size_t(26 + y) * card.width + 16 + x) * 4];
            for (int k = 0; k < 3; ++k) {
                int f = (frame.At(2 * x, 2 * y)[k] + frame.At(2 * x + 1, 2 * y)[k] + frame.At(2 * x, 2 * y + 1)[k] +
                         frame.At(2 * x + 1, 2 * y + 1)[k]) / 4;
                sum += std::abs(int(c[k]) - f);
                ++n;
            }
        }
    return float(sum / n);
}

TEST(ThumbnailTest, EachCardShowsItsRoomAsTheGameDrawsIt) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    EngineDriver driver({.headless = false, .width = RoomW, .height = RoomH});
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    Engine& engine = GetEngine();
    engine.systemMask &= ~(1u << BitUISystem); // the room alone, as the tool draws it
    World& world = *engine.world;
    std::vector<float> own, other;
    EngineDriver::Image frames[2];
    DecodedImage cards[2];
    for (int i = 0; i < 2; ++i) {
        std::string level = i == 0 ? "Level 01" : "Level 02";
        engine.levelLoader->startLevel = level;
        Scenes().RequestScene(SceneIndexGameplay);
        driver.Step(4);
        for (Sprite& s : world.Manager<SpriteManager>(0, CUISprite)->Sprites())
            s.active = false;
        for (Text& t : world.Manager<ComponentManager<Text>>(0, CText)->components)
            t.active = false;
        frames[i] = driver.Screenshot();
        ASSERT_EQ(frames[i].width, RoomW);
        std::string path = "Assets/Textures/UI/LevelSelect/ThumbLevel" + std::to_string(i + 1) + ".png";
        ASSERT_TRUE(DecodeImageFile(path, cards[i])) << path;
        ASSERT_EQ(cards[i].width, 256u);
        ASSERT_EQ(cards[i].height, 512u); // normal and highlighted
    }
    float match = PictureDifference(cards[0], frames[0]), swapped = PictureDifference(cards[0], frames[1]);
    EXPECT_LT(match, 6) << "the first card does not show the first room";
    EXPECT_LT(PictureDifference(cards[1], frames[1]), 6) << "the second card does not show the second room";
    EXPECT_GT(swapped, match + 4) << "the cards do not tell the rooms apart";
}

} // namespace
