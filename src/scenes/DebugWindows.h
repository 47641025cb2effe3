#pragma once
// The developer windows of the debug overlay, in the order of its menu bar:
//
//   Entities  every entity with its components; transforms can be moved and
//             components switched off
//   Rooms     the current scene and room, a jump to any room (or the editor scene)
//   Sounds    every catalogue sound, played and stopped by name
//   Frame     the frame time and what each system took of it
//   Replay    records what is played from the start of the current room into
//             the user folder, as a replay file
class ImGUISystem;

void AddDebugWindows(ImGUISystem& overlay);
