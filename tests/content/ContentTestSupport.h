#pragma once
// Shared pieces of the content tests: files written into a fresh folder, a
// texture catalogue stand-in, and services that record what loaders ask for.
#include "content/ContentServices.h"
#include "physics/Collider.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A folder of its own for each test, with the files a test writes into it.
class ContentFolder {
public:
    ContentFolder();
    std::string Write(const std::string& name, const std::string& text); // returns the path
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct RecordingServices {
    std::map<std::string, std::unique_ptr<Texture>> textures; // what findTexture knows
    std::vector<Collider> statics;                            // insertStatic calls
    std::vector<std::string> songsStarted, songsFaded;
    std::string playing;                                      // the song isPlaying answers for
    float screenWidth = 1280;
    std::map<std::string, Mesh> meshes;                       // what findDynamicMesh knows

    // A texture of rows x columns frames.
    Texture* AddTexture(const std::string& name, int rows, int columns);
    ContentServices Services();
};
