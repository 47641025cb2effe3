/*
 * Checks atlas parsing from fixture files and inline text, then checks that region and mesh
 * attachments map a packed region to the same UVs. The first test is driven by a table of expected
 * regions; the others parse small texts or load a fixture and look regions up by name. A good load
 * yields an atlas whose UVs are already computed, while a refused one yields null and fills the
 * caller's error string, so the atlas is asserted before its regions are read.
 */
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"

using namespace skel;

namespace {

struct RegionCase {
    const char* atlas;
    const char* region;
    int x, y, w, h, degrees, offsetX, offsetY, origW, origH;
    // Sizes are those of the upright image, but UVs cover the packed area, where a quarter turn
    // swaps width and height. "body" is 32 by 64 at x 64 and turned 90 degrees, so on a 256 by 128
    // page u2 is (64 + 64) / 256 = 0.5 and v2 is 32 / 128 = 0.25.
    float u, v, u2, v2;
};

// The same three regions in both dialects must come out identical.
const RegionCase kRegions[] = {
    {"everything38.atlas", "quad", 0, 0, 64, 32, 0, 0, 0, 64, 32, 0, 0, 0.25f, 0.25f},
    {"everything4.atlas", "quad", 0, 0, 64, 32, 0, 0, 0, 64, 32, 0, 0, 0.25f, 0.25f},
    {"everything38.atlas", "body", 64, 0, 32, 64, 90, 0, 0, 32, 64, 0.25f, 0, 0.5f, 0.25f},
    {"everything4.atlas", "body", 64, 0, 32, 64, 90, 0, 0, 32, 64, 0.25f, 0, 0.5f, 0.25f},
    {"everything38.atlas", "cape", 0, 64, 64, 64, 0, 8, 8, 80, 80, 0, 0.5f, 0.25f, 1},
    {"everything4.atlas", "cape", 0, 64, 64, 64, 0, 8, 8, 80, 80, 0, 0.5f, 0.25f, 1},
};

TEST(Atlas, BothDialectsGiveTheSameRegions) {
    for (const RegionCase& c : kRegions) {
        SCOPED_TRACE(std::string(c.atlas) + " " + c.region);
        std::string error;
        auto atlas = Atlas::Load(test::FixturePath(c.atlas), error);
        ASSERT_TRUE(atlas) << error;
        // Stops the test here on a wrong page count, because pages[0] is indexed next.
        ASSERT_EQ(atlas->pages.size(), 1u);
        EXPECT_EQ(atlas->pages[0].name, "everything.png");
        EXPECT_EQ(atlas->pages[0].width, 256);
        const AtlasRegion* r = atlas->findRegion(c.region);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->x, c.x);
        EXPECT_EQ(r->y, c.y);
        EXPECT_EQ(r->width, c.w);
        EXPECT_EQ(r->height, c.h);
        EXPECT_EQ(r->degrees, c.degrees);
        EXPECT_EQ(r->offsetX, c.offsetX);
        EXPECT_EQ(r->offsetY, c.offsetY);
        EXPECT_EQ(r->originalWidth, c.origW);
        EXPECT_EQ(r->originalHeight, c.origH);
        EXPECT_FLOAT_EQ(r->u, c.u);
        EXPECT_FLOAT_EQ(r->v, c.v);
        EXPECT_FLOAT_EQ(r->u2, c.u2);
        EXPECT_FLOAT_EQ(r->v2, c.v2);
    }
}

TEST(Atlas, RotationSpellingsAndPages) {
    const char* text =
        "first.png\r\nsize: 1024, 256\r\ngun\r\n\tbounds: 347, 14, 105, 102\r\n\trotate: 90\r\n"
        "flipped\r\n\tbounds: 0, 0, 10, 20\r\n\trotate: 180\r\nside\r\n\tbounds: 0, 0, 10, 20\r\n\trotate: -90\r\n"
        "\r\nsecond.png\r\nsize: 64,64\r\nhead\r\n  rotate: true\r\n  xy: 1, 2\r\n  size: 3, 4\r\n";
    std::string error;
    auto atlas = Atlas::Parse(text, "inline.atlas", error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages.size(), 2u);
    const AtlasRegion* gun = atlas->findRegion("gun");
    ASSERT_TRUE(gun);
    EXPECT_NEAR(gun->u, 0.33887f, 1e-4f);
    EXPECT_NEAR(gun->v, 0.05469f, 1e-4f);
    // The 90 degree turn swaps the bounds: u2 is (347 + 102) / 1024 and v2 is (14 + 105) / 256.
    // Unswapped sizes would give 452 / 1024 and 116 / 256.
    EXPECT_NEAR(gun->u2, 0.43848f, 1e-4f);
    EXPECT_NEAR(gun->v2, 0.46484f, 1e-4f);
    EXPECT_EQ(atlas->findRegion("flipped")->degrees, 180);
    // A negative angle is brought into the 0 to 360 range, so -90 is stored as 270.
    EXPECT_EQ(atlas->findRegion("side")->degrees, 270);
    const AtlasRegion* head = atlas->findRegion("head");
    EXPECT_EQ(head->page, 1);
    // The older spelling "true" means a quarter turn.
    EXPECT_EQ(head->degrees, 90);
}

TEST(Atlas, BadInputGivesErrorText) {
    std::string error;
    EXPECT_FALSE(Atlas::Parse("", "empty.atlas", error));
    EXPECT_NE(error.find("empty.atlas"), std::string::npos);
    // Cleared so that text from the previous failure cannot satisfy the next search.
    error.clear();
    EXPECT_FALSE(Atlas::Load("no/such/file.atlas", error));
    EXPECT_NE(error.find("no/such/file.atlas"), std::string::npos);
    // Garbage must not crash; numbers that are not numbers read as 0.
    error.clear();
    auto junk = Atlas::Parse("page.png\nsize: x, y\nr\n bounds: a,b\n rotate: banana\n", "junk.atlas", error);
    ASSERT_TRUE(junk);
    // Page and region sizes all read as 0 here. A plain 0 / 0 would give NaN, which compares
    // unequal to 0, so this also pins down the result for a page without a size.
    EXPECT_EQ(junk->findRegion("r")->u2, 0.0f);
}

// Coordinates near the integer limit once overflowed while computing UVs; now the atlas is refused.
TEST(Atlas, CoordinatesBeyondAnyTextureAreRefused) {
    std::string error;
    EXPECT_FALSE(Atlas::Load(test::FixturePath("damaged.atlas"), error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    EXPECT_NE(error.find("huge"), std::string::npos) << error;
}

// Meshes and regions map the same image corners onto the page, however the region is turned.
TEST(Atlas, MeshAndRegionUVsAgreeOnCorners) {
    std::string error;
    auto atlas = Atlas::Parse("p.png\nsize: 256, 128\n"
                              "r0\n bounds: 0, 0, 64, 32\n"
                              "r90\n bounds: 64, 0, 32, 64\n rotate: 90\n"
                              "r180\n bounds: 0, 64, 64, 32\n rotate: 180\n"
                              "r270\n bounds: 128, 0, 32, 64\n rotate: 270\n",
                              "p.atlas", error);
    ASSERT_TRUE(atlas) << error;
    for (const char* name : {"r0", "r90", "r180", "r270"}) {
        SCOPED_TRACE(name);
        const AtlasRegion& r = *atlas->findRegion(name);
        RegionAttachment region("r");
        region.width = float(r.width);
        region.height = float(r.height);
        // The size is set to the region's own before the region is assigned.
        region.setRegion(r);
        MeshAttachment mesh("m");
        // Corners 0..3 of a region: bottom-left, top-left, top-right, bottom-right (image v down).
        mesh.regionUVs = {0, 1, 0, 0, 1, 0, 1, 1};
        mesh.setRegion(r);
        // Eight floats are four corners of u and v. Comparing them in order catches a turn in the
        // wrong direction, which would cover the same rectangle but start at another corner.
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(mesh.uvs[size_t(i)], region.uvs[i], 1e-6f) << i;
    }
}

} // namespace
