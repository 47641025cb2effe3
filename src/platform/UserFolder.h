#pragma once
#include <string>

// The user's documents folder + "Kestrow/Varnhold/", created if missing, with a
// trailing slash. Falls back to ~/Documents, then to "" (the working directory).
std::string FindUserFolder();
