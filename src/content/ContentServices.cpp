#include "content/ContentServices.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "physics/AABBTree.h"

namespace {
// Calls into systems still being written; each becomes a call into its system
// when that system exists.
Texture* FindTexture(const std::string& name) { return nullptr; }
Mesh* FindDynamicMesh(const std::string& name) { return nullptr; }
Mesh* CreateStaticMesh(const std::string& name, const std::vector<VertexPCT>& vertices,
                       const std::vector<uint32_t>& indices) {
    return nullptr;
}
bool IsSongPlaying(const std::string& song) { return false; }
void PlaySong(const std::string& song, float fadeInSeconds) {}
void FadeOutSong(const std::string& song, float fadeOutSeconds) {}
} // namespace

ContentServices EngineContentServices() {
    ContentServices s;
    s.findTexture = FindTexture;
    s.findDynamicMesh = FindDynamicMesh;
    s.createStaticMesh = CreateStaticMesh;
    s.screenWidth = [] {
        EngineSystem* window = GetEngine().window;
        return window ? window->width : 0.0f;
    };
    s.insertStatic = [](const Collider& c) {
        if (AABBTree* tree = GetEngine().aabbTree)
            tree->Insert(c);
    };
    s.clearStatic = [] {
        if (AABBTree* tree = GetEngine().aabbTree)
            tree->Clear();
    };
    s.isPlaying = IsSongPlaying;
    s.playSong = PlaySong;
    s.fadeOutSong = FadeOutSong;
    return s;
}
