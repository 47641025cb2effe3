#pragma once
// What content loading asks of other systems: textures and meshes by name, the
// screen width, the static collision store and the music. Loaders hold one of
// these so tests can answer for systems that are not running.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Texture;
struct Mesh;
struct Collider;
struct VertexPCT;

struct ContentServices {
    std::function<Texture*(const std::string& name)> findTexture;
    std::function<Mesh*(const std::string& name)> findDynamicMesh;
    // A static mesh owned by the graphics system, or null without a device.
    std::function<Mesh*(const std::string& name, const std::vector<VertexPCT>& vertices,
                        const std::vector<uint32_t>& indices)>
        createStaticMesh;
    std::function<float()> screenWidth; // window width in pixels
    std::function<void(const Collider& collider)> insertStatic;
    std::function<void()> clearStatic;
    // Music: is it playing, start with a fade-in, fade out and stop after `seconds`.
    std::function<bool(const std::string& song)> isPlaying;
    std::function<void(const std::string& song, float fadeInSeconds)> playSong;
    std::function<void(const std::string& song, float fadeOutSeconds)> fadeOutSong;
};

// Services that go through the engine registry.
ContentServices EngineContentServices();
