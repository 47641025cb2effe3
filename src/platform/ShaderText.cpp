/*
 * Reads a shader source whole, byte for byte, and flattens a compiler log.
 */
#include "platform/ShaderText.h"
#include <fstream>
#include <sstream>

bool ReadShaderText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

std::string OnOneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Line ends at the tail are spaces by now, so "error\n" comes back as "error".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
