// The band window of the equalizer's editor while the processing side works on the bands on a thread of its
// own: the type buttons, clicked through the off-screen window system, write the band under the equalizer's
// lock, which every recomputation of the bands holds. Run under a data-race detector.

#include "audio/gui/NEqualizerBandWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/gui/NEqualizerEditor.h"
#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "core/threads/NLock.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "hosts/module/NModule.h"
#include "streams/resources/NBuiltinResources.h"

namespace {

using namespace NGuiTestSupport;

TEST(EqualizerBandWindowThreads, TypeClicksWhileAnotherThreadRecomputesTheBands) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    // The type buttons' pictures come from the module's built-in resources.
    NRegisterBuiltInResources(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
    EnsureModuleCreated();
    NLock processingLock;
    NEqualizerProcessor equalizer;
    equalizer.lock = &processingLock;
    equalizer.sampleRate = 48000.0;
    equalizer.Update();
    auto editorSide = std::make_unique<NEqualizerEditor>(equalizer);
    std::unique_ptr<NWindow> window = MakeWindow(u"window", 0, 0, 600, 400);
    ASSERT_NE(editorSide->CreateEditor(window.get()), nullptr);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    ASSERT_TRUE(Drain(system));

    std::atomic<bool> done{false};
    // What the processing side does whenever a parameter of the equalizer changed.
    std::thread processing([&] {
        while (!done.load()) equalizer.RecomputeBands();
    });
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t type : {NAudioFilters::Notch, NAudioFilters::LowPass, NAudioFilters::Peak}) {
            NButton* button = bandWindow->typeButtons[type];
            Click(system, bandWindow, button->windowX + 5, button->windowY + 5);
            ASSERT_TRUE(Drain(system));
            EXPECT_EQ(equalizer.bands[3].type, type);
        }
    }
    done.store(true);
    processing.join();
    editorSide->bandWindow.Reset();
    window.reset();
    editorSide.reset();
}

}  // namespace
