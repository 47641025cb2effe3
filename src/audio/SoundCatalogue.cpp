/*
 * Reads a JSON object of sound entries into a table keyed by name, and holds the sound device that
 * plays them. Load passes each member through ReadEntry, keeps the usable ones and hands their
 * files to the device for background loading. Find then answers lookups from the table. The device
 * is created on first demand, so Load makes it unless one was set beforehand; after ReleaseDevice
 * the entries remain, and another call to Device would create a new one.
 */
#include "audio/SoundCatalogue.h"
#include "core/JsonFile.h"
#include "audio/SoundDevice.h"
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace {
// A number a 32-bit float holds (1e39 would become infinity), not below `low`.
bool FloatInRange(double v, double low = -FLT_MAX) { return v >= low && v <= FLT_MAX; }

std::string Problem(const char* key, const char* what) {
    return std::string("\"") + key + "\" " + what;
}

// Why an entry cannot be used, or empty when it can; fills `entry` as it goes.
std::string ReadEntry(const rapidjson::Value& v, SoundEntry& entry) {
    if (!v.IsObject())
        return "is not an object";
    // Type and DSPEffects may be absent and keep their defaults, while Is3D, IsLooping, Path and
    // Volume are required.
    auto type = v.FindMember("Type");
    if (type != v.MemberEnd()) {
        if (!type->value.IsInt())
            return Problem("Type", "is not an integer");
        entry.type = type->value.GetInt();
    }
    struct Flag {
        const char* key;
        bool* value;
    };
    for (Flag f : {Flag{"Is3D", &entry.is3D}, Flag{"IsLooping", &entry.isLooping}}) {
        auto m = v.FindMember(f.key);
        if (m == v.MemberEnd() || !m->value.IsBool())
            return Problem(f.key, m == v.MemberEnd() ? "is missing" : "is not true or false");
        *f.value = m->value.GetBool();
    }
    auto paths = v.FindMember("Path");
    if (paths == v.MemberEnd())
        return Problem("Path", "is missing");
    if (!paths->value.IsArray())
        return Problem("Path", "is not an array");
    for (const auto& p : paths->value.GetArray()) {
        if (!p.IsString() || p.GetStringLength() == 0)
            return Problem("Path", "holds something other than a file name");
        std::string file(p.GetString(), p.GetStringLength());
        std::replace(file.begin(), file.end(), '\\', '/'); // files written on Windows
        entry.paths.push_back(file);
    }
    if (entry.paths.empty())
        return Problem("Path", "is empty");
    auto volume = v.FindMember("Volume");
    if (volume == v.MemberEnd())
        return Problem("Volume", "is missing");
    // The order matters: the type is checked before GetDouble, and the range before the narrowing
    // to float. 0 is accepted as silence, -0.5 is refused.
    if (!volume->value.IsNumber() || !FloatInRange(volume->value.GetDouble(), 0))
        return Problem("Volume", "is not a number of 0 or more");
    entry.volume = static_cast<float>(volume->value.GetDouble());

    auto effects = v.FindMember("DSPEffects");
    if (effects == v.MemberEnd())
        return {};
    if (!effects->value.IsArray())
        return Problem("DSPEffects", "is not an array");
    // An effect written as [2, [[0.5, 1.5], [3, 3]]] becomes type 2 with two ranges, the second
    // always drawing 3. Sizes are tested before elements are indexed, and one bad effect rejects
    // the whole entry.
    for (const auto& e : effects->value.GetArray()) {
        // [type, [[min, max], ...]]
        if (!e.IsArray() || e.Size() < 2 || !e[0].IsInt() || !e[1].IsArray())
            return Problem("DSPEffects", "holds an effect that is not [type, [[min, max], ...]]");
        DspEffect effect;
        effect.type = e[0].GetInt();
        for (const auto& r : e[1].GetArray()) {
            if (!r.IsArray() || r.Size() != 2 || !r[0].IsNumber() || !r[1].IsNumber() ||
                !FloatInRange(r[0].GetDouble()) || !FloatInRange(r[1].GetDouble()))
                return Problem("DSPEffects", "holds a range that is not [min, max]");
            effect.ranges.push_back({static_cast<float>(r[0].GetDouble()), static_cast<float>(r[1].GetDouble())});
        }
        entry.effects.push_back(std::move(effect));
    }
    return {};
}
} // namespace

// Constructor and destructor are defined here, where SoundDevice is a complete type; the header
// only declares it, and unique_ptr needs the full type to delete it.
SoundCatalogue::SoundCatalogue() = default;
SoundCatalogue::~SoundCatalogue() = default;

bool SoundCatalogue::Load() {
    rapidjson::Document doc;
    // A missing file is quiet; a broken one is reported there, and there are no sounds.
    if (!ReadJsonFile(path, doc))
        return false;
    std::vector<const std::string*> documentOrder;
    for (const auto& member : doc.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        SoundEntry entry;
        // A failed read may leave the entry half filled, so it is used only when the problem text
        // is empty.
        std::string problem = ReadEntry(member.value, entry);
        if (!problem.empty()) {
            std::printf("%s: sound \"%s\": %s; skipped\n", path.c_str(), name.c_str(), problem.c_str());
            continue;
        }
        // emplace leaves an existing entry untouched, so a repeated name adds nothing to the
        // table, to names or to the files to load.
        auto added = entries.emplace(name, std::move(entry));
        if (!added.second) {
            std::printf("%s: sound \"%s\" is named twice; the first one is kept\n", path.c_str(), name.c_str());
            continue;
        }
        names.push_back(name);
        // Pointing at the map's own key is sound because an unordered_map keeps its elements in
        // place when it rehashes.
        documentOrder.push_back(&added.first->first);
    }
    std::sort(names.begin(), names.end());
    // In document order: a file shared by two entries keeps the flags of the
    // first. The files load on the device's workers while start-up goes on.
    std::vector<SoundDevice::Load> loads;
    for (const std::string* name : documentOrder) {
        SoundEntry& entry = entries[*name];
        // Streaming is derived from the type, not read from the file, and has to be set before the
        // load requests below copy it.
        entry.stream = entry.type == kMusic;
        for (const std::string& file : entry.paths)
            loads.push_back({file, entry.isLooping, entry.stream});
    }
    Device().LoadInBackground(loads);
    return true;
}

const SoundEntry* SoundCatalogue::Find(const std::string& name) const {
    // The pointer refers into the table and stays valid while that entry exists; an unknown name
    // gives null.
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

SoundDevice& SoundCatalogue::Device() {
    if (!m_device)
        m_device = SoundDevice::Create();
    return *m_device;
}

void SoundCatalogue::ReleaseDevice() {
    // Without a device this does nothing, so a second call is harmless. Shutdown runs while the
    // object still exists, before reset destroys it.
    if (m_device)
        m_device->Shutdown();
    m_device.reset();
}

void SoundCatalogue::SetDevice(std::unique_ptr<SoundDevice> device) { m_device = std::move(device); }
