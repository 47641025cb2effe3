/*
 * Builds the hooded character's rig as data: bones, leg constraints, drawn parts, mesh weights and
 * a clip polygon, plus two colour variants. The paint functions draw in the coordinates of the
 * setup pose, so their numbers must agree with what pose() works out from the bone table. BuildRig
 * lists the bones first, adds the foot targets, then reads pose() to weight the cape and hood.
 * Each part keeps its painter as a function of a palette, so one rig can be painted in either
 * variant's colours.
 */
#include <algorithm>
#include <cmath>

#include "Character.h"
#include "Sdf.h"

// The hooded explorer, standing facing right with the feet at y = 0 and the
// top of the hood near y = 128 (the game stands the skeleton on the bottom of
// a 128-unit collider). Every part is painted as it looks in this pose and
// placed on its bone by SkeletonWriter; far limbs are painted darker.

namespace skeleton {

namespace {

constexpr float kDegRad = 3.14159265358979f / 180;

// Keeps only the brightness of a colour and uses it to mix a dark and a pale blue. The curve lifts
// dark tones, so a luminance of 0.25 gives a factor of about 0.48, and from about 0.67 upward the
// clamp holds it at 1.
Rgb ghost(Rgb c) {
    const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Mix(Hex(0x12304a), Hex(0xb4f4ff), std::clamp(std::pow(lum, 0.75f) * 1.35f, 0.0f, 1.0f));
}

Material cloth(const Palette& p, Rgb base, Rgb shade, float grain = 0.06f) {
    Material m;
    m.outline = p.ink;
    m.base = base;
    m.shade = shade;
    m.grain = grain;
    m.topLight = 0.15f;
    return m;
}

Material metal(const Palette& p) {
    Material m;
    m.outline = p.ink;
    m.base = p.metal;
    m.shade = p.metalShade;
    m.grain = 0.03f;
    m.shine = 0.45f;
    m.bevel = 2.0f;
    return m;
}

// Base and shade are the same colour and there is no outline or grain, so the shape reads as a
// plain mark on top of what is already painted.
Material flat(Rgb c, float alpha) {
    Material m;
    m.base = m.shade = c;
    m.outlineWidth = 0;
    m.grain = 0;
    m.alpha = alpha;
    return m;
}

// Works on a copy, so the caller's palette is untouched. Eye, rune and ink are left out of the
// list and keep their full strength on darkened parts.
Palette darker(const Palette& p, float k) {
    Palette d = p;
    for (Rgb* c : {&d.cloak, &d.cloakShade, &d.lining, &d.tunic, &d.tunicShade, &d.leather, &d.trousers, &d.boots,
                   &d.skin, &d.metal, &d.metalShade})
        *c = Scale(*c, k);
    return d;
}

constexpr float kFar = 0.7f; // far limbs sit in the body's shadow

// One arm at shoulder x, from the shoulder (y 82) down to the hand (y 46).
void paintUpperArm(Canvas& c, const Palette& p, float x) {
    // Limb pieces overlap at the joints so that no gap opens when they bend. The elbow bone sits
    // at y 64; this capsule reaches down to about 61.9 and the forearm's reaches up to 68.2.
    c.paint(sdf::Capsule(x, 81, x, 66, 4.8f, 4.1f), cloth(p, p.tunic, p.tunicShade));
    c.paint(sdf::Ellipse(x - 0.5f, 81, 5.8f, 4.6f), cloth(p, p.cloak, p.cloakShade)); // mantle over the shoulder
}

void paintForearm(Canvas& c, const Palette& p, float x) {
    c.paint(sdf::Capsule(x, 64, x, 51, 4.2f, 3.6f), cloth(p, p.tunic, p.tunicShade));
    c.paint(sdf::RoundBox(x, 54.5f, 4.0f, 2.6f, 1.2f), cloth(p, p.leather, Scale(p.leather, 0.45f), 0.08f)); // bracer
}

void paintHand(Canvas& c, const Palette& p, float x) {
    Material skin = cloth(p, p.skin, Scale(p.skin, 0.55f), 0.02f);
    c.paint(sdf::Union(sdf::Ellipse(x, 46, 3.6f, 4.0f), sdf::Ellipse(x + 2.6f, 47.5f, 1.6f, 2.2f), 1.0f), skin);
}

void paintThigh(Canvas& c, const Palette& p, float x) {
    c.paint(sdf::Capsule(x, 49, x, 27, 6.2f, 4.9f), cloth(p, p.trousers, Scale(p.trousers, 0.45f)));
}

void paintShin(Canvas& c, const Palette& p, float x) {
    c.paint(sdf::Capsule(x, 26, x, 9, 4.8f, 3.9f), cloth(p, p.trousers, Scale(p.trousers, 0.45f)));
    c.paint(sdf::Capsule(x + 0.3f, 26.5f, x + 0.3f, 25.5f, 5.0f, 5.0f), cloth(p, Scale(p.trousers, 0.8f), Scale(p.trousers, 0.4f))); // knee patch
}

// The toe extends towards positive x, the way the character faces. The two wide boxes have a
// half-height equal to their centre y, which puts their bottom edge exactly on the ground at y 0.
void paintBoot(Canvas& c, const Palette& p, float x) {
    auto boot = sdf::Union(sdf::Union(sdf::Capsule(x, 11, x + 1.5f, 4, 4.8f, 4.6f), sdf::Ellipse(x + 6.5f, 3.6f, 5.5f, 3.6f), 2.0f),
                           sdf::RoundBox(x + 3, 1.3f, 8.5f, 1.3f, 1.0f), 1.0f);
    c.paint(boot, cloth(p, p.boots, Scale(p.boots, 0.4f), 0.05f));
    c.paint(sdf::RoundBox(x + 3, 1.0f, 8.6f, 1.0f, 0.8f), cloth(p, Scale(p.boots, 0.55f), Scale(p.boots, 0.3f))); // sole
    c.paint(sdf::RoundBox(x, 11.5f, 5.4f, 1.6f, 1.0f), cloth(p, p.leather, Scale(p.leather, 0.45f))); // cuff
}

void paintTorso(Canvas& c, const Palette& p) {
    // Tunic skirt below the belt, body, belt, strap, then the mantle at the collar.
    c.paint(sdf::Polygon({{-10, 56}, {10, 56}, {12.5f, 45.5f}, {-11.5f, 45.5f}}), cloth(p, Scale(p.tunic, 0.9f), p.tunicShade));
    c.paint(sdf::Capsule(0, 58, 0, 81, 9.6f, 10.2f), cloth(p, p.tunic, p.tunicShade));
    c.paint(sdf::RoundBox(0, 55.5f, 10.6f, 2.3f, 1.0f), cloth(p, p.leather, Scale(p.leather, 0.4f), 0.08f));
    c.paint(sdf::RoundBox(6.5f, 55.5f, 1.8f, 1.8f, 0.5f), metal(p)); // buckle
    c.paint(sdf::Capsule(-8, 84, 8, 58, 1.4f, 1.4f), cloth(p, p.leather, Scale(p.leather, 0.4f)));
    c.paint(sdf::RoundBox(-9.5f, 52, 3.2f, 4, 1.5f), cloth(p, p.leather, Scale(p.leather, 0.45f))); // satchel on the hip
    // Painted last so that the mantle covers the upper end of the strap at (-8, 84).
    c.paint(sdf::Ellipse(0, 86.5f, 11.5f, 5.2f), cloth(p, p.cloak, p.cloakShade));
}

// The point of the hood must lie along the hood tip bone, which starts at (-6, 113) and heads up
// and back, because BuildRig weights the mesh by distance along that bone.
void paintHood(Canvas& c, const Palette& p) {
    auto hood = sdf::Union(sdf::Union(sdf::Circle(0, 106, 14.5f), sdf::Capsule(-4, 110, -21, 124, 11, 1.6f), 4.0f),
                           sdf::Polygon({{-13.5f, 97}, {12.5f, 97}, {15, 88.5f}, {-15.5f, 88.5f}}), 3.0f);
    Material m = cloth(p, p.cloak, p.cloakShade);
    m.bevel = 5;
    c.paint(hood, m);
    Material seam = flat(p.cloakShade, 0.45f);
    c.paint(sdf::Capsule(-3, 119, -7, 96, 0.5f, 0.35f), seam);
    c.paint(sdf::Ellipse(8.2f, 104, 7.6f, 10.2f), cloth(p, p.lining, Scale(p.lining, 0.5f))); // lining round the face
    Material shadow = cloth(p, Hex(0x1a1014), Hex(0x070406), 0.02f);
    shadow.bevel = 6;
    shadow.outlineWidth = 0.5f;
    // Smaller than the lining ellipse and painted after it, so a rim of lining stays visible,
    // about 2.6 units wide at the back and 1 at the front.
    c.paint(sdf::Ellipse(9.0f, 103.5f, 5.8f, 8.6f), shadow);
}

void paintEye(Canvas& c, const Palette& p, float x, float size) {
    c.glow(x, 104, 3.2f * size, p.eye, 0.55f);
    c.paint(sdf::Ellipse(x, 104, 1.1f * size, 1.7f * size), flat(p.eye, 1.0f));
}

void paintCape(Canvas& c, const Palette& p) {
    auto cape = sdf::Polygon({{-11, 89}, {2.5f, 89}, {3.5f, 80}, {0.5f, 60}, {-1.5f, 42}, {-4, 31}, {-8, 34.5f}, {-12, 28.5f},
                              {-16, 34}, {-20.5f, 29.5f}, {-22.5f, 41}, {-19.5f, 61}, {-15.5f, 79}});
    Material m = cloth(p, p.cloak, p.cloakShade);
    m.bevel = 4;
    // Distances are negative inside, so subtracting 0.6 pushes the edge outward by that much and
    // rounds the sharp corners of the hem.
    c.paint([cape](float x, float y) { return cape(x, y) - 0.6f; }, m);
    Material fold = flat(p.cloakShade, 0.35f);
    for (float fx : {-15.0f, -9.5f, -4.5f}) c.paint(sdf::Capsule(fx + 2.5f, 84, fx - 1.5f, 34, 0.45f, 1.1f), fold);
    c.paint(sdf::Capsule(-21.5f, 40, -19, 60, 0.6f, 0.6f), flat(p.lining, 0.6f)); // lining shows at the edge
}

// Painted at x 2 because that is where the left arm hangs in the setup pose. It covers forearm and
// hand in one piece on the lower arm bone, so it does not bend at the wrist.
void paintGauntlet(Canvas& c, const Palette& p) {
    const float x = 2;
    c.paint(sdf::Capsule(x, 64, x, 51.5f, 5.7f, 5.0f), metal(p));
    Material ridge = flat(p.metalShade, 0.6f);
    for (float y : {61.0f, 57.0f, 53.0f}) c.paint(sdf::Capsule(x - 5, y, x + 5, y, 0.35f, 0.35f), ridge);
    c.paint(sdf::RoundBox(x + 0.5f, 45.5f, 5.2f, 5.4f, 2.6f), metal(darker(p, 0.9f)));
    for (float y : {47.5f, 45.0f, 42.5f}) c.paint(sdf::Capsule(x + 2, y, x + 5.5f, y, 0.3f, 0.3f), ridge);
    // The rune goes on after the ridges, since the ones at y 61 and 57 would otherwise cut across
    // it.
    c.paint(sdf::Polygon({{x, 62}, {x + 2.6f, 58.5f}, {x, 55}, {x - 2.6f, 58.5f}}), flat(p.rune, 1.0f));
    c.glow(x, 58.5f, 4.5f, p.rune, 0.35f);
}

// Uses the same centres as the rune and the hand plate in paintGauntlet; move them together. It is
// a separate additive part, so the glow can be shown apart from the metal.
void paintGauntletGlow(Canvas& c, const Palette& p) {
    c.glow(2, 58.5f, 9, p.rune, 0.9f);
    c.glow(2.5f, 45.5f, 6, p.rune, 0.35f);
}

} // namespace

Variant PlayerVariant() {
    Variant v;
    v.prefix = "character_";
    v.footstep = "character_Footsteps";
    // These values are matched to the palette's fields by position alone, so reordering either
    // side silently swaps colours.
    v.palette = {Hex(0xa3402f), Hex(0x4a1820), Hex(0xd1ac6a), Hex(0x5f7048), Hex(0x262d1e), Hex(0x74502f), Hex(0x3f4659),
                 Hex(0x3b2a21), Hex(0xe0a985), Hex(0xb8903c), Hex(0x4a3010), Hex(0x66f3ff), Hex(0xfff0b0), Hex(0x1a1216)};
    v.slotColor = "ffffffff";
    v.hasGauntlet = true;
    return v;
}

// Starts from the player's variant, so any field not overwritten here follows the player. Eye, ink
// and rune get their own colours instead of passing through ghost.
Variant CloneVariant() {
    Variant v = PlayerVariant();
    v.prefix = "clone_";
    v.footstep = "clone_Footsteps";
    Palette& p = v.palette;
    for (Rgb* c : {&p.cloak, &p.cloakShade, &p.lining, &p.tunic, &p.tunicShade, &p.leather, &p.trousers, &p.boots, &p.skin,
                   &p.metal, &p.metalShade})
        *c = ghost(*c);
    p.eye = Hex(0xeaffff);
    p.ink = Hex(0x0b2030);
    p.rune = Hex(0xffffff);
    v.slotColor = "d8f6ffdc"; // see-through and cold
    v.hasGauntlet = false;
    return v;
}

// Turns parent-relative bones into setup-pose positions and angles in one pass, with results in
// the same order as bones. Each parent must be listed before its children, because its result is
// read back from the output built so far.
std::vector<BonePose> Rig::pose() const {
    std::vector<BonePose> out;
    for (const BoneDef& b : bones) {
        if (b.parent.empty()) {
            out.push_back({b.x, b.y, b.rotation});
            continue;
        }
        const BonePose& p = out[size_t(boneIndex(b.parent))];
        const float c = std::cos(p.rotation * kDegRad), s = std::sin(p.rotation * kDegRad);
        // Turns the local offset by the parent's angle, then adds the parent's position. The neck,
        // at (34, 0) on a torso at (0, 52) turned 90 degrees, lands at (0, 86).
        out.push_back({p.x + c * b.x - s * b.y, p.y + s * b.x + c * b.y, p.rotation + b.rotation});
    }
    return out;
}

// Returns the first match, or -1 for an unknown name. Callers here cast the result straight to an
// index, so a name they pass must exist.
int Rig::boneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

Rig BuildRig() {
    // With the torso turned 90 degrees, x in its children runs up the body and positive y runs
    // towards the back. The hood tip at (21, 6) on the head therefore lands at (-6, 113). Arms and
    // cape add 180 degrees to hang down again.
    Rig r;
    // name, parent, x, y, rotation, length (parent space; the torso points up)
    r.bones = {
        {"root", "", 0, 0, 0, 0},
        {"character_hip", "root", 0, 52, 0, 6},
        {"character_torso", "character_hip", 0, 0, 90, 34},
        {"character_Neck", "character_torso", 34, 0, 0, 6},
        {"character_head", "character_Neck", 6, 0, 0, 30},
        {"character_hood_tip", "character_head", 21, 6, 54, 18},
        {"character_left_eye", "character_head", 12, -9, -90, 2},
        {"character_right_eye", "character_head", 12, -4, -90, 2},
        {"character_cape_top", "character_torso", 32, 6, 180, 22},
        {"character_cape_mid", "character_cape_top", 22, 0, 0, 20},
        {"character_cape_end", "character_cape_mid", 20, 0, 0, 14},
        {"character_right_shoulder", "character_torso", 30, 4, 180, 18},
        {"character_right_lower_arm", "character_right_shoulder", 18, 0, 0, 15},
        {"character_right_hand", "character_right_lower_arm", 15, 0, 0, 7},
        {"character_right_thigh", "character_hip", -3, -2, -90, 24},
        {"character_right_shin", "character_right_thigh", 24, 0, 0, 22},
        {"character_right_foot", "character_right_shin", 22, 0, 90, 9},
        {"character_left_thigh", "character_hip", 3, -2, -90, 24},
        {"character_left_shin", "character_left_thigh", 24, 0, 0, 22},
        {"character_left_foot", "character_left_shin", 22, 0, 90, 9},
        {"character_left_shoulder", "character_torso", 30, -2, 180, 18},
        {"character_left_lower_arm", "character_left_shoulder", 18, 0, 0, 15},
        {"character_left_hand", "character_left_lower_arm", 15, 0, 0, 7},
    };
    // Where each foot should stand: on the ground under the ankle. Animations that
    // plant the feet key these; gameplay may lift or tilt them to follow the ground.
    for (const char* side : {"left", "right"}) {
        const std::string s = side;
        // Copied before the bone list grows below. The ankles come out at (3, 4) and (-3, 4), and
        // since the root sits unrotated at the origin, these serve directly as the target's local
        // position.
        const BonePose ankle = r.pose()[size_t(r.boneIndex("character_" + s + "_foot"))];
        r.bones.push_back({"character_" + s + "_foot_target", "root", ankle.x, ankle.y, 0, 0});
        // Knees bend forward (the shin turns clockwise from the thigh); a little
        // softness keeps a nearly straight leg from snapping straight.
        r.iks.push_back({"character_" + s + "_leg", "character_" + s + "_thigh", "character_" + s + "_shin",
                         "character_" + s + "_foot_target", 2.5f});
        // In the setup pose the foot's angles add up to -90 + 0 + 90 = 0, the same as the
        // target's, so the copy does not disturb the standing pose.
        r.rotationCopies.push_back({"character_" + s + "_foot_flat", "character_" + s + "_foot", "character_" + s + "_foot_target"});
    }
    // Both wrappers capture the painter and its x by value, so the result can outlive BuildRig.
    // The x must match the limb's bone in the setup pose, such as -4 for the far arm.
    auto far = [](auto paint, float x) {
        return [paint, x](Canvas& c, const Palette& p) { paint(c, darker(p, kFar), x); };
    };
    auto near = [](auto paint, float x) { return [paint, x](Canvas& c, const Palette& p) { paint(c, p, x); }; };
    auto part = [](std::string slot, std::string bone, float x0, float y0, float x1, float y1,
                   std::function<void(Canvas&, const Palette&)> paint, bool shown = true, bool additive = false) {
        Part p;
        p.slot = std::move(slot);
        p.bone = std::move(bone);
        p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
        p.paint = std::move(paint);
        p.shownAtSetup = shown;
        p.additive = additive;
        return p;
    };
    // Taken once every bone is in place. The weights below store bone indices, so bones must not
    // be inserted or reordered after this.
    const std::vector<BonePose> pose = r.pose();
    // The cape hangs from a chain of three bones: each grid row follows the two
    // bones whose origins it lies between.
    Part cape = part("cape", "character_cape_top", -24, 26, 6, 91, paintCape);
    cape.mesh = true;
    cape.columns = 4;
    cape.rows = 6;
    const std::vector<int> chain = {r.boneIndex("character_cape_top"), r.boneIndex("character_cape_mid"),
                                    r.boneIndex("character_cape_end")};
    // The bone origins lie at y 84, 62 and 42. A vertex at y 73 is halfway between the first two
    // and gets 0.5 of each; one at y 51 gets 0.45 of the middle bone and 0.55 of the last. The
    // weights add up to 1.
    cape.weights = [chain, pose](float, float y) -> std::vector<std::pair<int, float>> {
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            const float ya = pose[size_t(chain[k])].y, yb = pose[size_t(chain[k + 1])].y;
            if (y >= ya) return {{chain[k], 1.0f}};
            if (y >= yb) {
                const float t = (ya - y) / (ya - yb);
                return {{chain[k], 1 - t}, {chain[k + 1], t}};
            }
        }
        // Below the last origin the hem follows the end bone alone.
        return {{chain.back(), 1.0f}};
    };
    // The hood's point flops on its own bone; the part round the face stays on the head.
    Part hood = part("head", "character_head", -27, 85, 19, 131, paintHood);
    hood.mesh = true;
    hood.columns = 6;
    hood.rows = 6;
    const int head = r.boneIndex("character_head"), tip = r.boneIndex("character_hood_tip");
    const BoneDef& tipDef = r.bones[size_t(tip)];
    // Captures copies of the tip's pose and length, since the rig they come from is local to
    // BuildRig.
    hood.weights = [head, tip, tipPose = pose[size_t(tip)], length = tipDef.length](float x, float y)
        -> std::vector<std::pair<int, float>> {
        const float c = std::cos(tipPose.rotation * kDegRad), s = std::sin(tipPose.rotation * kDegRad);
        // Projects the vertex onto the tip bone, giving 0 at its origin and 1 at its end. The
        // painted point at (-21, 124) gives about 1.03 and is clamped to the tip alone, while the
        // face at (9, 104) comes out negative and stays on the head.
        const float along = ((x - tipPose.x) * c + (y - tipPose.y) * s) / length;
        const float w = std::clamp(along, 0.0f, 1.0f);
        if (w <= 0) return {{head, 1.0f}};
        return {{head, 1 - w}, {tip, w}};
    };
    // Listed from back to front: cape, far arm, far leg, torso, near leg, head, eyes, near arm.
    // The four numbers are each part's box in setup-pose coordinates, so they must be adjusted
    // along with the shape its painter draws.
    r.parts = {
        cape,
        part("right_upper_arm", "character_right_shoulder", -10, 61, 2, 88, far(paintUpperArm, -4)),
        part("right_forearm", "character_right_lower_arm", -9, 46, 1, 69, far(paintForearm, -4)),
        part("right_hand", "character_right_hand", -9, 40, 2, 52, far(paintHand, -4)),
        part("right_thigh", "character_right_thigh", -10, 21, 4, 57, far(paintThigh, -3)),
        part("right_shin", "character_right_shin", -9, 3, 3, 32, far(paintShin, -3)),
        part("right_boot", "character_right_foot", -9, -1, 12, 15, far(paintBoot, -3)),
        part("torso", "character_torso", -15, 44, 14, 93, paintTorso),
        part("left_thigh", "character_left_thigh", -4, 21, 10, 57, near(paintThigh, 3)),
        part("left_shin", "character_left_shin", -3, 3, 9, 32, near(paintShin, 3)),
        part("left_boot", "character_left_foot", -3, -1, 18, 15, near(paintBoot, 3)),
        hood,
        part("right_eye", "character_right_eye", 1, 100, 7, 108, [](Canvas& c, const Palette& p) { paintEye(c, p, 4, 0.8f); }),
        part("left_eye", "character_left_eye", 5, 99, 13, 109, [](Canvas& c, const Palette& p) { paintEye(c, p, 9, 1.0f); }),
        part("left_upper_arm", "character_left_shoulder", -5, 61, 9, 88, near(paintUpperArm, 2)),
        part("left_forearm", "character_left_lower_arm", -4, 46, 8, 69, near(paintForearm, 2)),
        part("left_hand", "character_left_hand", -3, 40, 8, 52, near(paintHand, 2)),
        part("gauntlet", "character_left_lower_arm", -5, 38, 10, 71, paintGauntlet, false),
        part("gauntlet_glow", "character_left_lower_arm", -8, 35, 12, 69, paintGauntletGlow, false, true),
    };
    // The near eye glows only inside the shadow of the hood, however wide it opens.
    ClipDef face{"face_window", "character_head", "left_eye", "left_eye", {}};
    // Eight points on an ellipse that nearly matches the face shadow in paintHood, starting at
    // (15.6, 103.6). If that shadow moves, this has to follow.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) / 8 * 2 * 3.14159265f;
        face.polygon.push_back({9.2f + 6.4f * std::cos(a), 103.6f + 9.2f * std::sin(a)});
    }
    r.clips.push_back(face);
    return r;
}

} // namespace skeleton
