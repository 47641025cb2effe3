/*
 * Creates the temporary folders and the recording services for the content tests. The functions
 * made by Services capture the RecordingServices object by address, so it must stay in place and
 * outlive each ContentServices taken from it.
 */
#include "ContentTestSupport.h"
#include <atomic>
#include <filesystem>
#include <unistd.h>

ContentFolder::ContentFolder() {
    // The process id separates test programs running side by side, and the counter separates
    // folders within one program.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("varnhold-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    m_path = dir.string() + "/";
}

std::string ContentFolder::Write(const std::string& name, const std::string& text) {
    std::string file = m_path + name;
    // Lets a name contain subfolders, since opening a file for writing does not create them.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

Texture* RecordingServices::AddTexture(const std::string& name, int rows, int columns) {
    auto t = std::make_unique<Texture>();
    t->name = name;
    t->SetGrid(rows, columns);
    // Taken before the move, which leaves t empty. Adding the same name again destroys the earlier
    // texture and its pointers.
    Texture* raw = t.get();
    textures[name] = std::move(t);
    return raw;
}

ContentServices RecordingServices::Services() {
    ContentServices s;
    s.findTexture = [this](const std::string& name) -> Texture* {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second.get();
    };
    s.findDynamicMesh = [this](const std::string& name) -> Mesh* {
        auto it = meshes.find(name);
        return it == meshes.end() ? nullptr : &it->second;
    };
    s.createStaticMesh = [](const std::string&, const std::vector<VertexPCT>&, const std::vector<uint32_t>&) -> Mesh* {
        return nullptr;
    };
    s.screenWidth = [this] { return screenWidth; };
    s.insertStatic = [this](const Collider& c) { statics.push_back(c); };
    s.clearStatic = [this] { statics.clear(); };
    // An empty name is never playing, even though `playing` itself starts out empty.
    s.isPlaying = [this](const std::string& song) { return !song.empty() && song == playing; };
    s.playSong = [this](const std::string& song, float) {
        // Setting `playing` here makes a second request for the same song visible to isPlaying,
        // while a fade leaves it unchanged.
        songsStarted.push_back(song);
        playing = song;
    };
    s.fadeOutSong = [this](const std::string& song, float) { songsFaded.push_back(song); };
    return s;
}
