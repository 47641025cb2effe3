// Skeleton runtime costs:
//   BM_LoadPlayer ............. reading the generated player skeleton (JSON to data)
//   BM_PoseTwentyCharacters ... one frame of 20 animated characters: advance and
//                               apply the animation state, update world transforms
//                               and build the triangle lists drawn with them
//   BM_PoseFeature/<feature> .. one frame of a small rig with and without each
//                               constraint kind, deform keys and a clip: the
//                               difference to "none" is that feature's cost
// Reads the generated player skeleton from the game folder (run from it, or
// from the build's bench folder beside it).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/spine/AnimationState.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SkeletonTriangles.h"

namespace {

constexpr int kCharacters = 20;
// Room for one skeleton's triangles. The benchmarks reuse a single buffer of this size for every
// build call and pass the size along as its capacity.
constexpr size_t kMeshVertices = 1024;

// Tries the working directory first. Otherwise it takes the running program's own path, drops the
// file name and its folder, and adds "game": /b/bench/prog gives /b/game. The /proc link exists
// only on Linux, and read_symlink throws if it cannot be read.
std::filesystem::path gameDir() {
    const std::filesystem::path here = "Assets/Spine/Player/player.json";
    if (std::filesystem::exists(here)) return ".";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

// The members are declared in the order they are built from one another. Destruction runs
// backwards, so the states go before the mixes, the skeletons before the data, and the data before
// the atlas; keep that order when adding members.
struct Crowd {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    std::unique_ptr<skel::AnimationStateData> mixes;
    std::vector<std::unique_ptr<skel::Skeleton>> skeletons;
    std::vector<std::unique_ptr<skel::AnimationState>> states;
    std::vector<skel::TriangleVertex> vertices = std::vector<skel::TriangleVertex>(kMeshVertices);
    skel::SkeletonTriangles triangles;

    bool load(std::string& error) {
        const auto dir = gameDir() / "Assets/Spine/Player";
        atlas = skel::Atlas::Load((dir / "player.atlas").string(), error);
        if (!atlas) return false;
        skel::SkeletonJson reader(atlas.get());
        data = reader.readSkeletonDataFile((dir / "player.json").string());
        if (!data) {
            // Atlas::Load writes into the caller's string, but the reader keeps its own message,
            // which has to be copied out before the reader goes out of scope.
            error = reader.error();
            return false;
        }
        mixes = std::make_unique<skel::AnimationStateData>(*data);
        // No clip pair gets a mix time of its own here, so this default applies to the clip
        // changes made while posing: 0.2 s is 12 steps of 1/60 s.
        mixes->defaultMix = 0.2f;
        const char* anims[] = {"character_Run", "character_Idle", "character_Run_Gloved", "character_Fall", "character_Push"};
        for (int i = 0; i < kCharacters; ++i) {
            skeletons.push_back(std::make_unique<skel::Skeleton>(*data));
            skeletons.back()->x = float(i * 100);
            states.push_back(std::make_unique<skel::AnimationState>(*mixes));
            // The 5 must match the number of names above. With 20 characters each clip is played
            // by four of them.
            states.back()->setAnimation(0, anims[i % 5], true);
            states.back()->update(0.05f * float(i)); // out of step with each other
        }
        return true;
    }
};

// The atlas and the file's text are read once before the loop, so disk access is not timed. Each
// pass parses the same text again and also frees the result, as data dies at the end of the pass.
void BM_LoadPlayer(benchmark::State& bench) {
    std::string error, text;
    const auto dir = gameDir() / "Assets/Spine/Player";
    auto atlas = skel::Atlas::Load((dir / "player.atlas").string(), error);
    if (!atlas || !skel::ReadFileText((dir / "player.json").string(), text)) {
        // The error string is still empty when the atlas loaded but the JSON file could not be
        // read, hence the fixed text.
        bench.SkipWithError(error.empty() ? "no player.json" : error.c_str());
        return;
    }
    for (auto _ : bench) {
        skel::SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(text, "player.json");
        benchmark::DoNotOptimize(data.get());
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadPlayer)->Unit(benchmark::kMicrosecond);

void BM_PoseTwentyCharacters(benchmark::State& bench) {
    Crowd crowd;
    std::string error;
    if (!crowd.load(error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    size_t drawn = 0;
    int frame = 0;
    for (auto _ : bench) {
        for (int i = 0; i < kCharacters; ++i) {
            skel::AnimationState& state = *crowd.states[size_t(i)];
            skel::Skeleton& skeleton = *crowd.skeletons[size_t(i)];
            // The counter goes up once per character, not once per pass, so 240 is reached after
            // 12 passes of 20. At 240 the remainder by 480 is not zero and the jump starts; at 480
            // it is zero and the run returns.
            if (++frame % 240 == 0) state.setAnimation(0, frame % 480 ? "character_Jump" : "character_Run", true); // keep cross-fades in the mix
            skeleton.update(1 / 60.0f);
            state.update(1 / 60.0f);
            // The order matters: the clips must be advanced before they are applied, the applied
            // pose must be in the bones before world transforms are worked out, and the triangles
            // are built from those transforms.
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            drawn += crowd.triangles.build(skeleton, crowd.vertices.data(), crowd.vertices.size());
        }
        benchmark::DoNotOptimize(drawn);
    }
    // drawn sums over all passes; kAvgIterations divides it by their number, which gives the
    // figure for one frame.
    bench.counters["vertices/frame"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoseTwentyCharacters)->Unit(benchmark::kMicrosecond);

// ---- one feature at a time ----------------------------------------------------------

// A small rig (4.2 data): four legs of two bones with a foot target, four
// arms, a vine of four bones and a rail, a flag mesh, a lamp bone and six
// regions. Each feature adds its section: four two-bone IKs, four transform
// constraints, a path constraint over the vine, four physics constraints,
// deform keys on the flag, or a clip over the regions.
enum Feature { None, Ik, Transform, Path, Physics, Deform, Clipping, Everything, FeatureCount };
// Indexed by Feature, so the order must follow the enum. FeatureCount has no name here.
const char* const kFeatureNames[] = {"none", "ik", "transform", "path", "physics", "deform", "clipping", "everything"};

// Writes the rig as JSON text. Bones, slots, skin and the basic animation are the same for every
// feature, and only the optional sections differ, which keeps the results comparable with "none".
std::string FeatureRig(Feature f) {
    const auto on = [f](Feature g) { return f == g || f == Everything; };
    // A raw string ends at the bracket and quote, so names are cut in two around the number:
    // "thigh, then 0, then the closing quote gives "thigh0". The root comes first without a comma,
    // so every later bone begins with one.
    std::string bones = R"({ "name": "root" })", slots, skin, ik, transform, physics, animation;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i), x = std::to_string(i * 40);
        // Hip at height 100, two bones of 50 pointing down, so the unposed foot is at height 0.
        // The target lies 20 across and 90 below the hip, about 92 away and within the reach of
        // 100, so the knee has to bend.
        bones += R"(, { "name": "thigh)" + n + R"(", "parent": "root", "x": )" + x + R"(, "y": 100, "rotation": -90, "length": 50 },
            { "name": "shin)" + n + R"(", "parent": "thigh)" + n + R"(", "x": 50, "length": 50 },
            { "name": "foot)" + n + R"(", "parent": "shin)" + n + R"(", "x": 50, "rotation": 90, "length": 10 },
            { "name": "target)" + n + R"(", "parent": "root", "x": )" + std::to_string(i * 40 + 20) + R"(, "y": 10 },
            { "name": "arm)" + n + R"(", "parent": "root", "x": )" + x + R"(, "y": 150, "length": 30 },
            { "name": "hand)" + n + R"(", "parent": "arm)" + n + R"(", "x": 30, "length": 10 })";
        // The order numbers do not collide when everything is on: IK takes 0 to 3, transform 4 to
        // 7, path 8 and physics 9 to 12. The feet thus copy rotation after the legs are solved.
        ik += std::string(i ? "," : "") + R"({ "name": "leg)" + n + R"(", "order": )" + n + R"(, "bones": [ "thigh)" + n +
              R"(", "shin)" + n + R"(" ], "target": "target)" + n + R"(", "bendPositive": false, "softness": 2 })";
        transform += std::string(i ? "," : "") + R"({ "name": "copy)" + n + R"(", "order": )" + std::to_string(4 + i) +
                     R"(, "bones": [ "foot)" + n + R"(" ], "target": "target)" + n + R"(", "mixRotate": 1, "mixX": 0, "mixScaleX": 0, "mixShearY": 0 })";
        physics += std::string(i ? "," : "") + R"({ "name": "sway)" + n + R"(", "order": )" + std::to_string(9 + i) +
                   R"(, "bone": "hand)" + n + R"(", "rotate": 1, "x": 0.5, "inertia": 0.5, "damping": 0.9 })";
        // First and last keys are equal, so the looping clip does not jump. The moving targets
        // give the IK new work each frame.
        animation += std::string(i ? "," : "") + R"("arm)" + n + R"(": { "rotate": [ { "value": 0 }, { "time": 0.5, "value": 40 }, { "time": 1, "value": 0 } ] },
            "target)" + n + R"(": { "translate": [ { "x": 0 }, { "time": 0.5, "x": 10, "y": 20 }, { "time": 1 } ] })";
    }
    bones += R"(, { "name": "railBone", "parent": "root", "y": 200 }, { "name": "vine0", "parent": "root", "length": 40 },
        { "name": "vine1", "parent": "vine0", "x": 40, "length": 40 }, { "name": "vine2", "parent": "vine1", "x": 40, "length": 40 },
        { "name": "vine3", "parent": "vine2", "x": 40, "length": 40 })";
    // Slots are drawn in this order. The window must come before the flag and the boxes, because
    // its clip runs from its own slot to box5.
    slots = R"({ "name": "rail", "bone": "railBone", "attachment": "rail" }, { "name": "window", "bone": "root", "attachment": "window" },
               { "name": "flag", "bone": "root", "attachment": "flag" })";
    // The path has 12 points, one length for every three. The six window points form an L with an
    // inward corner at 80, 60, so the clip area is concave.
    skin = R"("rail": { "rail": { "type": "path", "vertexCount": 12, "lengths": [ 100, 200, 300, 400 ],
                 "vertices": [ -30, 0, 0, 0, 30, 20, 70, 40, 100, 40, 130, 40, 170, -20, 200, 0, 230, 20, 270, 0, 300, 0, 330, 0 ] } },
             "window": { "window": { "type": "clipping", "end": "box5", "vertexCount": 6,
                 "vertices": [ 0, 0, 160, 0, 160, 60, 80, 60, 80, 140, 0, 140 ] } },
             "flag": { "flag": { "type": "mesh", "uvs": [ 0, 1, 1, 1, 1, 0, 0, 0 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
                 "vertices": [ 0, 100, 60, 100, 60, 140, 0, 140 ] } })";
    // The window's "end" names box5, so changing this count means changing that name too. The
    // boxes are 60 wide but 25 apart, so they overlap.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        slots += R"(, { "name": "box)" + n + R"(", "bone": "root", "attachment": "box" })";
        skin += R"(, "box)" + n + R"(": { "box": { "x": )" + std::to_string(i * 25) + R"(, "y": 50, "width": 60, "height": 60 } })";
    }
    std::string json = R"({ "skeleton": { "spine": "4.2.0" }, "bones": [ )" + bones + R"( ], "slots": [ )" + slots + " ]";
    if (on(Ik)) json += R"(, "ik": [ )" + ik + " ]";
    if (on(Transform)) json += R"(, "transform": [ )" + transform + " ]";
    if (on(Path))
        json += R"(, "path": [ { "name": "vine", "order": 8, "bones": [ "vine0", "vine1", "vine2", "vine3" ], "target": "rail",
                   "rotateMode": "chainScale", "spacingMode": "percent", "spacing": 0.25 } ])";
    if (on(Physics)) json += R"(, "physics": [ )" + physics + " ]";
    std::string skinText = skin;
    // Without clipping the same polygon stays in as a bounding box, which cuts nothing. 18 is the
    // length of the replaced text; if the skin's spelling changes, find fails and replace throws.
    if (!on(Clipping)) skinText.replace(skinText.find(R"("type": "clipping")"), 18, R"("type": "boundingbox")");
    json += R"(, "skins": [ { "name": "default", "attachments": { )" + skinText + R"( } } ], "animations": { "move": { "bones": { )" +
            animation + " }";
    // Eight numbers are x and y offsets for the flag's four corners. The middle key moves only the
    // two right-hand corners.
    if (on(Deform))
        json += R"(, "attachments": { "default": { "flag": { "flag": { "deform": [ { "vertices": [ 0, 0, 0, 0, 0, 0, 0, 0 ] },
                   { "time": 0.5, "vertices": [ 0, 0, 10, -5, 15, 5, 0, 0 ] }, { "time": 1, "vertices": [ 0, 0, 0, 0, 0, 0, 0, 0 ] } ] } } } })";
    // These brackets close "move", "animations" and the whole document; "bones" was closed above.
    return json + " } } }";
}

void BM_PoseFeature(benchmark::State& bench) {
    const Feature feature = Feature(bench.range(0));
    bench.SetLabel(kFeatureNames[feature]);
    skel::SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(FeatureRig(feature), "rig.json");
    // A warning also stops the run, so a rig that was read with complaints is never timed.
    if (!data || !reader.warnings().empty()) {
        bench.SkipWithError(data ? reader.warnings()[0].c_str() : reader.error().c_str());
        return;
    }
    skel::Skeleton skeleton(*data);
    skel::AnimationStateData stateData(*data);
    skel::AnimationState state(stateData);
    state.setAnimation(0, "move", true);
    std::vector<skel::TriangleVertex> vertices(kMeshVertices);
    skel::SkeletonTriangles triangles;
    size_t drawn = 0;
    for (auto _ : bench) {
        skeleton.update(1 / 60.0f);
        state.update(1 / 60.0f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        drawn += triangles.build(skeleton, vertices.data(), vertices.size());
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["vertices/frame"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
// DenseRange includes both ends, so this runs 0 to 7. A feature added after Everything would not
// be run.
BENCHMARK(BM_PoseFeature)->DenseRange(None, Everything)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
