// soundgen: synthesises every sound effect and music loop of the game into
// <game folder>/Assets/Sounds, effects as 16-bit WAV, music as OGG Vorbis.
//
//   soundgen <game folder> [files the catalogue expects, e.g. Assets/Sounds/jump.wav ...]
// A file the catalogue expects that no recipe makes is an error.
#include "Sounds.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sndfile.h>
#include <thread>

namespace {

bool Write(const std::string& path, const std::vector<float>& interleaved, int channels, int format) {
    SF_INFO info = {};
    info.samplerate = synth::kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
        double quality = 0.45;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    // In blocks: the Vorbis encoder takes stack in proportion to one write, and a
    // minute of music in one write overflows a worker thread's stack.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels), block = 8192;
    bool ok = true;
    for (sf_count_t at = 0; ok && at < frames; at += block) {
        sf_count_t n = std::min(block, frames - at);
        ok = sf_writef_float(file, interleaved.data() + at * channels, n) == n;
    }
    sf_close(file);
    if (!ok)
        std::fprintf(stderr, "soundgen: short write to %s\n", path.c_str());
    return ok;
}

bool MakeEffect(const EffectRecipe& recipe, const std::string& folder) {
    synth::Rng rng(recipe.seed);
    synth::Mono sound = recipe.make(rng);
    if (!recipe.loop)
        synth::Declick(sound);
    synth::Normalise(sound, 0.7f);
    return Write(folder + recipe.file, sound, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

bool MakeMusic(const MusicRecipe& recipe, const std::string& folder) {
    synth::Stereo music = recipe.make();
    std::vector<float> interleaved(music.size() * 2);
    for (size_t i = 0; i < music.size(); ++i) {
        interleaved[2 * i] = music.l[i];
        interleaved[2 * i + 1] = music.r[i];
    }
    return Write(folder + recipe.file, interleaved, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen <game folder> [expected files...]\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/Assets/Sounds/";
    bool known = true;
    for (int i = 2; i < argc; ++i) {
        std::string expected = argv[i];
        auto made = [&](const char* file) { return expected == std::string("Assets/Sounds/") + file; };
        bool found = std::any_of(EffectRecipes().begin(), EffectRecipes().end(), [&](auto& r) { return made(r.file); }) ||
                     std::any_of(MusicRecipes().begin(), MusicRecipes().end(), [&](auto& r) { return made(r.file); });
        if (!found) {
            std::fprintf(stderr, "soundgen: the sound catalogue names %s, which no recipe makes\n", argv[i]);
            known = false;
        }
    }
    if (!known)
        return 1;
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    // Longest first, spread over the cores.
    std::vector<std::function<bool()>> jobs;
    for (const MusicRecipe& r : MusicRecipes())
        jobs.push_back([&r, folder] { return MakeMusic(r, folder); });
    for (const EffectRecipe& r : EffectRecipes())
        jobs.push_back([&r, folder] { return MakeEffect(r, folder); });
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([&] {
            for (size_t job; (job = next++) < jobs.size();)
                if (!jobs[job]())
                    ok = false;
        });
    for (std::thread& w : workers)
        w.join();
    return ok ? 0 : 1;
}
