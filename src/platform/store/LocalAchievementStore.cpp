/*
 * Keeps the held achievements as one JSON object in a file. RequestCurrentStats only raises a
 * flag; the next RunCallbacks reads the file and tells the listener the result. Until a read has
 * gone through, the held flags can be neither asked for, set nor saved. SetAchievement changes
 * memory alone, and StoreStats then writes the whole text if something changed. A file with
 * unusable contents is moved aside, and if that fails this object saves nothing more.
 */
#include "platform/store/LocalAchievementStore.h"
#include "platform/AtomicFile.h"
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

// m_held is sized from the member m_definitions, as the parameter has been moved from by then;
// this relies on the header declaring m_definitions before m_held.
LocalAchievementStore::LocalAchievementStore(std::string path, std::vector<AchievementDefinition> definitions)
    : m_path(std::move(path)), m_definitions(std::move(definitions)), m_held(m_definitions.size(), false) {}

bool LocalAchievementStore::RequestCurrentStats() {
    m_requested = true;
    return true;
}

void LocalAchievementStore::RunCallbacks() {
    if (!m_requested)
        return;
    // Cleared before the listener is called, so a request made inside its callback survives and is
    // answered by the next RunCallbacks. Several requests before one call share a single answer.
    m_requested = false;
    int32_t result = Read();
    if (m_listener)
        m_listener->OnUserStatsReceived(LocalAppId, result);
}

// The index fits both m_definitions and m_held. With duplicate ids the first definition is found.
int LocalAchievementStore::IndexOf(const std::string& id) const {
    for (size_t i = 0; i < m_definitions.size(); ++i)
        if (m_definitions[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int32_t LocalAchievementStore::Read() {
    m_held.assign(m_definitions.size(), false);
    m_unknown.clear();
    // Set up front and taken back only where the file could not be opened or read; a missing or
    // damaged file counts as read, with nothing held.
    m_read = true;
    FILE* file = std::fopen(m_path.c_str(), "rb");
    if (!file) {
        // No file yet: nothing is held. One that is there but cannot be read is
        // not taken as empty, or the next unlock would write over it.
        struct stat there;
        if (stat(m_path.c_str(), &there) != 0)
            return StoreOK;
        m_read = false;
        return StoreAccessDenied;
    }
    // One byte more than the limit, so a full buffer reveals a file that is too large: 1048576
    // bytes are accepted, 1048577 are set aside.
    std::string text(MaxFileBytes + 1, '\0');
    size_t size = std::fread(text.data(), 1, text.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        m_read = false;
        return StoreFail;
    }
    if (size > MaxFileBytes) {
        SetAside("larger than 1 MB");
        return StoreOK;
    }
    text.resize(size);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        SetAside(std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
                 std::to_string(doc.GetErrorOffset()));
        return StoreOK;
    }
    if (!doc.IsObject()) {
        SetAside("not a JSON object");
        return StoreOK;
    }
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string id(m->name.GetString(), m->name.GetStringLength());
        bool held = m->value.IsBool() && m->value.GetBool();
        if (!m->value.IsBool())
            std::printf("Achievements: %s: \"%s\" is not true or false; taken as not achieved\n", m_path.c_str(),
                        id.c_str());
        // A defined id that appears twice in the file sets its flag twice, so the last one counts.
        int index = IndexOf(id);
        if (index >= 0)
            m_held[static_cast<size_t>(index)] = held;
        else
            m_unknown.emplace_back(id, held);
    }
    return StoreOK;
}

void LocalAchievementStore::SetAside(const std::string& why) {
    // Tries ".damaged", then ".damaged-2" up to ".damaged-100". Only a taken name leads to the
    // next; a failed move to a free one ends the search.
    for (int n = 1; n <= 100; ++n) {
        std::string aside = m_path + ".damaged";
        if (n > 1)
            aside.append(1, '-').append(std::to_string(n));
        struct stat there;
        if (stat(aside.c_str(), &there) == 0)
            continue;
        if (MoveWithoutReplacing(m_path, aside)) {
            std::printf("Achievements: %s is damaged (%s); set aside as %s\n", m_path.c_str(), why.c_str(),
                        aside.c_str());
            return;
        }
        break;
    }
    std::printf("Achievements: %s is damaged (%s) and cannot be set aside; nothing is saved this run\n",
                m_path.c_str(), why.c_str());
    // From here StoreStats refuses to write, while unlocks still work in memory.
    m_keepOff = true;
}

bool LocalAchievementStore::GetAchievement(const std::string& id, bool& achieved) const {
    int index = IndexOf(id);
    if (index < 0 || !m_read)
        return false;
    achieved = m_held[static_cast<size_t>(index)];
    return true;
}

bool LocalAchievementStore::GetAchievementDescription(const std::string& id, std::string& description) const {
    int index = IndexOf(id);
    if (index < 0)
        return false;
    description = m_definitions[static_cast<size_t>(index)].description;
    return true;
}

bool LocalAchievementStore::SetAchievement(const std::string& id) {
    int index = IndexOf(id);
    if (index < 0 || !m_read)
        return false;
    // Only a real change marks the store as changed, so unlocking a held achievement again causes
    // no write.
    if (!m_held[static_cast<size_t>(index)]) {
        m_held[static_cast<size_t>(index)] = true;
        m_changed = true;
    }
    return true;
}

std::string LocalAchievementStore::Text() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    for (size_t i = 0; i < m_definitions.size(); ++i) {
        writer.Key(m_definitions[i].id.c_str(), static_cast<rapidjson::SizeType>(m_definitions[i].id.size()));
        writer.Bool(m_held[i]);
    }
    for (const auto& [id, held] : m_unknown) {
        writer.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.Bool(held);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool LocalAchievementStore::StoreStats() {
    if (!m_read || m_keepOff)
        return false;
    if (!m_changed)
        return true;
    if (!WriteFileAtomically(m_path, Text())) {
        // Kept in memory and tried again with the next unlock.
        std::printf("Achievements: cannot write %s\n", m_path.c_str());
        return false;
    }
    m_changed = false;
    return true;
}
