/*
 * Feeds JsonFieldReader numbers around the limits of a float, first as a single key and then
 * inside a three-element array. It checks the return value, the stored value and the message on
 * standard output together.
 */
#include "core/JsonFile.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* json;
    bool taken;
    float value;
};

// Numbers past a float's range would be stored as infinity: positions, sizes and
// durations that break everything they touch. They are reported and left out.
TEST(JsonFileTest, NumbersPastAFloatAreReportedAndTheDefaultKept) {
    // The largest float is about 3.4028e38, so 3.4e38 fits and 1e39 does not; 1e308 fits only a
    // double, and 1e-50 underflows to 0, which is accepted.
    const NumberCase cases[] = {
        {R"({"v": 1.5})", true, 1.5f},
        {R"({"v": 3.4e38})", true, 3.4e38f},
        {R"({"v": 1e39})", false, 7},
        {R"({"v": -1e39})", false, 7},
        {R"({"v": 1e308})", false, 7},
        {R"({"v": 1e-50})", true, 0},
    };
    for (const NumberCase& c : cases) {
        rapidjson::Document doc;
        doc.Parse(c.json);
        JsonFieldReader r(doc, "objectList.json", "prefab \"Box\" Transform");
        float v = 7;
        float xyz[3] = {7, 7, 7};
        testing::internal::CaptureStdout();
        EXPECT_EQ(r.Number("v", v), c.taken) << c.json;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(v, c.value) << c.json;
        // Something is printed exactly when the number is refused.
        EXPECT_EQ(out.empty(), c.taken) << out;
        if (!c.taken) {
            EXPECT_EQ(out, "objectList.json: prefab \"Box\" Transform key \"v\": out of the range of a float, using "
                           "the default\n");
        }

        // The same number inside a position.
        std::string array = std::string(R"({"p": [0, )") + (std::strchr(c.json, ':') + 1);
        // The text copied from the case ends in its closing brace; turning that into a comma gives
        // {"p": [0, 1e39, 0]} for the third case.
        array.back() = ',';
        array += " 0]}";
        rapidjson::Document vec;
        vec.Parse(array.c_str());
        JsonFieldReader rv(vec, "Level01.json", "object \"Box\"");
        testing::internal::CaptureStdout();
        EXPECT_EQ(rv.Floats("p", xyz, 3), c.taken) << array;
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(xyz[0], c.taken ? 0.0f : 7.0f) << array; // all or nothing
        if (!c.taken) {
            EXPECT_NE(out.find("element 1 is out of the range of a float"), std::string::npos) << out;
        }
    }
}

} // namespace
