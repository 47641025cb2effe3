#pragma once
// Files the game writes: into a temporary file of a unique name beside the
// target, flushed to the disk, then renamed over the target, so a crash or a
// full disk never leaves half a file.
#include <string>

// False (the target untouched, the temporary file removed) when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
