// Loads the game's content the way the game does and fails on anything that is
// missing or malformed: every level (map, tileset, object file, next level),
// every prefab, and every texture and sound name the content uses.
// Usage: contentcheck <game folder>
//
// The loaders report problems as lines on standard output and the error stream;
// the checker captures both and counts every line as one problem.
#include "scenes/WorldManagers.h"
#include "core/JsonFile.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "ecs/World.h"
#include "platform/OutputRedirect.h"
#include "gameplay/Player.h"
#include "render/SpineAnimation.h"
#include "render/Texture.h"
#include <rapidjson/document.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Opens the file for reading, so one that is there but cannot be read counts as missing too.
bool Exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// A slash takes precedence: a backslash is tried only when the path has no slash at all.
// "Assets/Images/door.png" gives "door.png", and a bare name comes back unchanged.
std::string FileName(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Standard output and the error stream into one temporary file while loaders run.
class Capture {
public:
    Capture() : m_file(std::tmpfile()), m_redirect(fileno(m_file)) {}
    // Restores both streams and returns the lines captured.
    std::vector<std::string> End() {
        // The streams go back before the file is read, so nothing more is added to it meanwhile.
        m_redirect.Restore();
        std::vector<std::string> lines;
        std::rewind(m_file);
        // A line of more than 2047 characters arrives in pieces, and each piece becomes an entry,
        // so it counts as several problems.
        char line[2048];
        while (std::fgets(line, sizeof(line), m_file)) {
            std::string s(line);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            // Blank lines are dropped, since main turns each returned line into a problem.
            if (!s.empty())
                lines.push_back(s);
        }
        // The file is gone after this, so End() may be called once only.
        std::fclose(m_file);
        return lines;
    }

private:
    // Must stay declared before m_redirect: members are initialised in this order, and the
    // redirect needs the open file's descriptor.
    FILE* m_file;
    OutputRedirect m_redirect;
};

// Holds the names the game's lists offer and the names its content asks for; main compares the two
// after the loaders have run. The functions handed out by Services() keep a pointer to this
// object, so it must stay in place and outlive the loaders that use them.
struct Checker {
    std::vector<std::string> problems;
    std::map<std::string, std::unique_ptr<Texture>> textures; // the texture list's names
    std::set<std::string> sounds;
    // Stays false when the list is absent or unreadable, and main then skips the comparison
    // instead of reporting every sound in use as unknown.
    bool haveSounds = false;
    // Sets, so a name used by many levels is counted and reported once.
    std::set<std::string> usedTextures, usedSounds;

    void Problem(const std::string& text) { problems.push_back(text); }

    // False means there is no list to compare with: main then leaves the texture names alone, and
    // the unreadable list stands as one problem.
    bool ReadTextureList(const std::string& game) {
        std::string path = game + "/Assets/Json/TextureList.json";
        rapidjson::Document doc;
        if (!ReadJsonFile(path, doc)) {
            Problem(path + ": missing or not valid JSON; texture names cannot be checked");
            return false;
        }
        // These four names are accepted without an entry in the list.
        for (const char* builtin : {"white_pixel", "GreyOut", "blank", "TileSetRT"})
            textures[builtin] = std::make_unique<Texture>();
        if (doc.HasMember("textures") && doc["textures"].IsArray())
            for (const auto& entry : doc["textures"].GetArray()) {
                // An entry without a string path adds no name and is not itself a problem.
                if (!entry.IsObject() || !entry.HasMember("path") || !entry["path"].IsString())
                    continue;
                std::string image = entry["path"].GetString();
                auto t = std::make_unique<Texture>();
                // A missing or non-integer row or column count becomes 1, so an image without
                // either is a single cell.
                int rows = entry.HasMember("row") && entry["row"].IsInt() ? entry["row"].GetInt() : 1;
                int cols = entry.HasMember("col") && entry["col"].IsInt() ? entry["col"].GetInt() : 1;
                t->SetGrid(rows, cols);
                t->name = image;
                // The texture is registered even when its image is missing, so content that uses
                // it does not cause a second problem about an unlisted name.
                if (!Exists(game + "/" + image))
                    Problem(path + ": image \"" + image + "\" is listed but not in the game folder");
                // Content refers to a texture by file name alone, while its name field keeps the
                // whole path. Two images with the same file name in different folders share one
                // key, and the later entry replaces the earlier.
                textures[FileName(image)] = std::move(t);
            }
        // Texture arrays are known by their own name, not by a file name, and no image is looked
        // for here.
        if (doc.HasMember("textureArray") && doc["textureArray"].IsArray())
            for (const auto& entry : doc["textureArray"].GetArray())
                if (entry.IsObject() && entry.HasMember("name") && entry["name"].IsString())
                    textures[entry["name"].GetString()] = std::make_unique<Texture>();
        return true;
    }

    // Skeleton names of the skeleton list, when there is one.
    std::set<std::string> skeletons;
    bool haveSkeletons = false;
    void ReadSkeletonList(const std::string& game) {
        std::string path = game + "/Assets/Json/SpineAnim.json";
        rapidjson::Document doc;
        // Having no skeleton list is allowed: haveSkeletons stays false and main skips the
        // comparison.
        if (!Exists(path))
            return;
        if (!ReadJsonFile(path, doc)) {
            Problem(path + ": not valid JSON");
            return;
        }
        haveSkeletons = true;
        if (doc.HasMember("spine") && doc["spine"].IsArray())
            for (const auto& entry : doc["spine"].GetArray())
                if (entry.IsObject() && entry.HasMember("dataName") && entry["dataName"].IsString())
                    skeletons.insert(entry["dataName"].GetString());
    }

    void ReadSoundList(const std::string& game) {
        std::string path = game + "/Assets/Json/AudioList.json";
        rapidjson::Document doc;
        if (!Exists(path)) {
            // This is a note, not a problem, so a game folder without a sound list can still pass.
            std::printf("contentcheck: no %s, sound names not checked\n", path.c_str());
            return;
        }
        if (!ReadJsonFile(path, doc)) {
            Problem(path + ": not valid JSON");
            return;
        }
        haveSounds = true;
        // The keys of the top-level object are the sound names; their values are not looked at.
        for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
            sounds.insert(m->name.GetString());
    }

    ContentServices Services() {
        ContentServices s;
        s.findTexture = [this](const std::string& name) -> Texture* {
            // Recorded before the lookup, so a name that is not in the list is remembered as well.
            // The texture returned still belongs to the map.
            usedTextures.insert(name);
            auto it = textures.find(name);
            return it == textures.end() ? nullptr : it->second.get();
        };
        s.findDynamicMesh = [](const std::string&) -> Mesh* { return nullptr; };
        s.createStaticMesh = [](const std::string&, const std::vector<VertexPCT>&,
                                const std::vector<uint32_t>&) -> Mesh* { return nullptr; };
        s.screenWidth = [] { return 1920.0f; };
        s.insertStatic = [](const Collider&) {};
        s.clearStatic = [] {};
        s.isPlaying = [](const std::string&) { return false; };
        s.playSong = [this](const std::string& song, float) { usedSounds.insert(song); };
        s.fadeOutSong = [](const std::string&, float) {};
        return s;
    }
};

} // namespace

// Exits with 0 when there are no problems, 1 when there are some, and 2 when the check could not
// start.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: contentcheck <game folder>\n");
        return 2;
    }
    std::string game = argv[1];
    // From here on relative paths start at the game folder, which the loaders' own paths rely on
    // as well.
    if (chdir(game.c_str()) != 0) {
        std::printf("contentcheck: cannot enter %s\n", game.c_str());
        return 2;
    }
    const std::string root = "."; // paths below are relative to the game folder
    Checker check;
    // The lists are read before the capture starts; otherwise the note about an absent sound list
    // would be captured and counted as a problem.
    bool haveTextures = check.ReadTextureList(root);
    check.ReadSoundList(root);
    check.ReadSkeletonList(root);

    GameWorld world;
    ObjectLoader prefabs;
    prefabs.services = check.Services();
    prefabs.world = &world;
    LevelLoader levels;
    levels.UseServices(check.Services());
    levels.Use(&world, &prefabs);

    // From here to End() each non-empty line printed becomes a problem. The checks in the loop
    // below use this too: they simply print what they find.
    Capture capture;
    bool prefabFile = Exists(prefabs.path);
    prefabs.LoadPrefabs();
    bool levelList = levels.Init();
    std::vector<std::string> loaded;
    for (const std::string& name : levels.levelNames) {
        const LevelRecord& r = levels.levels[name];
        for (const std::string* file : {&r.tiled, &r.objects})
            if (!Exists(*file))
                std::printf("%s: level \"%s\" names \"%s\", which is not there\n", levels.path.c_str(), name.c_str(),
                            file->c_str());
        if (r.mapSize.x <= 0 || r.mapSize.y <= 0)
            std::printf("%s: level \"%s\": map \"%s\" has no size\n", levels.path.c_str(), name.c_str(),
                        r.tiled.c_str());
        // An empty next level is accepted; a name that the level list lacks is not.
        if (!r.nextLevel.empty() && !levels.levels.count(r.nextLevel))
            std::printf("%s: level \"%s\": next level \"%s\" is not in the list\n", levels.path.c_str(),
                        name.c_str(), r.nextLevel.c_str());
        // Loading is what fills the used names, through the services above. The tiles are looked
        // at before the room is unloaded again.
        levels.LoadLevel(name, 0);
        if (levels.currentTiles.empty())
            std::printf("%s: level \"%s\": map \"%s\" built no tiles\n", levels.path.c_str(), name.c_str(),
                        r.tiled.c_str());
        levels.UnloadCurrentRoom();
    }
    // The player's sounds are plain fields of the prototype, so they are gathered by hand; a sound
    // field added to Player must be added here to be checked. An empty field means no sound to
    // check.
    for (const auto& [name, prototype] : prefabs.prototypes[PartPlayer]) {
        const auto& p = static_cast<const Player&>(*prototype);
        for (const std::string* s : {&p.WalkSound, &p.LandSound, &p.JumpSound, &p.DamageSound, &p.DeathSound,
                                     &p.ProjectSound, &p.TransferSound})
            if (!s->empty())
                check.usedSounds.insert(*s);
    }
    std::set<std::string> usedSkeletons;
    for (const auto& [name, prototype] : prefabs.prototypes[PartSpineAnimation])
        usedSkeletons.insert(static_cast<const SpineAnimation&>(*prototype).skeletonName);
    // Must come before the report at the end, which would otherwise go into the temporary file
    // instead of to the user.
    std::vector<std::string> lines = capture.End();
    for (const std::string& line : lines)
        check.Problem(line);

    if (!prefabFile)
        check.Problem(prefabs.path + ": missing");
    if (!levelList)
        check.Problem(levels.path + ": missing");
    // The sets are sorted, so the problems come out in the same order on each run.
    if (haveTextures)
        for (const std::string& name : check.usedTextures)
            if (!check.textures.count(name))
                check.Problem("texture \"" + name + "\" is used but not in the texture list");
    if (check.haveSounds)
        for (const std::string& name : check.usedSounds)
            if (!check.sounds.count(name))
                check.Problem("sound \"" + name + "\" is used but not in the sound list");

    if (check.haveSkeletons)
        for (const std::string& name : usedSkeletons)
            if (!check.skeletons.count(name))
                check.Problem("skeleton \"" + name + "\" is used but not in the skeleton list");

    for (const std::string& p : check.problems)
        std::printf("contentcheck: %s\n", p.c_str());
    // The texture and sound figures count the names in use, not the entries of the lists.
    std::printf("contentcheck: %zu levels, %zu prefabs, %zu textures, %zu sounds; %zu problems\n",
                levels.levelNames.size(), prefabs.prototypes[PartTransform].size(), check.usedTextures.size(),
                check.usedSounds.size(), check.problems.size());
    return check.problems.empty() ? 0 : 1;
}
