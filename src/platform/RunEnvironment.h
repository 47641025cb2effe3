#pragma once
// Switches for a run that a tool or a test starts, made before the engine
// starts: the platform's back ends read them when they open.
#include <string>

// No window system: the video back end's dummy driver.
void UseDummyVideo();
// OpenAL Soft's null output. Unless `force`, a driver the environment already
// names is kept (a test may ask for the wave writer).
void UseNullSoundOutput(bool force);
// The user folder is then looked for under this home folder.
void UseHomeFolder(const std::string& home);

// Forgets every window and input event still queued (a run that has ended
// leaves its window's last events behind for the next one).
void DropPendingEvents();
