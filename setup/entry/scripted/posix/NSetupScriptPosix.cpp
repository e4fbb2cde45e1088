// The driver on the off-screen window system: input is injected into its queue, its idle moments are the
// ticks, and a picture is the window's back buffer.

#include <chrono>
#include <memory>
#include <thread>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "setup/entry/scripted/NSetupScript.h"
#include "streams/NStdFileStream.h"

namespace {

NWindowSystemOffscreen& SetupScriptOffscreen(NWindowSystem& system) {
    return dynamic_cast<NWindowSystemOffscreen&>(system);
}

void SetupScriptInject(NWindowSystem& system, NControl* window, uint32_t type, int32_t x, int32_t y,
                       uint8_t modifiers) {
    NSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    SetupScriptOffscreen(system).InjectEvent(window, event);
}

}  // namespace

void NSetupScriptPlatform::StartTicks(NWindowSystem& system, void (*tick)()) {
    NWindowSystemOffscreen& offscreen = SetupScriptOffscreen(system);
    // The system's clock stands still unless moved: it follows real time here, so that control timers run.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    offscreen.SetIdleHandler([&offscreen, tick, last] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        offscreen.AdvanceClock(std::chrono::duration_cast<std::chrono::milliseconds>(now - *last).count());
        *last = now;
        tick();
        // Idle again after what the tick queued: the loop comes back to the next tick.
        offscreen.Wake();
    });
}

void NSetupScriptPlatform::Click(NWindowSystem& system, NControl* window, int32_t x, int32_t y) {
    SetupScriptInject(system, window, NSystemEvent::MouseMove, x, y, 0);
    SetupScriptInject(system, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    SetupScriptInject(system, window, NSystemEvent::LeftUp, x, y, 0);
}

void NSetupScriptPlatform::Key(NWindowSystem& system, NControl* window, uint32_t key) {
    NSystemEvent event;
    event.type = NSystemEvent::KeyDown;
    event.key = key;
    SetupScriptOffscreen(system).InjectEvent(window, event);
    event.type = NSystemEvent::KeyUp;
    SetupScriptOffscreen(system).InjectEvent(window, event);
}

void NSetupScriptPlatform::Character(NWindowSystem& system, NControl* window, char16_t character) {
    NSystemEvent event;
    event.type = NSystemEvent::Character;
    event.character = character;
    SetupScriptOffscreen(system).InjectEvent(window, event);
}

bool NSetupScriptPlatform::Shot(NWindowSystem& system, NControl* window, const NString& folder, const NString& name) {
    if (folder.IsEmpty()) return true;
    NBitmap picture;
    SetupScriptOffscreen(system).CaptureWindowBitmap(window, picture);
    NFile::CreatePath(folder);
    NStdFileStream file(CombinePaths(folder, name + NString(".png")),
                        NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    picture.SavePNG(file);
    return true;
}
