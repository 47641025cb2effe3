/*
 * Builds prototype components from the JSON definitions of a prefab. FindPrefabPart turns a type
 * name into an index, and BuildComponent uses that index to pick a builder from a table. The
 * builder makes a component with its defaults, lets the JsonFieldReader fill in its fields and
 * asks ContentServices for textures, meshes or the screen width. BuildSprite is shared by the
 * sprite component, lights and particle behaviours. The name table, the builder table and the
 * PrefabPart enum are joined only by position, so a new part has to go into the same place in all
 * three.
 */
#include "content/ComponentBuilders.h"
#include "audio/AudioListener.h"
#include "ecs/Transform.h"
#include "gameplay/Door.h"
#include "gameplay/Player.h"
#include "gameplay/Tutorial.h"
#include "gameplay/Wave.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/Animation.h"
#include "render/UVAnimation.h"
#include "render/Light.h"
#include "render/ParticleEmitter.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include <cstring>

namespace {

// Indexed by PrefabPart. A list that is too short would still compile and leave null pointers at
// its end, which FindPrefabPart would hand to strcmp.
const char* const kPartNames[PrefabPartCount] = {
    "Transform", "Sprite", "RigidBody", "ColliderRectangle", "Player", "SpineAnimation", "AudioListener",
    "ParticleEmitter", "Door", "Tutorial", "UVAnimation", "Light", "SpriteAnimation", "Wave"};

// Pairs a JSON key with the member it fills, so a builder can list its floats as a table instead
// of one call per field.
template <typename T>
struct FloatKey {
    const char* key;
    float T::*field;
};

// N is deduced from the table, so adding a row is enough to have it read. The required flag holds
// for the whole table; keys that differ in this need separate calls.
template <typename T, size_t N>
void ReadFloats(JsonFieldReader& r, T& into, const FloatKey<T> (&keys)[N], bool required = false) {
    for (const FloatKey<T>& k : keys)
        r.Number(k.key, into.*k.field, required);
}

// Calling an empty std::function throws, so a service that was not set is answered with null, the
// same as a texture that is not found.
Texture* Find(const ContentServices& s, const std::string& name) {
    return s.findTexture ? s.findTexture(name) : nullptr;
}

std::unique_ptr<Component> BuildTransform(JsonFieldReader& r, const ContentServices&) {
    auto t = std::make_unique<Transform>();
    // The file gives one vector, but the component keeps depth apart: [3, 4, 2] becomes position
    // (3, 4) and depth 2. Nothing is copied unless the read succeeds, so the defaults survive.
    Vec3 p;
    if (r.Vec3("Position", p)) {
        t->position = {p.x, p.y};
        t->depth = p.z;
    }
    r.Vec3("Scale", t->scale);
    r.Number("Rotation", t->rotation);
    r.Bool("Enabled", t->active);
    return t;
}

std::unique_ptr<Component> BuildSpriteComponent(JsonFieldReader& r, const ContentServices& s) {
    return std::make_unique<SpriteMesh>(BuildSprite(r, s));
}

std::unique_ptr<Component> BuildRigidBody(JsonFieldReader& r, const ContentServices&) {
    auto b = std::make_unique<RigidBody>();
    r.Vec3("Acceleration", b->Acceleration);
    r.Vec3("Velocity", b->Velocity);
    r.Vec3("PreviousPosition", b->PreviousPosition);
    r.Number("Weight", b->Weight);
    // The two flags share one byte, each with its own bit. The byte is assigned as a whole, so
    // with neither flag set it is 0 whatever the component started with.
    bool xLock = false, yLock = false;
    r.Bool("XLock", xLock);
    r.Bool("YLock", yLock);
    b->locks = static_cast<uint8_t>((xLock ? RigidBody::XLock : 0) | (yLock ? RigidBody::YLock : 0));
    return b;
}

std::unique_ptr<Component> BuildCollider(JsonFieldReader& r, const ContentServices&) {
    auto c = std::make_unique<Collider>();
    c->isStatic = r.Has("Static"); // presence alone counts, whatever the value
    static const FloatKey<Collider> keys[] = {{"HalfWidth", &Collider::HalfWidth},
                                              {"HalfHeight", &Collider::HalfHeight},
                                              {"FatHalfWidth", &Collider::FatHalfWidth},
                                              {"FatHalfHeight", &Collider::FatHalfHeight}};
    ReadFloats(r, *c, keys);
    r.Bool("IsTrigger", c->IsTrigger);
    r.Bool("HasFat", c->HasFat);
    // Read as 32-bit values and then cut to their low byte. The starting values come through
    // unchanged: 255 stays 255, and -128 becomes 128 unsigned and -128 again as int8_t. Values
    // outside the byte wrap, so layer 256 is stored as 0 and tag 200 as -56.
    int32_t layer = 255, tag = -128;
    r.Int("Layer", layer);
    r.Int("Tag", tag);
    c->Layer = static_cast<uint8_t>(layer & 0xFF);
    c->Tag = static_cast<int8_t>(static_cast<uint8_t>(tag & 0xFF));
    return c;
}

std::unique_ptr<Component> BuildPlayer(JsonFieldReader& r, const ContentServices&) {
    auto p = std::make_unique<Player>();
    static const FloatKey<Player> speeds[] = {{"RunSpeed", &Player::RunSpeed},
                                              {"JumpSpeed", &Player::JumpSpeed},
                                              {"ProjectileSpeed", &Player::ProjectileSpeed}};
    ReadFloats(r, *p, speeds);
    r.Bool("original", p->original);
    // FloatKey holds float members only, so the sound names use a small table of their own, built
    // on the same idea.
    static const struct {
        const char* key;
        std::string Player::*field;
    } sounds[] = {{"WalkSound", &Player::WalkSound},     {"LandSound", &Player::LandSound},
                  {"JumpSound", &Player::JumpSound},     {"DamageSound", &Player::DamageSound},
                  {"ProjectSound", &Player::ProjectSound}, {"TransferSound", &Player::TransferSound},
                  {"DeathSound", &Player::DeathSound}};
    for (const auto& k : sounds)
        r.String(k.key, (*p).*k.field);
    return p;
}

std::unique_ptr<Component> BuildSpineAnimation(JsonFieldReader& r, const ContentServices& s) {
    // The skeleton cannot be looked up without this name, so the builder gives up before it
    // allocates anything. A name whose mesh is not found still gives a component, with a null
    // mesh.
    std::string dataName;
    if (!r.String("dataName", dataName, true))
        return nullptr;
    auto a = std::make_unique<SpineAnimation>();
    a->skeletonName = dataName;
    a->mesh = s.findDynamicMesh ? s.findDynamicMesh(dataName) : nullptr;
    r.Number("DefaultMix", a->defaultMix);
    return a;
}

std::unique_ptr<Component> BuildAudioListener(JsonFieldReader& r, const ContentServices&) {
    auto l = std::make_unique<AudioListener>();
    static const FloatKey<AudioListener> keys[] = {{"Doppler", &AudioListener::doppler},
                                                   {"RollOff", &AudioListener::rollOff},
                                                   {"Distance", &AudioListener::distance},
                                                   {"Scaler", &AudioListener::scaler}};
    ReadFloats(r, *l, keys);
    return l;
}

// Fills the emission half of a behaviour; ReadParticleData fills the other half of the same
// object. Keys passed with true are required, while the light texture, the mask and the light
// range may be absent.
void ReadEmitterData(JsonFieldReader& r, EmitterBehaviour& e, const ContentServices& s) {
    r.Int("Max Particles", e.maxParticles, true);
    r.Int("Emit Rate", e.emitRate, true);
    r.Number("Emit Delay", e.emitDelay, true);
    r.Number("Emit Duration", e.emitDuration, true);
    r.Bool("Is Emitting", e.emitting, true);
    // The field holds a number rather than a bool, so the flag is read into a local and stored as
    // 1 or 0, and only when the read succeeds.
    bool trail = false;
    if (r.Bool("Is Distance Trail", trail, true))
        e.distanceTrail = trail ? 1 : 0;
    r.Bool("Fades", e.fades, true);
    r.Bool("Is Looping", e.looping, true);
    r.Int("Event Type", e.eventType, true);
    // The nested reader carries the name "Sprite", so a problem inside the object can be told from
    // one in the behaviour around it.
    if (const rapidjson::Value* sprite = r.Object("Sprite", true)) {
        JsonFieldReader sr = r.Nested(*sprite, "Sprite");
        e.sprite = BuildSprite(sr, s);
    }
    std::string light;
    if (r.String("LightTexture", light))
        e.lightTexture = Find(s, light);
    r.Int("ShowMask", e.showMask);
    r.Number("Light Range", e.lightRange);
}

// Most rows form a Low and High pair that is read as it stands, without checking that Low is the
// smaller. The "Velocity Dir" keys fill the speed fields, so key and member names do not match
// everywhere. Every key here is required.
void ReadParticleData(JsonFieldReader& r, EmitterBehaviour& e) {
    static const FloatKey<EmitterBehaviour> keys[] = {
        {"Alpha Low", &EmitterBehaviour::alphaLow},           {"Alpha High", &EmitterBehaviour::alphaHigh},
        {"Angle Low", &EmitterBehaviour::angleLow},           {"Angle High", &EmitterBehaviour::angleHigh},
        {"Duration Low", &EmitterBehaviour::durationLow},     {"Duration High", &EmitterBehaviour::durationHigh},
        {"Size Low", &EmitterBehaviour::sizeLow},             {"Size High", &EmitterBehaviour::sizeHigh},
        {"Velocity Dir Low", &EmitterBehaviour::speedLow},    {"Velocity Dir High", &EmitterBehaviour::speedHigh},
        {"Velocity X Low", &EmitterBehaviour::velocityXLow},  {"Velocity X High", &EmitterBehaviour::velocityXHigh},
        {"Velocity Y Low", &EmitterBehaviour::velocityYLow},  {"Velocity Y High", &EmitterBehaviour::velocityYHigh},
        {"Dir Accel Low", &EmitterBehaviour::dirAccelLow},    {"Dir Accel High", &EmitterBehaviour::dirAccelHigh},
        {"X Acceleration Low", &EmitterBehaviour::xAccelLow}, {"X Acceleration High", &EmitterBehaviour::xAccelHigh},
        {"Y Acceleration Low", &EmitterBehaviour::yAccelLow}, {"Y Acceleration High", &EmitterBehaviour::yAccelHigh},
        {"X Offset", &EmitterBehaviour::xOffset},             {"Y Offset", &EmitterBehaviour::yOffset},
        {"X Range Low", &EmitterBehaviour::xRangeLow},        {"X Range High", &EmitterBehaviour::xRangeHigh},
        {"Y Range Low", &EmitterBehaviour::yRangeLow},        {"Y Range High", &EmitterBehaviour::yRangeHigh},
        {"Amplitude", &EmitterBehaviour::amplitude},          {"Wavelength", &EmitterBehaviour::wavelength},
        {"Frequency", &EmitterBehaviour::frequency}};
    ReadFloats(r, e, keys, true);
}

std::unique_ptr<Component> BuildParticleEmitter(JsonFieldReader& r, const ContentServices& s) {
    auto p = std::make_unique<ParticleEmitter>();
    // Without the array the result is an emitter component with an empty list, not null, so the
    // prefab still gets its part.
    const rapidjson::Value* behaviours = r.Array("Behaviors", true);
    if (!behaviours)
        return p;
    for (rapidjson::SizeType i = 0; i < behaviours->Size(); ++i) {
        const rapidjson::Value& b = (*behaviours)[i];
        // Made before the type check so that the report can name the element by its index, as in
        // "behaviour 2". A bad element is skipped and those after it are still read.
        JsonFieldReader br = r.Nested(b, "behaviour " + std::to_string(i));
        if (!b.IsObject()) {
            br.Report("Behaviors", "element is not an object, left out");
            continue;
        }
        // A fresh object for each element, so nothing carries over from the one before. If one of
        // the two data objects is missing, the behaviour is still added with the defaults for that
        // half.
        EmitterBehaviour e;
        if (const rapidjson::Value* data = br.Object("Emitter Data", true)) {
            JsonFieldReader dr = br.Nested(*data, "Emitter Data");
            ReadEmitterData(dr, e, s);
        }
        if (const rapidjson::Value* data = br.Object("Particle Data", true)) {
            JsonFieldReader dr = br.Nested(*data, "Particle Data");
            ReadParticleData(dr, e);
        }
        // Event types past the last become the plain one, alpha is clamped to
        // 0-100 and the sprite draws with the texture shader.
        e.FinishReading();
        p->emitters.push_back(e);
    }
    return p;
}

std::unique_ptr<Component> BuildDoor(JsonFieldReader& r, const ContentServices&) {
    auto d = std::make_unique<Door>();
    r.Number("MoveDist", d->MoveDist);
    r.Int("Direction", d->Direction);
    r.Number("TimeScale", d->TimeScale);
    return d;
}

// Reads nothing, but keeps both parameters because the builder table needs one signature for all
// its entries.
std::unique_ptr<Component> BuildTutorial(JsonFieldReader&, const ContentServices&) {
    return std::make_unique<Tutorial>();
}

std::unique_ptr<Component> BuildUVAnimation(JsonFieldReader& r, const ContentServices&) {
    auto a = std::make_unique<UVAnimation>();
    static const FloatKey<UVAnimation> keys[] = {{"uDeltaSize", &UVAnimation::uDeltaSize},
                                                 {"vDeltaSize", &UVAnimation::vDeltaSize},
                                                 {"uDeltaOffset", &UVAnimation::uDeltaOffset},
                                                 {"vDeltaOffset", &UVAnimation::vDeltaOffset}};
    ReadFloats(r, *a, keys);
    return a;
}

std::unique_ptr<Component> BuildLight(JsonFieldReader& r, const ContentServices& s) {
    auto l = std::make_unique<Light>();
    if (const rapidjson::Value* sprite = r.Object("Sprite")) {
        JsonFieldReader sr = r.Nested(*sprite, "Sprite");
        // Assigns only the Sprite base of the light; what SpriteMesh adds on top of that base is
        // not kept.
        static_cast<Sprite&>(*l) = BuildSprite(sr, s);
    } else {
        l->texture = Find(s, "better_questionmark.png");
    }
    // Set after the sprite is copied in, because the copy brings along the shader BuildSprite
    // chose. Moved above it, ShaderLight would be overwritten.
    l->type = CLight;
    l->shader = ShaderLight;
    // The lookup uses this exact spelling, so changing it here changes the key that the content
    // has to hold.
    r.Number("Instansity", l->intensity);
    return l;
}

std::unique_ptr<Component> BuildSpriteAnimation(JsonFieldReader&, const ContentServices&) {
    return std::make_unique<Animation>();
}

std::unique_ptr<Component> BuildWave(JsonFieldReader& r, const ContentServices& s) {
    auto w = std::make_unique<Wave>();
    int32_t nodes = 101;
    // A missing or refused count leaves NodeCount at the value Wave starts with. The range is
    // tested while the number is still signed, so a negative one cannot turn into a huge unsigned
    // count.
    if (r.Int("NodeCount", nodes)) {
        // The surface is one vertex pair per node; a few thousand is already absurd.
        if (nodes < 2 || nodes > 4096)
            r.Report("NodeCount", "outside 2 to 4096, using 101");
        else
            w->NodeCount = static_cast<uint32_t>(nodes);
    }
    // Taken back from the component, so the arrays below match the count it really holds. It has
    // to be at least 2, because u is divided by n - 1.
    uint32_t n = w->NodeCount;
    w->nodes.assign(n, WaveNode{});
    w->leftDeltas.assign(n, 0.0f);
    w->rightDeltas.assign(n, 0.0f);
    w->vertices.resize(2 * n);
    // Each node gives two vertices: the even index is the bottom edge at y -1 with v 1, the odd
    // index the surface at restHeight with v 0. For 101 nodes that makes 202 vertices, and node 50
    // has u 0.5 and uses vertices 100 and 101.
    for (uint32_t j = 0; j < n; ++j) {
        float x = 2.0f * static_cast<float>(j) / static_cast<float>(n) - 1.0f;
        float u = static_cast<float>(j) / static_cast<float>(n - 1);
        w->vertices[2 * j] = {{x, -1.0f, 0.0f}, {1, 1, 1, 1}, {u, 1.0f}};
        w->vertices[2 * j + 1] = {{x, w->restHeight, 0.0f}, {1, 1, 1, 1}, {u, 0.0f}};
    }
    w->mesh = s.findDynamicMesh ? s.findDynamicMesh(w->MeshName()) : nullptr;
    return w;
}

using Builder = std::unique_ptr<Component> (*)(JsonFieldReader&, const ContentServices&);
// Also indexed by PrefabPart, and called without a null check, so each part needs an entry.
const Builder kBuilders[PrefabPartCount] = {
    BuildTransform,   BuildSpriteComponent, BuildRigidBody,   BuildCollider,        BuildPlayer,
    BuildSpineAnimation, BuildAudioListener, BuildParticleEmitter, BuildDoor,      BuildTutorial,
    BuildUVAnimation, BuildLight,           BuildSpriteAnimation, BuildWave};

} // namespace

// An index out of range gives an empty string rather than null, so the result can be printed as it
// is.
const char* PrefabPartName(int part) { return part >= 0 && part < PrefabPartCount ? kPartNames[part] : ""; }

// Compares whole names with case: "ColliderRectangle" gives 3, "collider" gives -1. The name must
// not be null.
int FindPrefabPart(const char* typeName) {
    for (int i = 0; i < PrefabPartCount; ++i)
        if (std::strcmp(kPartNames[i], typeName) == 0)
            return i;
    return -1;
}

// The -1 that FindPrefabPart returns for an unknown name may be passed straight in; it gives null
// instead of an access outside the table.
std::unique_ptr<Component> BuildComponent(int part, JsonFieldReader& reader, const ContentServices& services) {
    if (part < 0 || part >= PrefabPartCount)
        return nullptr;
    return kBuilders[part](reader, services);
}

// Starts from the texture shader and lets the definition change it. Mesh, shader and frame are
// read only when the definition names a texture; without one the sprite gets "white_pixel", and
// those three keys are ignored. Colour, UV data and the parameter apply in both cases.
SpriteMesh BuildSprite(JsonFieldReader& r, const ContentServices& s) {
    SpriteMesh sprite;
    sprite.shader = ShaderTexture;
    std::string name;
    if (r.String("Texture", name)) {
        sprite.texture = Find(s, name);
        if (r.String("DynamicMesh", sprite.meshName))
            sprite.mesh = s.findDynamicMesh ? s.findDynamicMesh(sprite.meshName) : nullptr;
        int32_t shader = ShaderTexture;
        // A number outside the shader range is reported and dropped, so sprite.shader keeps the
        // ShaderTexture set at the top.
        if (r.Int("ShaderType", shader)) {
            if (shader < 0 || shader >= ShaderTypeCount)
                r.Report("ShaderType", "not a shader program, using 2");
            else
                sprite.shader = shader;
        }
        // The limit comes from the texture, so the texture has to be found first. With 8 frames, 7
        // is taken, while 8 and -1 (4294967295 as unsigned) leave the frame as it was, without a
        // report.
        int32_t index = 0;
        // Compared unsigned, so a negative index is never taken.
        if (r.Int("Index", index) && sprite.texture &&
            static_cast<uint32_t>(index) < static_cast<uint32_t>(sprite.texture->frameCount))
            sprite.frame = index;
    } else {
        sprite.texture = Find(s, "white_pixel");
    }
    // Not initialised, so it may be used only after Floats has reported success.
    float colour[4];
    if (r.Floats("Color", colour, 4))
        sprite.colour = {colour[0], colour[1], colour[2], colour[3]};
    if (const rapidjson::Value* uv = r.Object("UVData")) {
        JsonFieldReader ur = r.Nested(*uv, "UVData");
        UVData d;
        // The count before and after the four reads shows whether one of them failed. The
        // rectangle is taken whole or not at all, so a sprite never mixes read values with
        // defaults.
        int before = ur.problems;
        ur.Number("uOffset", d.uOffset, true);
        ur.Number("uSize", d.uSize, true);
        ur.Number("vOffset", d.vOffset, true);
        ur.Number("vSize", d.vSize, true);
        r.problems += ur.problems;
        if (ur.problems == before)
            sprite.uvData = d;
    }
    // Only the value 1 has an effect. The width is asked for once, while the sprite is built, so a
    // later change of window size does not reach the parameter.
    int32_t data = 0;
    if (r.Int("Data", data) && data == 1)
        sprite.parameter = s.screenWidth ? s.screenWidth() : 0.0f;
    return sprite;
}
