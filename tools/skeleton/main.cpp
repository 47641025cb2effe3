// skeleton: writes the player's and the clone's Spine skeleton, atlas and
// atlas page into the game folder.
//   skeleton <output folder>   (e.g. <game>/Assets/Spine)

#include <cstdio>

#include "Character.h"
#include "SkeletonWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: skeleton <output folder>\n");
        return 1;
    }
    const std::string out = argv[1];
    const skeleton::Rig rig = skeleton::BuildRig();
    bool ok = true;
    for (const skeleton::Variant& v : {skeleton::PlayerVariant(), skeleton::CloneVariant()}) {
        const bool player = v.hasGauntlet;
        ok &= skeleton::WriteCharacter(rig, v, skeleton::BuildAnimations(v, rig), out + (player ? "/Player" : "/Clone"),
                                       player ? "player" : "clone");
    }
    return ok ? 0 : 1;
}
