#pragma once
// The system's part of the user folder (UserFolder.cpp makes the rest): each
// platform's back end says where its user's documents are.
#include <filesystem>

// Empty when the system does not say.
std::filesystem::path DocumentsFolder();
// This process's number, which no other running process has.
unsigned long ProcessNumber();
