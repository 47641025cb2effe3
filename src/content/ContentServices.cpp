/*
 * Connects content loading to the running engine by filling a ContentServices with functions that
 * forward to its systems. Each function looks its system up in the engine registry when it is
 * called, so the set can be made before the systems exist. If a system is absent, lookups give
 * null, false or 0 and actions do nothing.
 */
#include "content/ContentServices.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "audio/AudioSystem.h"
#include "physics/AABBTree.h"
#include "render/Graphics.h"
#include "render/TextureLoader.h"

namespace {
Texture* FindTexture(const std::string& name) {
    TextureLoader* textures = GetEngine().textures;
    return textures ? textures->Find(name) : nullptr;
}
Mesh* FindDynamicMesh(const std::string& name) {
    Graphics* graphics = GetEngine().graphics;
    return graphics ? graphics->GetDynamicMesh(name) : nullptr;
}
Mesh* CreateStaticMesh(const std::string& name, const std::vector<VertexPCT>& vertices,
                       const std::vector<uint32_t>& indices) {
    Graphics* graphics = GetEngine().graphics;
    if (!graphics)
        return nullptr;
    return graphics->CreateMesh(name, vertices.data(), indices.data(), static_cast<uint32_t>(vertices.size()),
                                static_cast<uint32_t>(indices.size()), false);
}
bool IsSongPlaying(const std::string& song) {
    AudioSystem* audio = GetEngine().audio;
    return audio && audio->IsPlaying(song);
}
// Play comes first because the fade is then asked for by song name and needs the song to be
// started.
void PlaySong(const std::string& song, float fadeInSeconds) {
    if (AudioSystem* audio = GetEngine().audio) {
        audio->Play(song, NoEntity, false);
        audio->FadeIn(song, fadeInSeconds);
    }
}
// Both calls get the same length, so the song stops as its fade reaches 0 instead of running on
// silently.
void FadeOutSong(const std::string& song, float fadeOutSeconds) {
    if (AudioSystem* audio = GetEngine().audio) {
        audio->FadeTo(song, 0.0f, fadeOutSeconds);
        audio->StopAfter(song, fadeOutSeconds);
    }
}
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
