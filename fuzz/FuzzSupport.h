#pragma once
// What the fuzzers share: a private folder for the files they hand the loaders
// (every loader reads from a path), and a world to load objects into.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ObjectLoader;
class World;

// A fresh folder of this process, removed at exit; ends with "/".
const std::string& FuzzFolder();
// Writes `size` bytes to `name` in the folder (sub-folders made as needed); the path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFuzzFile(const std::string& name, const std::string& text);
// Copies a file of the source tree into the folder under `name`.
void CopyIntoFuzzFolder(const std::string& sourceRelative, const std::string& name);
// Runs the rest of the process in the folder: paths a mutated file names are
// looked up there, not among the game's content.
void EnterFuzzFolder();
// One world with every manager, made on first use.
World& FuzzWorld();
// The shipped prefab catalogue, read once, making objects in FuzzWorld.
ObjectLoader& ShippedPrefabs();
// Destroys the entities and compacts every store, so runs do not pile up.
void ClearFuzzWorld(std::vector<uint32_t>& entities);
// Fails the run: a property the loaders promise does not hold.
[[noreturn]] void FuzzFail(const std::string& what);
