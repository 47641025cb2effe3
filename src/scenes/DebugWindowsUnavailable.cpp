// Without Dear ImGui (the Windows build) the overlay has no windows to host.
#include "scenes/DebugWindows.h"

void AddDebugWindows(ImGUISystem&) {}
