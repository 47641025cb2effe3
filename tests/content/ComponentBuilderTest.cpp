/*
 * Feeds short JSON definitions through BuildComponent and checks the fields of the component that
 * comes back and the text printed on the way. Build parses the definition, wraps it in a
 * JsonFieldReader and returns a Built with the component and the captured output. Tests that need
 * textures or a screen width pass their own RecordingServices, which owns the textures and so must
 * outlive the components that point at them. As<T> is an unchecked cast, so a test has to ask for
 * the type that its part name builds.
 */
#include "ContentTestSupport.h"
#include "content/ComponentBuilders.h"
#include "ecs/Transform.h"
#include "physics/RigidBody.h"
#include "render/Light.h"
#include "render/ParticleEmitter.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include <gtest/gtest.h>

namespace {

// Builds `type` from a JSON definition text.
struct Built {
    // Null when the builder refuses the definition, as for a skeleton without "dataName"; As must
    // not be called then.
    std::unique_ptr<Component> component;
    std::string output; // what the builder printed
    template <typename T>
    T& As() { return static_cast<T&>(*component); }
};

Built Build(const char* type, const std::string& json, RecordingServices* recording = nullptr) {
    // Used when the caller passes no services. It knows no textures or meshes, so those lookups
    // answer null and nothing built here can point into it after the return.
    RecordingServices local;
    RecordingServices& r = recording ? *recording : local;
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    // Catches a typing slip in a test's own JSON, which would otherwise look like a fault in the
    // builder.
    EXPECT_FALSE(doc.HasParseError()) << json;
    // The file name and the prefab label given here are what the wrong-type test later looks for
    // in the printed reports.
    JsonFieldReader reader(doc, "objectList.json", std::string("prefab \"Thing\" ") + type);
    testing::internal::CaptureStdout();
    Built b;
    b.component = BuildComponent(FindPrefabPart(type), reader, r.Services());
    b.output = testing::internal::GetCapturedStdout();
    return b;
}

TEST(ComponentBuilderTest, KnowsTheFourteenTypeNamesAndNothingElse) {
    // A round trip from number to name and back, so two parts sharing a name would fail for one of
    // them.
    for (int part = 0; part < PrefabPartCount; ++part)
        EXPECT_EQ(FindPrefabPart(PrefabPartName(part)), part);
    EXPECT_EQ(FindPrefabPart("Collider"), -1);
    EXPECT_EQ(FindPrefabPart("transform"), -1); // case matters
}

TEST(ComponentBuilderTest, TransformWithOnlyEnabledFalseIsInactiveAtTheOriginWithUnitScale) {
    // With "Enabled" as the sole key, every other value checked below is a default.
    Built b = Build("Transform", R"({"Enabled": false})");
    auto& t = b.As<Transform>();
    EXPECT_FALSE(t.active);
    EXPECT_EQ(t.position, (Vec2{0, 0}));
    EXPECT_EQ(t.depth, 0);
    EXPECT_EQ(t.scale, (Vec3{1, 1, 1}));
    EXPECT_TRUE(t.dirty);
}

TEST(ComponentBuilderTest, TransformPositionCarriesTheDepth) {
    // Position has three numbers but the component's position has two: 3 and -4 go there, and 2.5
    // becomes the depth.
    Built b = Build("Transform", R"({"Position": [3, -4, 2.5], "Scale": [64, 32, 1], "Rotation": 1.5})");
    auto& t = b.As<Transform>();
    EXPECT_EQ(t.position, (Vec2{3, -4}));
    EXPECT_FLOAT_EQ(t.depth, 2.5f);
    EXPECT_EQ(t.scale, (Vec3{64, 32, 1}));
    EXPECT_FLOAT_EQ(t.rotation, 1.5f);
}

struct ColliderCase {
    const char* json;
    bool isStatic;
    int32_t tag;
    uint8_t layer;
};

TEST(ComponentBuilderTest, ColliderStaticByPresenceAndByteRules) {
    // "Static" counts by being present, so even false and null make the collider static. Tag is
    // kept as a signed byte: 200 becomes 200 - 256 = -56. Layer is kept as an unsigned byte: 300
    // becomes 300 - 256 = 44, and -1 becomes 255. Without the keys they are -128 and 255.
    const ColliderCase cases[] = {
        {R"({})", false, -128, 255},
        {R"({"Static": false})", true, -128, 255},
        {R"({"Static": null, "Tag": 200})", true, -56, 255},
        {R"({"Layer": 300})", false, -128, 44},
        {R"({"Tag": 7, "Layer": 64})", false, 7, 64},
        {R"({"Tag": -1, "Layer": -1})", false, -1, 255},
    };
    for (const ColliderCase& c : cases) {
        Built b = Build("ColliderRectangle", c.json);
        auto* collider = &b.As<Collider>();
        EXPECT_EQ(collider->isStatic, c.isStatic) << c.json;
        EXPECT_EQ(collider->Tag, c.tag) << c.json;
        EXPECT_EQ(collider->Layer, c.layer) << c.json;
    }
}

TEST(ComponentBuilderTest, RigidBodyLocksShareOneFlagField) {
    // The two locks are separate bits of one value: YLock adds 1 and XLock adds 2, so both
    // together give 3.
    const std::pair<const char*, uint8_t> cases[] = {
        {R"({})", 0}, {R"({"XLock": true})", 2}, {R"({"YLock": true})", 1}, {R"({"XLock": true, "YLock": true})", 3}};
    for (const auto& [json, locks] : cases) {
        Built b = Build("RigidBody", json);
        auto* body = &b.As<RigidBody>();
        EXPECT_EQ(body->locks, locks) << json;
        // Holds for every combination of locks: a new body starts with no entity recorded here,
        // written as -1 and not 0.
        EXPECT_EQ(body->triggerEntity, -1);
    }
}

struct SpriteCase {
    const char* json;
    int32_t frame;
    int32_t shader;
};

TEST(ComponentBuilderTest, SpriteIndexOnlyWithATextureAndBelowItsFrameCount) {
    RecordingServices r;
    // Two rows of four columns give frames 0 to 7, so 3 is a valid index and 10 is not.
    r.AddTexture("sheet.png", 2, 4); // 8 frames
    // The texture a sprite falls back on when its definition names none; the last check of this
    // test relies on it.
    Texture* white = r.AddTexture("white_pixel", 1, 1);
    // The expected shader is 2 wherever "ShaderType" is absent or ignored. Bad indices fall back
    // to frame 0 and do not wrap: 10 gives 0, not 10 - 8 = 2.
    const SpriteCase cases[] = {
        {R"({"Index": 3})", 0, 2},                                     // not read without a texture
        {R"({"Texture": "sheet.png", "Index": 3})", 3, 2},
        {R"({"Texture": "sheet.png", "Index": 10})", 0, 2},            // past the 8 frames
        {R"({"Texture": "sheet.png", "Index": -1})", 0, 2},            // unsigned: ignored
        {R"({"Texture": "sheet.png", "ShaderType": 4})", 0, 4},
        {R"({"ShaderType": 4})", 0, 2},                                // not read without a texture
    };
    for (const SpriteCase& c : cases) {
        Built b = Build("Sprite", c.json, &r);
        auto& s = b.As<SpriteMesh>();
        EXPECT_EQ(s.frame, c.frame) << c.json;
        EXPECT_EQ(s.shader, c.shader) << c.json;
    }
    // The temporary Built is gone after this statement, but the texture belongs to r, so comparing
    // addresses is still valid.
    EXPECT_EQ(Build("Sprite", R"({"Index": 3})", &r).As<SpriteMesh>().texture, white);
}

TEST(ComponentBuilderTest, SpriteColourUVDataAndScreenWidth) {
    RecordingServices r;
    r.screenWidth = 1280;
    Built b = Build("Sprite",
                    R"({"Color": [0.5, 0.25, 1, 0.75], "Data": 1,
                        "UVData": {"uOffset": 0.1, "uSize": 0.2, "vOffset": 0.3, "vSize": 0.4}})",
                    &r);
    auto& s = b.As<SpriteMesh>();
    EXPECT_EQ(s.colour, (Vec4{0.5f, 0.25f, 1, 0.75f}));
    // "Data": 1 is a selector, not the value stored: the parameter is taken from the screenWidth
    // service. "Data": 2, tried at the end of this test, leaves it at 0.
    EXPECT_FLOAT_EQ(s.parameter, 1280.0f);
    // Fatal, because reading through an empty optional on the next lines would be undefined.
    ASSERT_TRUE(s.uvData.has_value());
    EXPECT_FLOAT_EQ(s.uvData->uOffset, 0.1f);
    EXPECT_FLOAT_EQ(s.uvData->vSize, 0.4f);
    // All four UV keys are required; three are not enough for an override.
    Built partial = Build("Sprite", R"({"UVData": {"uOffset": 0.1, "uSize": 0.2, "vOffset": 0.3}})", &r);
    // The three keys that were given are dropped as well, so a sprite never ends up with a
    // half-filled override.
    EXPECT_FALSE(partial.As<SpriteMesh>().uvData.has_value());
    EXPECT_NE(partial.output.find("\"vSize\""), std::string::npos);
    EXPECT_FLOAT_EQ(Build("Sprite", R"({"Data": 2})", &r).As<SpriteMesh>().parameter, 0.0f);
}

TEST(ComponentBuilderTest, WrongTypesAreReportedWithPrefabAndKeyAndKeepTheDefault) {
    RecordingServices r;
    r.AddTexture("sheet.png", 2, 4);
    // One mistake per case: a string for an integer, a string for a number, two numbers where
    // three are needed, a number for a boolean, and a shader number that is not accepted. The
    // checks after the loop pick cases by position, so reordering this list means changing their
    // indices.
    const std::pair<const char*, const char*> cases[] = {
        {"Sprite", R"({"Texture": "sheet.png", "Index": "3"})"},
        {"ColliderRectangle", R"({"HalfWidth": "wide"})"},
        {"Transform", R"({"Position": [1, 2]})"},
        {"Transform", R"({"Enabled": 0})"},
        {"Sprite", R"({"Texture": "sheet.png", "ShaderType": 99})"},
    };
    for (const auto& [type, json] : cases) {
        Built b = Build(type, json, &r);
        // A wrong value costs only its own field; the component must still be built.
        ASSERT_TRUE(b.component) << json;
        EXPECT_NE(b.output.find("objectList.json"), std::string::npos) << b.output;
        EXPECT_NE(b.output.find("prefab \"Thing\""), std::string::npos) << b.output;
        // One newline means one report: a bad key must not set off further messages.
        EXPECT_EQ(std::count(b.output.begin(), b.output.end(), '\n'), 1) << b.output;
    }
    EXPECT_EQ(Build("Sprite", cases[0].second, &r).As<SpriteMesh>().frame, 0);
    EXPECT_EQ(Build("Sprite", cases[4].second, &r).As<SpriteMesh>().shader, ShaderTexture);
    // "Enabled": 0 is not taken as false. It is rejected, and the transform keeps its default of
    // active.
    EXPECT_TRUE(Build("Transform", cases[3].second, &r).As<Transform>().active);
    EXPECT_EQ(Build("ColliderRectangle", cases[1].second, &r).As<Collider>().HalfWidth, 0);
}

// The arguments are pasted in as raw JSON, so they are strings holding numbers. The other keys are
// all filled in, which lets the caller demand empty output; "Is Emitting" is false and the
// sprite's shader is 3 so that the builder can be seen overriding both.
std::string Behaviour(const std::string& eventType, const std::string& alphaLow, const std::string& alphaHigh) {
    return R"({"Behaviors": [{"Emitter Data": {"Max Particles": 20, "Emit Rate": 5, "Emit Delay": 0, "Emit Duration": 1,
        "Is Emitting": false, "Is Distance Trail": false, "Fades": true, "Event Type": )" +
           eventType + R"(, "Is Looping": false, "Sprite": {"ShaderType": 3}},
        "Particle Data": {"Alpha Low": )" +
           alphaLow + R"(, "Alpha High": )" + alphaHigh + R"(, "Angle Low": 0, "Angle High": 0,
        "Duration Low": 1, "Duration High": 1, "Size Low": 1, "Size High": 2, "Velocity Dir Low": 0,
        "Velocity Dir High": 0, "Velocity X Low": 0, "Velocity X High": 0, "Velocity Y Low": 0, "Velocity Y High": 0,
        "Dir Accel Low": 0, "Dir Accel High": 0, "X Acceleration Low": 0, "X Acceleration High": 0,
        "Y Acceleration Low": 0, "Y Acceleration High": 0, "X Offset": 0, "Y Offset": 0, "X Range Low": 0,
        "X Range High": 0, "Y Range Low": 0, "Y Range High": 0, "Amplitude": 1, "Wavelength": 2, "Frequency": 1}}]})";
}

struct EmitterCase {
    const char* eventType;
    const char* alphaLow;
    const char* alphaHigh;
    int32_t storedEvent;
    bool continuous;
    float low, high;
};

TEST(ComponentBuilderTest, EmitterEventTypeAndAlphaRules) {
    // Event types 25 and -3 are stored as 0, while 2, 17 and 19 are kept. Alpha is held to 0 to
    // 100, so -5 and 150 become 0 and 100. None of these corrections is reported.
    const EmitterCase cases[] = {
        {"25", "-5", "150", 0, true, 0, 100},
        {"17", "10", "90", 17, true, 10, 90},
        {"2", "0", "100", 2, false, 0, 100},
        {"19", "100", "100", 19, true, 100, 100},
        {"-3", "50", "50", 0, true, 50, 50},
    };
    for (const EmitterCase& c : cases) {
        Built b = Build("ParticleEmitter", Behaviour(c.eventType, c.alphaLow, c.alphaHigh));
        EXPECT_EQ(b.output, "") << c.eventType;
        auto& p = b.As<ParticleEmitter>();
        ASSERT_EQ(p.emitters.size(), 1u);
        const EmitterBehaviour& e = p.emitters[0];
        EXPECT_EQ(e.eventType, c.storedEvent) << c.eventType;
        // The definition says "Is Emitting": false each time, so a true value here comes from the
        // event type alone; type 2 is the one case that stays off.
        EXPECT_EQ(e.emitting, c.continuous) << c.eventType; // continuous types emit at once
        EXPECT_FLOAT_EQ(e.alphaLow, c.low);
        EXPECT_FLOAT_EQ(e.alphaHigh, c.high);
        EXPECT_EQ(e.sprite.shader, ShaderTexture); // forced
        EXPECT_TRUE(e.resetRequested);
    }
}

TEST(ComponentBuilderTest, EmitterMissingRequiredKeyIsReported) {
    // Both blocks are present but empty. The emitter is still added with its default of 10
    // particles, and at(0) throws instead of reading past the end if it were not.
    Built b = Build("ParticleEmitter", R"({"Behaviors": [{"Emitter Data": {}, "Particle Data": {}}]})");
    EXPECT_NE(b.output.find("\"Max Particles\": missing"), std::string::npos) << b.output;
    EXPECT_EQ(b.As<ParticleEmitter>().emitters.at(0).maxParticles, 10);
}

TEST(ComponentBuilderTest, SkeletonNeedsItsDataName) {
    // "dataName" is the one key whose absence yields no component at all; a valid "DefaultMix"
    // does not make up for it.
    EXPECT_EQ(Build("SpineAnimation", R"({"DefaultMix": 0.2})").component, nullptr);
    Built b = Build("SpineAnimation", R"({"dataName": "character"})");
    EXPECT_EQ(b.As<SpineAnimation>().skeletonName, "character");
    EXPECT_FLOAT_EQ(b.As<SpineAnimation>().defaultMix, 0.5f);
    EXPECT_FLOAT_EQ(b.As<SpineAnimation>().timeScale, 1.0f);
}

TEST(ComponentBuilderTest, LightDefaultsToTheQuestionMarkAndForcesTheLightShader) {
    RecordingServices r;
    Texture* mark = r.AddTexture("better_questionmark.png", 1, 1);
    Texture* radial = r.AddTexture("LightRadial.png", 1, 1);
    // An empty definition is enough for a light: texture, shader, type and intensity all have
    // defaults.
    Built plain = Build("Light", R"({})", &r);
    EXPECT_EQ(plain.As<Light>().texture, mark);
    EXPECT_EQ(plain.As<Light>().shader, ShaderLight);
    EXPECT_EQ(plain.As<Light>().type, CLight);
    EXPECT_FLOAT_EQ(plain.As<Light>().intensity, 1.0f);
    // Intensity is read from the key "Instansity", spelt exactly so. From the nested sprite the
    // texture is taken, but its ShaderType 2 gives way to ShaderLight.
    Built shaped = Build("Light", R"({"Instansity": 3, "Sprite": {"Texture": "LightRadial.png", "ShaderType": 2}})", &r);
    EXPECT_EQ(shaped.As<Light>().texture, radial);
    EXPECT_EQ(shaped.As<Light>().shader, ShaderLight);
    EXPECT_EQ(shaped.As<Light>().type, CLight);
    EXPECT_FLOAT_EQ(shaped.As<Light>().intensity, 3.0f);
}

} // namespace
