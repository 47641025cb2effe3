#include "render/TextureLoader.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "render/Graphics.h"
#include <rapidjson/document.h>
#include "render/MipChain.h"
#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {
GraphicsDevice* Device() {
    Graphics* g = GetEngine().graphics;
    return g ? g->Device() : nullptr;
}
} // namespace

TextureLoader::~TextureLoader() { JoinWorkers(); }

void TextureLoader::JoinWorkers() {
    m_nextJob = m_jobs.size(); // nothing more to take
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
}

std::string TextureLoader::CatalogueName(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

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
                if (e.row < 1 || e.col < 1 || e.row > 1024 || e.col > 1024) {
                    std::printf("%s: textures[%d] \"row\"/\"col\" out of range; using 1 x 1\n", list, i);
                    e.row = e.col = 1;
                }
                e.path = path->value.GetString();
                e.valid = true;
            }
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
            if (ok)
                m_pairs.push_back({values[0], values[1], values[2]});
            ++i;
        }
    }

    PlanJobs();
    StartWorkers();
    UploadUntil(Until::AtOnceDone); // the logo shows on the first frame
    AddBuiltIns();
    return true;
}

void TextureLoader::PlanJobs() {
    JoinWorkers();
    m_jobs.clear();
    std::unordered_map<std::string, size_t> jobOf;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].valid)
            continue;
        std::string key = CatalogueName(m_entries[i].path);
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
    std::stable_partition(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.atOnce; });
    m_atOnceJobs = static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.atOnce; }));
    m_nextJob = 0;
    m_decoded.clear();
    m_uploadedCount = m_uploadedAtOnce = 0;
}

void TextureLoader::StartWorkers() {
    const size_t workers = std::min(static_cast<size_t>(std::max(workerCount, 1)), m_jobs.size());
    for (size_t w = 0; w < workers; ++w) {
        try {
            m_workers.emplace_back([this] {
                while (DecodeNext(m_jobs.size())) {
                }
            });
        } catch (const std::system_error& e) {
            // The main thread decodes what the workers that run do not take.
            std::printf("Error creating thread: %d\n", e.code().value());
            break;
        }
    }
}

bool TextureLoader::DecodeNext(size_t limit) {
    size_t job = m_nextJob.load();
    do {
        if (job >= limit)
            return false;
    } while (!m_nextJob.compare_exchange_weak(job, job + 1));
    Decoded decoded;
    decoded.job = job;
    // Lists written on Windows separate folders with backslashes.
    std::string file = m_entries[m_jobs[job].entry].path;
    std::replace(file.begin(), file.end(), '\\', '/');
    decoded.ok = DecodeImageFile(file, decoded.image);
    if (decoded.ok)
        decoded.levels = BuildMipChain(decoded.image.width, decoded.image.height, decoded.image.pixels);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_decoded.push_back(std::move(decoded));
    }
    m_decodedOne.notify_one();
    return true;
}

void TextureLoader::UploadDecoded() {
    if (m_uploadedCount < m_jobs.size())
        UploadUntil(Until::Ready);
}

void TextureLoader::UploadUntil(Until until) {
    const size_t jobs = until == Until::AllDone ? m_jobs.size() : m_atOnceJobs;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_uploading.swap(m_decoded);
        }
        for (Decoded& d : m_uploading)
            Upload(d);
        m_uploading.clear();
        const size_t done = until == Until::AllDone ? m_uploadedCount : m_uploadedAtOnce;
        if (until == Until::Ready || done == jobs)
            return;
        // Waiting is time the main thread can decode in, too.
        if (!DecodeNext(jobs)) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_decodedOne.wait(hold, [this] { return !m_decoded.empty(); });
        }
    }
}

void TextureLoader::Upload(Decoded& d) {
    const Job& job = m_jobs[d.job];
    const Entry& entry = m_entries[job.entry];
    auto texture = std::make_unique<Texture>();
    if (!d.ok) {
        std::printf("cannot load texture! %s \n", entry.path.c_str());
    } else {
        texture->name = entry.path;
        texture->width = d.image.width;
        texture->height = d.image.height;
        texture->format = TextureFormat::RGBA8_sRGB;
        texture->hasImage = true;
        if (GraphicsDevice* device = Device())
            texture->view = device->CreateTextureWithMips(d.image.width, d.image.height, TextureFormat::RGBA8_sRGB,
                                                          d.image.pixels.data(), d.levels);
    }
    texture->SetGrid(entry.row, entry.col);
    d.image = {}; // the pixels now live on the GPU
    Insert(std::move(texture), job.key, job.listed);
    ++m_uploadedCount;
    m_uploadedAtOnce += d.job < m_atOnceJobs;
}

// A name inserted again keeps its record (and the pointers already handed out)
// and takes the newer contents; the older texture goes. Main thread only.
void TextureLoader::Insert(std::unique_ptr<Texture> texture, const std::string& key, int listed) {
    auto it = catalogue.find(key);
    if (it == catalogue.end()) {
        catalogue.emplace(key, std::move(texture));
    } else {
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
    UploadUntil(Until::AllDone);
    JoinWorkers();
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
        auto record = std::make_unique<Texture>(*tex0);
        record->name = pair.name;
        record->second = std::make_shared<Texture>(*tex1);
        record->second->second.reset();
        record->layerCount = 2;
        record->frameCount = std::max(tex0->frameCount, tex1->frameCount);
        record->hasImage = false; // its views belong to the layers' own records
        Insert(std::move(record), pair.name, 1);
    }
    std::sort(names.begin(), names.end());
}

Texture* TextureLoader::Find(const std::string& name, bool report) {
    auto it = catalogue.find(name);
    if (it != catalogue.end())
        return it->second.get();
    if (report) {
        std::printf("invalid unordered_map<K, T> key\n");
        std::printf("texture \"%s\" does not exist; its image file may have been deleted or moved\n", name.c_str());
    }
    return nullptr;
}
