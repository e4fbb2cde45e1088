// Window-system operations called on another thread than the GUI thread: while one runs, the window procedure
// drops the messages it is handed; once it has ended, messages go through again, also inside a loop of the
// GUI thread that was running all along.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/threads/NPlatformSync.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"

namespace {

using namespace NGuiTestSupport;

// A window whose resize by the system can be held on a worker thread (inside the window system's counted
// operation), and whose first press can run a whole counted operation on a worker thread.
class WorkerWindow : public NWindow {
public:
    WorkerWindow(NControl* parent, const NString& id) : NWindow(parent, id) {}

    void OnSystemResize(int32_t w, int32_t h) override {
        if (holdResize) {
            inside = true;
            while (!release) NPlatform::YieldThread();
        }
        NWindow::OnSystemResize(w, h);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::LeftDown || event->type == NSystemEvent::LeftUp) events.push_back(event->type);
        if (event->type == NSystemEvent::LeftDown && titleOnWorker) {
            titleOnWorker = false;
            std::thread([this] { GetWindowSystem()->SetTitle(this); }).join();
        }
        return 1;
    }

    std::atomic<bool> holdResize{false};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    bool titleOnWorker = false;
    std::vector<uint32_t> events;
};

TEST(OffscreenCountedOperations, MessagesAreDroppedOnlyWhileAnotherThreadIsInsideAnOperation) {
    Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow<WorkerWindow>(u"window", 100, 100, 200, 150);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    const std::vector<uint32_t> click = {NSystemEvent::LeftDown, NSystemEvent::LeftUp};

    // A resize runs on a worker and is held inside the window system: the click arrives and is dropped.
    window->holdResize = true;
    std::thread worker([&] { system.SetSize(window.get(), NVector2DT<int>{300, 200}); });
    while (!window->inside) NPlatform::YieldThread();
    Click(system, window.get(), 60, 60);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(window->events.empty());
    window->release = true;
    worker.join();
    EXPECT_EQ(window->width, 300);

    // The operation has ended: a click goes through.
    Click(system, window.get(), 60, 60);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(window->events, click);

    // An operation that a worker ran to its end while the GUI thread's loop handled the press does not make
    // the loop drop the release queued behind it.
    window->events.clear();
    window->titleOnWorker = true;
    Click(system, window.get(), 60, 60);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(window->events, click);
}

}  // namespace
