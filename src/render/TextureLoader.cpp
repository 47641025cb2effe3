#include "render/TextureLoader.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "render/Graphics.h"
#include <rapidjson/document.h>
#include <algorithm>
#include <cstdio>

namespace {
GraphicsDevice* Device() {
    Graphics* g = GetEngine().graphics;
    return g ? g->Device() : nullptr;
}
} // namespace

TextureLoader::~TextureLoader() {
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
}

std::vector<TextureLoader::WorkerRange> TextureLoader::SplitWork(int entries, int workers) {
    std::vector<WorkerRange> ranges(static_cast<size_t>(std::max(workers, 0)));
    int rest = std::max(entries - AtOnceCount, 0);
    int next = AtOnceCount;
    for (int w = 0; w < workers; ++w) {
        ranges[w].first = next;
        ranges[w].count = rest / workers + (w < rest % workers ? 1 : 0);
        next += ranges[w].count;
    }
    return ranges;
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

    int n = static_cast<int>(m_entries.size());
    for (int i = 0; i < std::min(n, AtOnceCount); ++i)
        LoadOne(m_entries[i], true);
    int workers = std::max(workerCount, 1);
    for (const WorkerRange& range : SplitWork(n, workers)) {
        if (range.count == 0)
            continue;
        m_workers.emplace_back([this, range] {
            for (int i = range.first; i < range.first + range.count; ++i)
                LoadOne(m_entries[i], false);
        });
    }
    AddBuiltIns();
    return true;
}

void TextureLoader::LoadOne(const Entry& entry, bool upload) {
    if (!entry.valid)
        return;
    auto texture = std::make_unique<Texture>();
    DecodedImage image;
    // Lists written on Windows separate folders with backslashes.
    std::string file = entry.path;
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!DecodeImageFile(file, image)) {
        std::printf("cannot load texture! %s \n", entry.path.c_str());
        texture->name.clear();
    } else {
        texture->name = entry.path;
        texture->width = image.width;
        texture->height = image.height;
        texture->format = TextureFormat::RGBA8_sRGB;
        texture->hasImage = true;
    }
    texture->SetGrid(entry.row, entry.col);
    GraphicsDevice* device = upload ? Device() : nullptr;
    if (device && texture->hasImage)
        texture->view = device->CreateTexture(image.width, image.height, TextureFormat::RGBA8_sRGB, image.pixels.data());

    std::lock_guard<std::mutex> hold(m_lock);
    std::string key = CatalogueName(entry.path);
    bool hasImage = texture->hasImage;
    Insert(std::move(texture), key);
    if (hasImage && !upload)
        m_pending.push_back({catalogue[key].get(), std::move(image)});
}

// Caller holds the lock. A name listed twice keeps its record (and the pointers
// already handed out) and takes the newer contents.
void TextureLoader::Insert(std::unique_ptr<Texture> texture, const std::string& key) {
    auto it = catalogue.find(key);
    if (it == catalogue.end()) {
        catalogue.emplace(key, std::move(texture));
    } else {
        if (GraphicsDevice* device = Device())
            device->DestroyTexture(it->second->view);
        *it->second = *texture;
    }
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
    std::lock_guard<std::mutex> hold(m_lock);
    for (const Solid& s : solids) {
        std::unique_ptr<Texture> t(graphics ? graphics->CreateSolidTexture(s.name, s.rgba) : new Texture());
        t->name = s.name;
        t->width = t->height = 1;
        Insert(std::move(t), s.name);
    }
    auto target = std::make_unique<Texture>();
    target->name = "TileSetRT";
    if (GraphicsDevice* device = Device()) {
        target->view = device->TargetTexture(RenderTarget::Auxiliary, 0);
        target->width = static_cast<uint32_t>(device->auxWidth);
        target->height = static_cast<uint32_t>(device->auxHeight);
        target->format = TextureFormat::RGBA16F;
    }
    Insert(std::move(target), "TileSetRT");
}

void TextureLoader::FinishLoading() {
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
    GraphicsDevice* device = Device();
    for (Pending& p : m_pending)
        if (device)
            p.texture->view = device->CreateTexture(p.image.width, p.image.height, TextureFormat::RGBA8_sRGB,
                                                    p.image.pixels.data());
    m_pending.clear();
    for (auto& entry : catalogue)
        if (device && entry.second->hasImage && entry.second->view)
            device->GenerateMips(entry.second->view);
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
        std::lock_guard<std::mutex> hold(m_lock);
        Insert(std::move(record), pair.name);
    }
    std::sort(names.begin(), names.end());
}

Texture* TextureLoader::Find(const std::string& name, bool report) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = catalogue.find(name);
    if (it != catalogue.end())
        return it->second.get();
    if (report) {
        std::printf("texture \"%s\" does not exist; its image file may have been deleted or moved\n", name.c_str());
    }
    return nullptr;
}
