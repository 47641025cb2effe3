#pragma once
// Files the game writes: into a temporary file of a unique name beside the
// target (no other copy of the game picks the same one), flushed to the disk,
// then renamed over the target and the folder flushed, so a crash, a power cut
// or a full disk never leaves half a file.
#include <string>

// False (the target untouched, the temporary file removed) when any step fails,
// with what failed in `error` when it is given.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// The same for a file that must not replace another (reports): the finished
// file is linked in under `path` only when that name is free. False with
// `taken` set when it is not, so the caller can try the next name.
bool WriteNewFileAtomically(const std::string& path, const std::string& bytes, bool& taken);

// Moves a file to a name that is not taken; false, nothing moved, when `to`
// exists already or the move fails.
bool MoveWithoutReplacing(const std::string& from, const std::string& to);

// Whether files can be made in `folder`: a probe file is made and removed.
bool FolderWritable(const std::string& folder);
