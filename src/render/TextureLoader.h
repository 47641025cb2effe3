#pragma once
// The texture catalogue: every image the game draws, by name.
//
//   Load           parse the list, make a record for every name, decode and upload
//                  the images listed among the first eight (the logo's), add the built-ins
//   Resident       a record's device texture; its image is decoded and uploaded the
//                  first time it is asked for (the first draw)
//   Prefetch       start decoding a record's image on a worker ahead of its first draw
//   UploadDecoded  upload what the workers have finished (between frames)
//   FinishLoading  every image asked for so far is in; from now on mips are used
//   BuildPairs     the two-layer textures of "textureArray"; sort the names
//
// An image takes memory from its first draw on, not from start-up: a room draws
// only what it shows. A name listed more than once is decoded once, from its
// last entry (the one that is left in the catalogue). Workers decode an image
// and build its mip chain; they touch no GPU state: every upload, and every
// change to a record, is made on the main thread, which owns the GL context.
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
    uint32_t Resident(const Texture& texture);
    void Prefetch(const Texture& texture);
    void UploadDecoded();
    void FinishLoading();
    // Every image in now, as at the first draw (benchmarks that time decoding).
    void LoadEverything();
    void BuildPairs();
    // Quiet lookup when `report` is false.
    Texture* Find(const std::string& name, bool report = true);

    std::vector<std::string> names; // one per listed entry; sorted after BuildPairs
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
        Texture* record = nullptr; // its catalogue record
    };
    // Idle until asked for; Queued for a worker; Decoding; ToUpload, decoded and
    // waiting for the main thread; Done, uploaded (or failed).
    enum State : uint8_t { Idle, Queued, Decoding, ToUpload, Done };
    struct Decoded {
        size_t job;
        bool ok = false;
        uint32_t levels = 0;
        DecodedImage image; // the whole mip chain, level 0 first
    };
    struct PairEntry {
        std::string name, tex0, tex1;
    };
    void PlanJobs();
    void StartWorkers();
    void WorkerLoop();
    // Marks an idle job queued for the workers; false when it was not idle.
    bool Enqueue(size_t job);
    // Takes a job still queued and decodes it on this thread; false when none was.
    bool DecodeQueued();
    void Decode(size_t job);
    // Uploads what is ready; then, until the job is in (or all asked for are,
    // or the logo's), helps decoding or waits for the workers.
    enum class Until { Ready, Job, AtOnceDone, AllAskedDone };
    void UploadUntil(Until until, size_t job = 0);
    void Upload(Decoded& decoded);
    void Insert(std::unique_ptr<Texture> texture, const std::string& key, int listed);
    void AddBuiltIns();
    void StopWorkers();

    std::mutex m_lock; // the queue, the job states' changes, the decoded images waiting
    std::condition_variable m_work;       // a job was queued, or the workers must stop
    std::condition_variable m_decodedOne; // an image was decoded
    std::vector<std::thread> m_workers;
    bool m_stop = false;
    std::vector<Entry> m_entries;
    std::vector<Job> m_jobs;            // the at-once ones first
    std::unique_ptr<std::atomic<uint8_t>[]> m_state; // per job; read without the lock
    std::vector<uint32_t> m_views;      // per job once Done; main thread only
    std::vector<uint32_t> m_levels;     // per job: levels of its mip chain
    bool m_finished = false;            // FinishLoading ran: mips are used from now on
    std::vector<size_t> m_queue;        // jobs queued, in order; m_queueHead the next
    size_t m_queueHead = 0;
    size_t m_atOnceJobs = 0;
    size_t m_asked = 0;                 // jobs that left Idle
    size_t m_uploaded = 0, m_uploadedAtOnce = 0;
    std::vector<Decoded> m_decoded;     // waiting for the main thread
    std::vector<Decoded> m_uploading;   // taken from m_decoded for uploading
    std::vector<PairEntry> m_pairs;
    std::string m_listPath;
};
