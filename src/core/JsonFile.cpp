/*
 * Loads a JSON file into a document and then reads typed values out of its objects, printing one
 * line for each problem found. ReadJsonFile does the parsing and checks the root; a
 * JsonFieldReader then looks keys up through Find, tests the type and only then writes the
 * caller's variable. Defaults thus live with the caller, who sets them before the call. The reader
 * holds a reference into the document, so the document must outlive it and any pointer it returns.
 */
#include "core/JsonFile.h"
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <limits>
#include <vector>

void ReportContent(const std::string& file, const std::string& text) {
    std::printf("%s: %s\n", file.c_str(), text.c_str());
}

bool ReadJsonFile(const std::string& path, rapidjson::Document& doc, bool* missing, std::string* problem) {
    // Shared end of both failures after opening. The document becomes an empty object, so a caller
    // that goes on to look up keys finds none instead of hitting a half-parsed or non-object root.
    auto refuse = [&](const std::string& what) {
        if (problem)
            *problem = what;
        else
            ReportContent(path, what + ", file skipped");
        doc.SetObject();
        return false;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    // Written on every call, so the flag is also cleared when the file opens. A false result with
    // the flag false means the content was refused.
    if (missing)
        *missing = f == nullptr;
    // The document is left as the caller passed it here, unlike after a refusal.
    if (!f)
        return false;
    char buffer[4096];
    rapidjson::FileReadStream stream(f, buffer, sizeof(buffer));
    // Iterative: a hostile file nested a million levels deep cannot exhaust the stack.
    doc.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    // Parsing has read all it needs by now, and closing before the checks covers every return
    // below.
    std::fclose(f);
    if (doc.HasParseError())
        return refuse(std::string("not valid JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                      " at byte " + std::to_string(doc.GetErrorOffset()) + ")");
    // Valid JSON such as [1, 2] gets this far and is refused, because the readers look keys up by
    // name.
    if (!doc.IsObject())
        return refuse("the root is not a JSON object");
    return true;
}

JsonFieldReader::JsonFieldReader(const rapidjson::Value& object, const std::string& file_, std::string item_)
    : file(file_), item(std::move(item_)), m_object(object) {}

// The new reader counts its own problems from 0; they are not added to this reader's count.
JsonFieldReader JsonFieldReader::Nested(const rapidjson::Value& object, const std::string& what) const {
    return JsonFieldReader(object, file, item + " " + what);
}

void JsonFieldReader::Report(const char* key, const char* problem) {
    ++problems;
    ReportContent(file, item + " key \"" + key + "\": " + problem);
}

bool JsonFieldReader::Has(const char* key) const { return m_object.IsObject() && m_object.HasMember(key); }

const rapidjson::Value* JsonFieldReader::Find(const char* key, bool required) {
    // RapidJSON requires an object for member lookups, so a reader built on another kind of value
    // treats every key as missing.
    if (m_object.IsObject()) {
        auto it = m_object.FindMember(key);
        if (it != m_object.MemberEnd())
            return &it->value;
    }
    if (required)
        Report(key, "missing, using the default");
    return nullptr;
}

// Returns true only when assign has run. A wrong type is reported even for an optional key, and a
// JSON null counts as a wrong type, not as a missing key.
template <typename Test, typename Assign>
bool JsonFieldReader::Read(const char* key, bool required, Test isType, const char* expected, Assign assign) {
    const rapidjson::Value* v = Find(key, required);
    if (!v)
        return false;
    if (!isType(*v)) {
        Report(key, (std::string("expected ") + expected + ", using the default").c_str());
        return false;
    }
    assign(*v);
    return true;
}

namespace {
// A JSON number as a 32-bit float; past the float's range (1e39 would become
// infinity) it is no number the game can use.
bool AsFloat(const rapidjson::Value& v, float& out) {
    double d = v.GetDouble();
    // Written as a negated test so that a NaN, for which every comparison is false, is refused as
    // well.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}
const char* const OutOfRange = "out of the range of a float, using the default";
} // namespace

// Read knows only whether the type fits, so the value waits in a local until the range test has
// passed too. Whole numbers are accepted: 3 gives 3.0.
bool JsonFieldReader::Number(const char* key, float& out, bool required) {
    float value = 0;
    bool inRange = true;
    bool read = Read(key, required, [](const rapidjson::Value& v) { return v.IsNumber(); }, "a number",
                     [&](const rapidjson::Value& v) { inRange = AsFloat(v, value); });
    if (!read)
        return false;
    if (!inRange) {
        Report(key, OutOfRange);
        return false;
    }
    out = value;
    return true;
}

// A number written as 1.0 is refused, since RapidJSON stores it as a double. So is one beyond 64
// bits.
bool JsonFieldReader::Int(const char* key, int32_t& out, bool required) {
    // Wider values keep their low 32 bits, as a 32-bit store would.
    return Read(key, required, [](const rapidjson::Value& v) { return v.IsInt64(); }, "an integer",
                [&](const rapidjson::Value& v) {
                    // Going through unsigned types drops the high bits: 4294967301, which is 2^32
                    // + 5, gives 5.
                    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.GetInt64())));
                });
}

// Only true and false pass; 0 and 1 are reported as a wrong type.
bool JsonFieldReader::Bool(const char* key, bool& out, bool required) {
    return Read(key, required, [](const rapidjson::Value& v) { return v.IsBool(); }, "true or false",
                [&](const rapidjson::Value& v) { out = v.IsTrue(); });
}

bool JsonFieldReader::String(const char* key, std::string& out, bool required) {
    // The length is passed along, so a string with an embedded zero character is kept whole.
    return Read(key, required, [](const rapidjson::Value& v) { return v.IsString(); }, "a string",
                [&](const rapidjson::Value& v) { out.assign(v.GetString(), v.GetStringLength()); });
}

bool JsonFieldReader::Floats(const char* key, float* out, int count, bool required) {
    const rapidjson::Value* v = Find(key, required);
    if (!v)
        return false;
    // Extra elements are allowed and ignored; too few refuse the whole array.
    if (!v->IsArray() || v->Size() < static_cast<rapidjson::SizeType>(count)) {
        std::string what = "expected an array of " + std::to_string(count) + " numbers, using the default";
        Report(key, what.c_str());
        return false;
    }
    // Values collect here first, so a bad element leaves the caller's array whole: [1, 2, "x"]
    // with count 3 reports element 2 and changes nothing.
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& element = (*v)[i];
        // The type test must come first, because AsFloat asks for a double, which RapidJSON gives
        // only for numbers. Reading stops at the first bad element, so one line is printed per
        // array.
        if (!element.IsNumber() || !AsFloat(element, values[i])) {
            std::string what = "element " + std::to_string(i) + " is " +
                               (element.IsNumber() ? OutOfRange : "not a number, using the default");
            Report(key, what.c_str());
            return false;
        }
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

bool JsonFieldReader::Vec3(const char* key, ::Vec3& out, bool required) {
    float xyz[3];
    // xyz has no values until Floats succeeds, so it must not be read on failure.
    if (!Floats(key, xyz, 3, required))
        return false;
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
}

const rapidjson::Value* JsonFieldReader::Object(const char* key, bool required) {
    const rapidjson::Value* v = Find(key, required);
    // A wrong type becomes null like a missing key, so callers need a single null test.
    if (v && !v->IsObject()) {
        Report(key, "expected an object, left out");
        return nullptr;
    }
    return v;
}

const rapidjson::Value* JsonFieldReader::Array(const char* key, bool required) {
    const rapidjson::Value* v = Find(key, required);
    // Only the array itself is checked; the types of its elements are left to the caller.
    if (v && !v->IsArray()) {
        Report(key, "expected an array, left out");
        return nullptr;
    }
    return v;
}
