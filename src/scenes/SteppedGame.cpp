/*
 * Runs the whole game in-process, one frame per call, on a clock that moves only when a step
 * advances it. The constructor readies the platform and the folder, fills the engine's config and
 * starts it; Step then drives frames until RunFrame returns false. StepUntil and Screenshot are
 * built on Step, so BeforeFrame and the clock advance apply to them too. The engine is
 * process-wide state, and End resets it so that a later session starts from a fresh one.
 */
#include "scenes/SteppedGame.h"
#include "core/EngineSystem.h"
#include "platform/GraphicsDevice.h"
#include "platform/ImageFile.h"
#include "platform/RunEnvironment.h"
#include "platform/UserFolder.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "scenes/GameComposition.h"
#include <chrono>

SteppedGame::SteppedGame(SteppedGameOptions options) : m_options(std::move(options)) {
    if (m_options.headless)
        UseDummyVideo();
    UseNullSoundOutput(false);
    if (m_options.userFolder.empty())
        m_options.userFolder = MakeTempFolder("user");
    // The settings the game reads and writes live in the run's own folder.
    UseHomeFolder(m_options.userFolder);
    if (m_options.beforeInit)
        m_options.beforeInit();

    Engine& engine = GetEngine();
    engine.config.nullGraphics = m_options.headless;
    // The engine holds a pointer to this object's clock, so End has to reset the engine before the
    // member dies; the destructor sees to that.
    engine.config.clock = &clock;
    engine.config.replay = m_options.replay;
    engine.SetGame(MakeGame());
    engine.Init();
    if (engine.window && engine.window->GetWindow())
        engine.window->GetWindow()->SetClientSize(m_options.width, m_options.height);
    if (engine.graphics)
        engine.graphics->Resize(m_options.width, m_options.height);
}

SteppedGame::~SteppedGame() { End(); }

void SteppedGame::End() {
    if (m_ended)
        return;
    // Set before the shutdown, so an explicit End followed by the destructor shuts down once.
    m_ended = true;
    Engine& engine = GetEngine();
    engine.Shutdown();
    // Shutdown deleted the systems and their window; the process may start the
    // engine again, so the registry starts empty and no old event is left.
    DropPendingEvents();
    engine = Engine();
}

bool SteppedGame::Step(int frames) {
    for (int i = 0; i < frames && m_running; ++i) {
        BeforeFrame();
        clock.Advance(m_options.frameTime);
        m_running = GetEngine().RunFrame();
    }
    return m_running;
}

bool SteppedGame::StepUntil(const std::function<bool()>& done, double seconds) {
    // The deadline is real time, not the stepped clock, which may run far faster or slower.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && m_running && std::chrono::steady_clock::now() < deadline)
        Step();
    // Asked again, so a condition met by the last step counts even when time has run out.
    return done();
}

SteppedGame::Image SteppedGame::Screenshot() {
    Image image;
    Engine& engine = GetEngine();
    // With no picture to read, the frame still runs, so game time advances equally either way.
    if (!engine.graphics || !engine.graphics->Device() || m_options.headless) {
        Step();
        return image;
    }
    engine.window->GetWindow()->GetClientSize(image.width, image.height);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    // The pixels are read inside the frame, before it is presented. The callback refers to the
    // local image, so it is cleared before returning.
    engine.config.beforePresent = [&] {
        if (!engine.graphics->Device()->ReadBackBuffer(0, 0, image.width, image.height, image.rgba.data()))
            image = Image();
    };
    Step();
    engine.config.beforePresent = nullptr;
    return image;
}

bool SteppedGame::Image::SavePng(const std::string& path) const {
    return width > 0 && WritePngFile(path, width, height, rgba.data());
}

SteppedGame::Image SteppedGame::Image::Reduced(int factor) const {
    // A factor of 1 or less, or one larger than either side, gives an unchanged copy.
    if (factor <= 1 || width < factor || height < factor)
        return *this;
    Image small;
    // Rounds down, so leftover edge pixels are dropped: 320x180 by 3 gives 106x60, without the
    // last two columns.
    small.width = width / factor;
    small.height = height / factor;
    small.rgba.resize(size_t(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += At(x * factor + dx, y * factor + dy)[c];
                // The mean is cut to a whole number: 10, 11, 11, 11 sum to 43, and 43 / 4 gives
                // 10.
                small.rgba[(size_t(y) * small.width + x) * 4 + c] = static_cast<uint8_t>(sum / (factor * factor));
            }
    return small;
}
