#pragma once
#include <string>

// The user's documents folder + "Kestrow/Varnhold/", created if missing, with a
// trailing slash. Falls back to ~/Documents, then to "" (the working directory).
std::string FindUserFolder();

// A fresh empty folder under the system's temp directory, named after `tag` and
// this process, with a trailing slash. Whatever was there before is removed.
std::string MakeTempFolder(const std::string& tag);
