#pragma once
// A whole file as bytes ("" when it cannot be read): what tests compare.
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
