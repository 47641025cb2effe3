#pragma once
// The texture catalogue: every image the game draws, by name.
//
//   Load           parse the list, start the workers, wait for the images listed
//                  among the first eight (the logo's) and upload them, add the built-ins
//   UploadDecoded  upload what the workers have finished (each frame, between frames)
//   FinishLoading  help the workers until every image is decoded, upload the rest
//   BuildPairs     the two-layer textures of "textureArray"; sort the names
//
// A name listed more than once is decoded once, from its last entry (the one
// that would be left in the catalogue). Workers decode an image and build its
// mip chain; they touch no GPU state: every upload, and every change to the
// catalogue, is made on the main thread, which owns the GL context.
#include "platform/ImageFile.h"
#include "render/Texture.h"
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class TextureLoader {
public:
    static constexpr int WorkerCount = 8;
    static constexpr int AtOnceCount = 8;

    // The part after the last "/", or without one after the last "\".
    static std::string CatalogueName(const std::string& path);

    TextureLoader() = default;
    ~TextureLoader();

    bool Load(const std::string& listPath = "Assets/Json/TextureList.json");
    void UploadDecoded();
    void FinishLoading();
    void BuildPairs();
    // Quiet lookup when `report` is false.
    Texture* Find(const std::string& name, bool report = true);

    std::vector<std::string> names; // one per loaded list entry; sorted after BuildPairs
    std::unordered_map<std::string, std::unique_ptr<Texture>> catalogue;
    int workerCount = WorkerCount; // threads Load starts (benchmarks vary it)

private:
    struct Entry {
        int row = 1, col = 1;
        std::string path;
        bool valid = false;
    };
    // One distinct catalogue name: decoded once, from the last entry naming it.
    struct Job {
        size_t entry;     // index in m_entries
        std::string key;  // catalogue name
        int listed = 0;   // valid entries that name it (each appends the name)
        bool atOnce = false;
    };
    struct Decoded {
        size_t job;
        bool ok = false;
        uint32_t levels = 0;
        DecodedImage image; // the whole mip chain, level 0 first
    };
    struct PairEntry {
        std::string name, tex0, tex1;
    };
    enum class Until { Ready, AtOnceDone, AllDone };
    void PlanJobs();
    void StartWorkers();
    // Takes the next job below `limit` and decodes it; false when there was none.
    bool DecodeNext(size_t limit);
    // Uploads what is ready; then, until the jobs named are all in, helps decoding
    // or waits for the workers.
    void UploadUntil(Until until);
    void Upload(Decoded& decoded);
    void Insert(std::unique_ptr<Texture> texture, const std::string& key, int listed);
    void AddBuiltIns();
    void JoinWorkers();

    std::mutex m_lock; // the job counter's results and the decoded images waiting
    std::condition_variable m_decodedOne;
    std::vector<std::thread> m_workers;
    std::vector<Entry> m_entries;
    std::vector<Job> m_jobs;         // the at-once ones first
    size_t m_atOnceJobs = 0;
    std::atomic<size_t> m_nextJob{0}; // the next job a decoder takes
    std::vector<Decoded> m_decoded;  // waiting for the main thread
    std::vector<Decoded> m_uploading; // taken from m_decoded for uploading
    size_t m_uploadedCount = 0, m_uploadedAtOnce = 0;
    std::vector<PairEntry> m_pairs;
    std::string m_listPath;
};
