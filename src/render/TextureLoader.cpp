/*
 * Turns a JSON list into catalogue records and, job by job, into device textures. Load plans one
 * job per distinct name, starts the workers and sees the at-once jobs through; later Resident,
 * Prefetch or LoadEverything puts further jobs on the same queue. A decoded image passes through
 * m_decoded to Upload, which completes the record and stores the handle in m_views. The main
 * thread waits in UploadUntil, which decodes queued jobs itself before it sleeps, so loading goes
 * on even without workers. BuildPairs looks its layers up in the catalogue, so it has to follow
 * Load.
 */
#include "render/TextureLoader.h"
#include "core/Engine.h"
#include "core/JsonFile.h"
#include "render/Graphics.h"
#include "render/MipChain.h"
#include <rapidjson/document.h>
#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {
// Null without a Graphics or without its device; callers then skip the device work but keep the
// records and counters going.
GraphicsDevice* Device() {
    Graphics* g = GetEngine().graphics;
    return g ? g->Device() : nullptr;
}
} // namespace

TextureLoader::~TextureLoader() { StopWorkers(); }

// Workers finish the image in hand and quit; jobs still queued stay where they are.
void TextureLoader::StopWorkers() {
    {
        // The flag changes under the lock: otherwise a worker that has just tested its wait
        // condition, but is not asleep yet, could miss the notify and never be joined.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
    // Cleared again, or workers started later would quit at once.
    m_stop = false;
}

// The backslash is tried only when there is no slash at all: "a/b\c.png" gives "b\c.png", while
// "a\c.png" gives "c.png".
std::string TextureLoader::CatalogueName(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// False only when ReadJsonFile flags the list as missing. If reading fails in another way, the
// built-ins are still added and the load counts as done.
bool TextureLoader::Load(const std::string& listPath) {
    m_listPath = listPath;
    rapidjson::Document doc;
    bool missing = false;
    const char* list = listPath.c_str();
    if (!ReadJsonFile(listPath, doc, &missing)) {
        if (missing)
            return false;
        AddBuiltIns();
        return true;
    }

    m_entries.clear();
    auto textures = doc.FindMember("textures");
    if (textures != doc.MemberEnd() && !textures->value.IsArray())
        std::printf("%s: \"textures\" is not an array\n", list);
    if (textures != doc.MemberEnd() && textures->value.IsArray()) {
        int i = 0;
        for (const auto& item : textures->value.GetArray()) {
            Entry e;
            auto row = item.IsObject() ? item.FindMember("row") : item.MemberEnd();
            auto col = item.IsObject() ? item.FindMember("col") : item.MemberEnd();
            auto path = item.IsObject() ? item.FindMember("path") : item.MemberEnd();
            // Tested in the order path, row, col, so one bad entry reports only its first bad key.
            const char* bad = !item.IsObject()                                          ? "(entry)"
                              : path == item.MemberEnd() || !path->value.IsString()     ? "path"
                              : row == item.MemberEnd() || !row->value.IsInt()          ? "row"
                              : col == item.MemberEnd() || !col->value.IsInt()          ? "col"
                                                                                        : nullptr;
            if (bad) {
                std::printf("%s: textures[%d] key \"%s\" is missing or of the wrong type; skipped\n", list, i, bad);
            } else {
                e.row = row->value.GetInt();
                e.col = col->value.GetInt();
                // The limit keeps rows x columns at 1024 x 1024 = 1048576 or less, far inside the
                // int32_t of SetGrid. Only the grid is dropped; the image stays in the list.
                if (e.row < 1 || e.col < 1 || e.row > 1024 || e.col > 1024) {
                    std::printf("%s: textures[%d] \"row\"/\"col\" out of range; using 1 x 1\n", list, i);
                    e.row = e.col = 1;
                }
                e.path = path->value.GetString();
                e.valid = true;
            }
            // Bad entries are stored too, with valid false, so an index in m_entries is the
            // position in the list. The at-once test in PlanJobs counts those positions.
            m_entries.push_back(e);
            ++i;
        }
    }
    m_pairs.clear();
    auto pairs = doc.FindMember("textureArray");
    if (pairs != doc.MemberEnd() && pairs->value.IsArray()) {
        int i = 0;
        for (const auto& item : pairs->value.GetArray()) {
            const char* keys[3] = {"name", "tex0", "tex1"};
            std::string values[3];
            bool ok = item.IsObject();
            for (int k = 0; ok && k < 3; ++k) {
                auto m = item.FindMember(keys[k]);
                ok = m != item.MemberEnd() && m->value.IsString();
                if (ok)
                    values[k] = m->value.GetString();
                else
                    std::printf("%s: textureArray[%d] key \"%s\" is missing or not a string; skipped\n", list, i,
                                keys[k]);
            }
            // Only the types are checked here; whether both layers exist is settled in BuildPairs.
            if (ok)
                m_pairs.push_back({values[0], values[1], values[2]});
            ++i;
        }
    }

    PlanJobs();
    StartWorkers();
    // PlanJobs has moved the at-once jobs to the front, so they are indices 0 to m_atOnceJobs - 1.
    for (size_t job = 0; job < m_atOnceJobs; ++job)
        Enqueue(job);
    UploadUntil(Until::AtOnceDone); // the logo shows on the first frame
    AddBuiltIns();
    return true;
}

void TextureLoader::PlanJobs() {
    // Workers read m_jobs, m_state and m_queue, so none may be running while these are rebuilt.
    StopWorkers();
    m_jobs.clear();
    std::unordered_map<std::string, size_t> jobOf;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].valid)
            continue;
        std::string key = CatalogueName(m_entries[i].path);
        // Entries 0 "a/x.png", 1 "b/y.png", 2 "c/x.png" give two jobs: x.png with entry 2 and
        // listed 2, y.png with entry 1 and listed 1. Whether a job is at-once follows from the
        // first entry of its name, so x.png keeps the flag it got from entry 0.
        auto [at, added] = jobOf.emplace(key, m_jobs.size());
        if (added) {
            m_jobs.push_back({i, std::move(key), 1, i < static_cast<size_t>(AtOnceCount)});
        } else {
            // A later entry of a name replaces the earlier one: only the last is decoded.
            Job& job = m_jobs[at->second];
            job.entry = i;
            ++job.listed;
        }
    }
    // Stable, so list order holds within both groups. Job indices are final only from here on;
    // those in jobOf no longer fit.
    std::stable_partition(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.atOnce; });
    m_atOnceJobs = static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.atOnce; }));
    // Atomics can be neither copied nor moved, which rules out resizing a vector of them; each
    // plan gets a new array.
    m_state = std::make_unique<std::atomic<uint8_t>[]>(m_jobs.size());
    for (size_t j = 0; j < m_jobs.size(); ++j)
        m_state[j] = Idle;
    m_views.assign(m_jobs.size(), 0);
    m_levels.assign(m_jobs.size(), 1);
    m_finished = false;
    m_queue.clear();
    m_queue.reserve(m_jobs.size()); // each job is queued at most once: no allocation later
    m_queueHead = 0;
    m_asked = m_uploaded = m_uploadedAtOnce = 0;
    m_decoded.clear();
    m_decoded.reserve(m_jobs.size());
    // Both lists get the full capacity because UploadUntil swaps them.
    m_uploading.reserve(m_jobs.size());

    // Every name has its record from the start; its image comes with its first use.
    for (size_t j = 0; j < m_jobs.size(); ++j) {
        Job& job = m_jobs[j];
        const Entry& entry = m_entries[job.entry];
        auto texture = std::make_unique<Texture>();
        texture->name = entry.path;
        texture->SetGrid(entry.row, entry.col);
        texture->format = TextureFormat::RGBA8_sRGB;
        texture->loader = this;
        texture->imageJob = static_cast<int32_t>(j);
        Insert(std::move(texture), job.key, job.listed);
        // Taken from the catalogue and not from texture: when the key was already there, Insert
        // kept the old record and only copied the contents over.
        job.record = catalogue[job.key].get();
    }
}

void TextureLoader::StartWorkers() {
    // One thread is tried even when workerCount is 0 or negative.
    for (int w = 0; w < std::max(workerCount, 1); ++w) {
        try {
            m_workers.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error& e) {
            // The main thread decodes what no worker takes.
            std::printf("Error creating thread: %d\n", e.code().value());
            break;
        }
    }
}

void TextureLoader::WorkerLoop() {
    for (;;) {
        size_t job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // A stop also wakes a worker whose queue is empty, and it is tested before a job is
            // taken.
            m_work.wait(hold, [this] { return m_stop || m_queueHead < m_queue.size(); });
            if (m_stop)
                return;
            job = m_queue[m_queueHead++];
            if (m_state[job] != Queued)
                continue; // the main thread took it meanwhile
            m_state[job] = Decoding;
        }
        // Runs with the lock released, so several images can be decoded at once.
        Decode(job);
    }
}

// Testing for Idle and changing to Queued are one step under the lock, so a job is queued and
// counted in m_asked once. UploadUntil relies on that when it compares m_uploaded with m_asked.
bool TextureLoader::Enqueue(size_t job) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_state[job] != Idle)
            return false;
        m_state[job] = Queued;
        m_queue.push_back(job);
        ++m_asked;
    }
    m_work.notify_one();
    return true;
}

// Takes the oldest queued job, which need not be the one the caller is after. False does not mean
// that all is decoded: workers may still be busy with jobs they took.
bool TextureLoader::DecodeQueued() {
    size_t job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        while (m_queueHead < m_queue.size() && m_state[m_queue[m_queueHead]] != Queued)
            ++m_queueHead;
        if (m_queueHead == m_queue.size())
            return false;
        job = m_queue[m_queueHead++];
        m_state[job] = Decoding;
    }
    Decode(job);
    return true;
}

void TextureLoader::Decode(size_t job) {
    Decoded decoded;
    decoded.job = job;
    // Lists written on Windows separate folders with backslashes.
    std::string file = m_entries[m_jobs[job].entry].path;
    std::replace(file.begin(), file.end(), '\\', '/');
    decoded.ok = DecodeImageFile(file, decoded.image);
    if (decoded.ok)
        decoded.levels = BuildMipChain(decoded.image.width, decoded.image.height, decoded.image.pixels);
    {
        // The state and the result are published together, for a failed decode too. A job that
        // never reached m_decoded would leave UploadUntil waiting for it.
        std::lock_guard<std::mutex> hold(m_lock);
        m_state[job] = ToUpload;
        m_decoded.push_back(std::move(decoded));
    }
    m_decodedOne.notify_all();
}

uint32_t TextureLoader::Resident(const Texture& texture) {
    // Built-ins have no job and hold their handle themselves.
    if (texture.imageJob < 0 || texture.loader != this)
        return texture.view;
    const size_t job = static_cast<size_t>(texture.imageJob);
    // Done is set on the main thread after m_views is filled, so this test needs no lock.
    if (m_state[job] != Done) {
        if (Enqueue(job)) // nobody asked before: decode it here rather than wait for a worker
            DecodeQueued();
        UploadUntil(Until::Job, job);
    }
    // Not texture.view: the caller may hold a copy made before the upload, as the layers of a pair
    // can be, and its view would still be 0.
    return m_views[job];
}

// Queues and returns without waiting. The unlocked test only spares the lock for jobs already
// asked for; Enqueue tests again under it.
void TextureLoader::Prefetch(const Texture& texture) {
    if (texture.imageJob >= 0 && texture.loader == this && m_state[static_cast<size_t>(texture.imageJob)] == Idle)
        Enqueue(static_cast<size_t>(texture.imageJob));
}

void TextureLoader::UploadDecoded() {
    // With nothing outstanding this costs one comparison and no lock; otherwise Ready makes a
    // single pass and does not wait.
    if (m_uploaded < m_asked)
        UploadUntil(Until::Ready);
}

// Each round uploads what has arrived, tests the goal, then decodes one queued job or sleeps. The
// jobs waited for must have been enqueued before, since an Idle job would never arrive.
void TextureLoader::UploadUntil(Until until, size_t job) {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The lock is held for the swap alone, so workers can deliver while the uploads run.
            // m_uploading is empty here and gives m_decoded its spare capacity.
            m_uploading.swap(m_decoded);
        }
        for (Decoded& d : m_uploading)
            Upload(d);
        m_uploading.clear();
        const bool done = until == Until::Ready                                  ? true
                          : until == Until::Job                                  ? m_state[job] == Done
                          : until == Until::AtOnceDone                           ? m_uploadedAtOnce == m_atOnceJobs
                                                                                 : m_uploaded == m_asked;
        if (done)
            return;
        // Waiting is time the main thread can decode in, too.
        if (!DecodeQueued()) {
            // With the queue empty, a job still missing is with a worker or already delivered, so
            // an image is bound to come. The condition catches one delivered before the lock was
            // taken.
            std::unique_lock<std::mutex> hold(m_lock);
            m_decodedOne.wait(hold, [this] { return !m_decoded.empty(); });
        }
    }
}

void TextureLoader::Upload(Decoded& d) {
    const Job& job = m_jobs[d.job];
    const Entry& entry = m_entries[job.entry];
    Texture& texture = *job.record;
    if (!d.ok) {
        std::printf("cannot load texture! %s \n", entry.path.c_str());
        // The cleared name marks the failure. The job still ends as Done, so later draws do not
        // try the file again.
        texture.name.clear();
    } else {
        texture.width = d.image.width;
        texture.height = d.image.height;
        texture.hasImage = true;
        if (GraphicsDevice* device = Device()) {
            texture.view = device->CreateTextureWithMips(d.image.width, d.image.height, TextureFormat::RGBA8_sRGB,
                                                         d.image.pixels.data(), d.levels);
            // The logo's images show without their mips until loading finishes,
            // as they always have; their chains are in place already.
            if (!m_finished)
                device->UseMipLevels(texture.view, 1);
        }
        // Kept for FinishLoading, which raises textures uploaded before it from one level to the
        // whole chain.
        m_levels[d.job] = d.levels;
    }
    d.image = {}; // the pixels now live on the GPU
    m_views[d.job] = texture.view;
    // Failed jobs become Done and are counted as well, or waiting for everything asked for would
    // not end.
    m_state[d.job] = Done;
    ++m_uploaded;
    // Adds 1 or 0; the index comparison works because at-once jobs come first.
    m_uploadedAtOnce += d.job < m_atOnceJobs;
}

// A name inserted again keeps its record (and the pointers already handed out)
// and takes the newer contents; the older texture goes. Main thread only.
void TextureLoader::Insert(std::unique_ptr<Texture> texture, const std::string& key, int listed) {
    auto it = catalogue.find(key);
    if (it == catalogue.end()) {
        catalogue.emplace(key, std::move(texture));
    } else {
        // The handles are compared because a record may return with the one it had, as TileSetRT
        // can on a second Load; destroying it would then take the texture just inserted.
        if (GraphicsDevice* device = Device())
            if (it->second->view != texture->view)
                device->DestroyTexture(it->second->view);
        *it->second = *texture;
    }
    for (int i = 0; i < listed; ++i)
        names.push_back(key);
}

void TextureLoader::AddBuiltIns() {
    Graphics* graphics = GetEngine().graphics;
    struct Solid {
        const char* name;
        uint8_t rgba[4];
    };
    const Solid solids[] = {{"white_pixel", {0xFF, 0xFF, 0xFF, 0xFF}},
                            {"GreyOut", {0x00, 0x00, 0x00, 0xBF}},
                            {"blank", {0x00, 0x00, 0x00, 0x00}}};
    for (const Solid& s : solids) {
        // Without graphics a plain record with view 0 takes the place, so looking up these names
        // still succeeds.
        std::unique_ptr<Texture> t(graphics ? graphics->CreateSolidTexture(s.name, s.rgba) : new Texture());
        t->name = s.name;
        t->width = t->height = 1;
        Insert(std::move(t), s.name, 1);
    }
    auto target = std::make_unique<Texture>();
    target->name = "TileSetRT";
    if (GraphicsDevice* device = Device()) {
        target->view = device->TargetTexture(RenderTarget::Auxiliary, 0);
        target->width = static_cast<uint32_t>(device->auxWidth);
        target->height = static_cast<uint32_t>(device->auxHeight);
        target->format = TextureFormat::RGBA16F;
    }
    Insert(std::move(target), "TileSetRT", 1);
}

void TextureLoader::FinishLoading() {
    // Later calls only wait. The mip switch below is needed once, because Upload leaves the whole
    // chain in use after m_finished is set.
    UploadUntil(Until::AllAskedDone);
    if (m_finished)
        return;
    m_finished = true;
    if (GraphicsDevice* device = Device())
        for (size_t job = 0; job < m_jobs.size(); ++job)
            if (m_views[job])
                device->UseMipLevels(m_views[job], m_levels[job]);
}

void TextureLoader::LoadEverything() {
    // Enqueue refuses jobs already asked for, so this may follow earlier draws.
    for (size_t job = 0; job < m_jobs.size(); ++job)
        Enqueue(job);
    FinishLoading();
}

void TextureLoader::BuildPairs() {
    for (const PairEntry& pair : m_pairs) {
        Texture* tex0 = Find(pair.tex0, false);
        Texture* tex1 = Find(pair.tex1, false);
        if (!tex0 || !tex1) {
            std::printf("%s: textureArray \"%s\" names a texture that is not loaded (\"%s\"); skipped\n",
                        m_listPath.c_str(), pair.name.c_str(), tex0 ? pair.tex1.c_str() : pair.tex0.c_str());
            continue;
        }
        // The copy keeps the loader and imageJob of layer 0, so a pair can be built before either
        // image is decoded. It also keeps that layer's grid.
        auto record = std::make_unique<Texture>(*tex0);
        record->name = pair.name;
        record->second = std::make_shared<Texture>(*tex1);
        // tex1 may itself be a pair made earlier in this loop; dropping its second layer keeps the
        // depth at two.
        record->second->second.reset();
        record->layerCount = 2;
        // Layers of 4 x 4 and 2 x 4 frames give max(16, 8) = 16.
        record->frameCount = std::max(tex0->frameCount, tex1->frameCount);
        record->hasImage = false; // its views belong to the layers' own records
        Insert(std::move(record), pair.name, 1);
    }
    std::sort(names.begin(), names.end());
}

Texture* TextureLoader::Find(const std::string& name, bool report) {
    // Uses find because operator[] would add an empty record for an unknown name.
    auto it = catalogue.find(name);
    if (it != catalogue.end())
        return it->second.get();
    if (report) {
        std::printf("texture \"%s\" does not exist; its image file may have been deleted or moved\n", name.c_str());
    }
    return nullptr;
}
