#pragma once
// Files the game writes (settings, reports) replace the old file whole or not
// at all, whatever moment the process is stopped at.
#include <string>

// Writes `bytes` to a temporary file beside `path` under a name no other process
// uses, flushes it to the disk, renames it over `path` and flushes the folder.
// False with `error` set when a step fails; `path` is then untouched.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
