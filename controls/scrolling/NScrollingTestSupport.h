#pragma once
// Test helpers of the scrolling controls: a counter of posted change events and XML parsed from text.
// Test code only.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace NScrollingTestSupport {

// Counts the change events of the controls it listens to (posted: they arrive when the GUI queue is
// drained).
class ChangeCounter : public NEventTarget {
public:
    void OnChanged(NOnNotifyParams*) { ++changes; }
    void Listen(NControl* control) { NEventBase::ConnectMember(&control->changed, this, &ChangeCounter::OnChanged); }
    // The changes counted since the last call.
    int32_t Take() {
        const int32_t n = changes;
        changes = 0;
        return n;
    }
    int32_t changes = 0;
};

inline std::unique_ptr<NXMLItem> Parse(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

}  // namespace NScrollingTestSupport
