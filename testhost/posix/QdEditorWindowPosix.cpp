#include <chrono>
#include <thread>

#include "gui/offscreen/NOffscreenHostWindow.h"
#include "testhost/QdEditorWindow.h"

namespace {

// The host's background where no window of the plug-in covers the record.
constexpr uint32_t QdEditorWindowBackground = 0xFF303030u;

class QdEditorWindowOffscreen final : public QdEditorWindow {
public:
    QdEditorWindowOffscreen(int32_t width, int32_t height) { Resize(width, height); }

    void* NativeParent() override { return &record_; }

    void Resize(int32_t width, int32_t height) override {
        // The plug-in writes the pixels only while Run hands it the thread, never meanwhile.
        pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), QdEditorWindowBackground);
        record_.width = width;
        record_.height = height;
        record_.pixels = pixels_.data();
    }

    void Run(int32_t ms, const std::function<void()>& idle) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (idle) idle();
            if (record_.processMessages != nullptr) record_.processMessages(record_.system);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
    }

    bool Capture(QdPicture& picture, std::string& error) override {
        if (record_.paints == 0) {
            error = "no window of the plug-in painted into the host's window";
            return false;
        }
        picture.width = record_.width;
        picture.height = record_.height;
        picture.pixels = pixels_;
        return true;
    }

private:
    NOffscreenHostWindow record_;
    std::vector<uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<QdEditorWindow> QdEditorWindow::Create(const std::string&, int32_t width, int32_t height,
                                                       std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "no window of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    return std::make_unique<QdEditorWindowOffscreen>(width, height);
}
