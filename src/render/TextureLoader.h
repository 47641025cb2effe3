#pragma once
// The texture catalogue: every image the game draws, by name.
//
//   Load           parse the list, decode+upload the first eight at once, start the
//                  workers (decode only), add the built-ins
//   FinishLoading  join the workers, upload their images, build every mip chain
//   BuildPairs     the two-layer textures of "textureArray"; sort the names
//
// Workers touch no GPU state: uploads need the main thread's context.
#include "platform/ImageFile.h"
#include "render/Texture.h"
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

    struct WorkerRange {
        int first = 0; // list index of its first entry
        int count = 0;
    };
    // Entries AtOnceCount.. split over `workers` threads: the first n mod workers get one more.
    static std::vector<WorkerRange> SplitWork(int entries, int workers = WorkerCount);
    // The part after the last "/", or without one after the last "\".
    static std::string CatalogueName(const std::string& path);

    TextureLoader() = default;
    ~TextureLoader();

    bool Load(const std::string& listPath = "Assets/Json/TextureList.json");
    void FinishLoading();
    void BuildPairs();
    // Quiet lookup when `report` is false.
    Texture* Find(const std::string& name, bool report = true);

    std::vector<std::string> names; // loaded names; sorted after BuildPairs
    std::unordered_map<std::string, std::unique_ptr<Texture>> catalogue;
    int workerCount = WorkerCount; // threads Load starts (benchmarks vary it)

private:
    struct Entry {
        int row = 1, col = 1;
        std::string path;
        bool valid = false;
    };
    struct Pending {
        Texture* texture;
        DecodedImage image;
    };
    struct PairEntry {
        std::string name, tex0, tex1;
    };
    void LoadOne(const Entry& entry, bool upload);
    void Insert(std::unique_ptr<Texture> texture, const std::string& key);
    void AddBuiltIns();

    std::mutex m_lock;
    std::vector<std::thread> m_workers;
    std::vector<Entry> m_entries;
    std::vector<PairEntry> m_pairs;
    std::vector<Pending> m_pending; // decoded by workers, uploaded in FinishLoading
    std::string m_listPath;
};
