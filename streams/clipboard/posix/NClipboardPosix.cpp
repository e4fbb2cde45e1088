// The in-process clipboard: a table of format numbers and byte copies,
// guarded by one mutex.

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/NException.h"
#include "streams/clipboard/NClipboard.h"

namespace {

struct Clipboard {
    std::mutex lock;
    std::map<uint32_t, std::vector<uint8_t>> data;
    std::vector<NString> formatNames;  // format 0xC000 + i
};

Clipboard& TheClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

// Registered numbers start where the system's do.
constexpr uint32_t FirstRegisteredFormat = 0xC000;

}  // namespace

void NClipboard::SetData(uint32_t format, NDataBlockHolder block) {
    if (block.Get() == nullptr || block->size <= 0) return;
    std::vector<uint8_t> copy(block->data, block->data + block->size);
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    c.data[format] = std::move(copy);
}

void NClipboard::Clear() {
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    c.data.clear();
}

void NClipboard::GetData(uint32_t format, NDataBlockHolder& block) {
    std::vector<uint8_t> copy;
    {
        Clipboard& c = TheClipboard();
        std::lock_guard<std::mutex> guard(c.lock);
        auto found = c.data.find(format);
        if (found == c.data.end()) NThrowGeneral(TranslateText("No data present in clipboard. "));
        copy = found->second;
    }
    StoreInBlock(block, copy.data(), copy.size());
}

uint32_t RegisterClipboardFormatName(const NString& name) {
    if (name.IsEmpty()) return 0;
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    for (size_t i = 0; i < c.formatNames.size(); ++i)
        if (c.formatNames[i].CompareNoCase(name) == 0) return FirstRegisteredFormat + static_cast<uint32_t>(i);
    if (c.formatNames.size() >= 0x3FFF) return 0;
    c.formatNames.push_back(name);
    return FirstRegisteredFormat + static_cast<uint32_t>(c.formatNames.size() - 1);
}
