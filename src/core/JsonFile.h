#pragma once
// Reading the game's JSON files. Every file here can be edited by a player or a
// modder, so nothing in it is trusted: a file that does not parse, a root of the
// wrong kind, a key of the wrong type or a missing required key is reported in
// one line naming the file (and the item and key), and the caller keeps its default.
#include "core/Math.h"
#include <rapidjson/document.h>
#include <cstdint>
#include <string>

// Parses `path` (4096-byte buffered stream) into `doc`. A file that cannot be
// opened returns false silently (callers treat a missing file as "no content"),
// with `*missing` set when given; a parse error or a root that is not an object
// is reported and returns false; with `problem` given, the problem is put there
// instead of being printed.
bool ReadJsonFile(const std::string& path, rapidjson::Document& doc, bool* missing = nullptr,
                  std::string* problem = nullptr);

// Prints "<file>: <text>" on standard output.
void ReportContent(const std::string& file, const std::string& text);

// Reads the keys of one JSON object that describes a named item (a prefab's
// component, a level, a placed object). Each getter leaves `out` untouched when
// the key is absent, or when it has the wrong type (then it reports it); a
// missing key is reported only when `required`.
class JsonFieldReader {
public:
    JsonFieldReader(const rapidjson::Value& object, const std::string& file, std::string item);

    bool Has(const char* key) const;
    bool Number(const char* key, float& out, bool required = false);
    bool Int(const char* key, int32_t& out, bool required = false);
    bool Bool(const char* key, bool& out, bool required = false);
    bool String(const char* key, std::string& out, bool required = false);
    bool Vec3(const char* key, ::Vec3& out, bool required = false);
    // An array of at least `count` numbers.
    bool Floats(const char* key, float* out, int count, bool required = false);
    const rapidjson::Value* Object(const char* key, bool required = false);
    const rapidjson::Value* Array(const char* key, bool required = false);

    // A reader for an object nested in this one; its item reads "<item> <what>".
    JsonFieldReader Nested(const rapidjson::Value& object, const std::string& what) const;

    void Report(const char* key, const char* problem);

    std::string file;
    std::string item; // e.g. prefab "Box" / ColliderRectangle
    int problems = 0; // how many lines this reader printed

private:
    const rapidjson::Value* Find(const char* key, bool required);
    // The one getter: report a wrong type, else hand the value to `assign`.
    template <typename Test, typename Assign>
    bool Read(const char* key, bool required, Test isType, const char* expected, Assign assign);
    const rapidjson::Value& m_object;
};
