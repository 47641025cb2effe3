#pragma once
// What the graphics devices share about their shader sources: reading a file
// whole, and a compiler's log put on one line for the message that names it.
#include <string>

bool ReadShaderText(const std::string& path, std::string& out);
std::string OnOneLine(std::string text);
