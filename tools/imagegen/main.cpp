// imagegen: paints every image named in the texture list into the game folder, plus the
// window icon. Usage: imagegen <TextureList.json> <game folder>
//
// The texture list is the single source of truth for which files exist and how they are
// split into frames; the image table only says how each one is painted.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Canvas.h"
#include "Painters.h"
#include "Text.h"

namespace fs = std::filesystem;

namespace
{
struct Job
{
    std::string path; // as the list writes it, relative to the game folder
    const ImageSpec* spec;
    int rows, cols;
};

std::string CatalogueName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadFile(const fs::path& p, std::string& out)
{
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return true;
}

// The skeleton tool paints the characters' atlas pages and the thumbnail tool
// renders the level thumbnails from the rooms; the list names them so the
// catalogue loads them like any other texture.
bool MadeByAnotherTool(const std::string& path)
{
    std::string name = CatalogueName(path);
    bool thumbnail = name.rfind("ThumbLevel", 0) == 0;
    return path.rfind("Assets/Spine/", 0) == 0 || thumbnail;
}

// Reads the list and pairs each entry with its painter; prints one line per problem.
bool ReadJobs(const fs::path& listPath, std::vector<Job>& jobs)
{
    std::string json;
    if (!ReadFile(listPath, json)) { std::printf("imagegen: cannot open %s\n", listPath.string().c_str()); return false; }
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("textures") || !doc["textures"].IsArray())
    {
        std::printf("imagegen: %s: no \"textures\" array (%s)\n", listPath.string().c_str(),
                    rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    bool ok = true;
    for (const auto& e : doc["textures"].GetArray())
    {
        if (!e.IsObject() || !e.HasMember("path") || !e["path"].IsString() || !e.HasMember("row") || !e["row"].IsInt() ||
            !e.HasMember("col") || !e["col"].IsInt())
        {
            std::printf("imagegen: %s: an entry lacks \"path\", \"row\" or \"col\"\n", listPath.string().c_str());
            ok = false;
            continue;
        }
        Job job{e["path"].GetString(), nullptr, e["row"].GetInt(), e["col"].GetInt()};
        if (MadeByAnotherTool(job.path)) continue;
        job.spec = FindImage(CatalogueName(job.path));
        if (!job.spec) { std::printf("imagegen: no painter for \"%s\"\n", job.path.c_str()); ok = false; continue; }
        if (job.rows < 1 || job.cols < 1 || job.spec->width % job.cols || job.spec->height % job.rows)
        {
            std::printf("imagegen: \"%s\": %dx%d does not split into %d rows and %d columns\n", job.path.c_str(),
                        job.spec->width, job.spec->height, job.rows, job.cols);
            ok = false;
            continue;
        }
        jobs.push_back(job);
    }
    return ok;
}

// An ICO file whose single 256×256 entry is a PNG image (allowed since Windows Vista).
bool WriteIco(const fs::path& path, const std::vector<uint8_t>& png)
{
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0}; // reserved, type 1 (icon), one image
    uint32_t size = uint32_t(png.size()), offset = 6 + 16;
    uint8_t entry[16] = {0, 0, 0, 0, 1, 0, 32, 0, // 0 means 256 for width and height; 1 plane; 32 bpp
                         uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
                         uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), uint8_t(offset >> 24)};
    ico.insert(ico.end(), entry, entry + 16);
    ico.insert(ico.end(), png.begin(), png.end());
    fs::path tmp = path;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    return ok && !ec;
}

bool SaveAtomically(const Canvas& c, const fs::path& path)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    if (!c.SavePng(tmp.string().c_str())) return false;
    fs::rename(tmp, path, ec);
    return !ec;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::printf("usage: imagegen <TextureList.json> <game folder> [only-this-name]\n");
        return 2;
    }
    fs::path gameDir = argv[2];
    std::string only = argc > 3 ? argv[3] : "";
    std::vector<Job> jobs;
    bool ok = ReadJobs(argv[1], jobs);
    if (!only.empty())
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&](const Job& j) { return CatalogueName(j.path) != only; }),
                   jobs.end());
    // Biggest first, so that the last image to finish is a small one.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return a.spec->width * a.spec->height > b.spec->width * b.spec->height;
    });

    auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex printLock;
    auto worker = [&] {
        TextRenderer text;
        if (!text.Ok()) { failed = true; return; }
        for (size_t i = next++; i < jobs.size(); i = next++)
        {
            const Job& job = jobs[i];
            Canvas canvas(job.spec->width, job.spec->height);
            PaintContext ctx{text, *job.spec, job.rows, job.cols};
            job.spec->paint(canvas, ctx);
            if (!SaveAtomically(canvas, gameDir / job.path))
            {
                std::lock_guard<std::mutex> lock(printLock);
                std::printf("imagegen: cannot write %s\n", (gameDir / job.path).string().c_str());
                failed = true;
            }
        }
    };
    unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    if (only.empty() || only == "icon.ico")
    {
        TextRenderer text;
        static const ImageSpec iconSpec{"icon.ico", 256, 256, PaintEmblem, "", 0, 7};
        Canvas icon(256, 256);
        PaintContext ctx{text, iconSpec, 1, 1};
        PaintEmblem(icon, ctx);
        if (!WriteIco(gameDir / "icon.ico", icon.EncodePng()))
        {
            std::printf("imagegen: cannot write %s\n", (gameDir / "icon.ico").string().c_str());
            failed = true;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("imagegen: %zu images in %.2f s on %u threads\n", jobs.size(), seconds, count);
    return ok && !failed ? 0 : 1;
}
