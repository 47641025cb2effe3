#pragma once
// Paints the rig's parts into one atlas page and writes the three files the
// game reads: <name>.json (Spine 3.8 skeleton), <name>.atlas, <name>.png.

#include <string>
#include <vector>

#include "Character.h"

namespace skeleton {

// False (with a line on standard output) when a file cannot be written.
bool WriteCharacter(const Rig& rig, const Variant& variant, const std::vector<AnimationDef>& animations,
                    const std::string& directory, const std::string& name);

} // namespace skeleton
