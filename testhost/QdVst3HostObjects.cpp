#include "testhost/QdVst3HostObjects.h"

#include <algorithm>
#include <cstring>

Vst3Result QdVst3HostApplication::getName(Vst3Char* name128) {
    if (name128 == nullptr) return Vst3InvalidArgument;
    const char16_t name[] = u"qd-host";
    std::copy(name, name + sizeof(name) / sizeof(name[0]), name128);
    return Vst3ResultOk;
}

Vst3Result QdVst3HostApplication::createInstance(char*, char*, void** object) {
    if (object != nullptr) *object = nullptr;
    return Vst3ResultFalse;  // no message or attribute objects here
}

Vst3Result QdVst3ComponentHandler::beginEdit(Vst3ParamId) {
    ++openEdits;
    return Vst3ResultOk;
}

Vst3Result QdVst3ComponentHandler::performEdit(Vst3ParamId id, Vst3ParamValue value) {
    std::lock_guard<std::mutex> hold(editLock);
    edits.emplace_back(id, value);
    editThreads.push_back(std::this_thread::get_id());
    return Vst3ResultOk;
}

Vst3Result QdVst3ComponentHandler::endEdit(Vst3ParamId) {
    --openEdits;
    return Vst3ResultOk;
}

Vst3Result QdVst3ComponentHandler::restartComponent(int32_t flags) {
    restartFlags |= flags;
    return Vst3ResultOk;
}

Vst3Result QdVst3MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (numBytesRead != nullptr) *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return Vst3InvalidArgument;
    const size_t n = std::min(static_cast<size_t>(numBytes), bytes_.size() - std::min(position_, bytes_.size()));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32_t>(n);
    return Vst3ResultOk;
}

Vst3Result QdVst3MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (numBytesWritten != nullptr) *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return Vst3InvalidArgument;
    const size_t n = static_cast<size_t>(numBytes);
    if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);
    if (n > 0) std::memcpy(bytes_.data() + position_, buffer, n);
    position_ += n;
    if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
    return Vst3ResultOk;
}

Vst3Result QdVst3MemoryStream::seek(int64_t position, int32_t mode, int64_t* result) {
    int64_t base;
    switch (mode) {
    case Vst3SeekSet: base = 0; break;
    case Vst3SeekCurrent: base = static_cast<int64_t>(position_); break;
    case Vst3SeekEnd: base = static_cast<int64_t>(bytes_.size()); break;
    default: return Vst3InvalidArgument;
    }
    const int64_t target = base + position;
    if (target < 0) return Vst3InvalidArgument;
    position_ = static_cast<size_t>(target);
    if (result != nullptr) *result = target;
    return Vst3ResultOk;
}

Vst3Result QdVst3MemoryStream::tell(int64_t* position) {
    if (position == nullptr) return Vst3InvalidArgument;
    *position = static_cast<int64_t>(position_);
    return Vst3ResultOk;
}

Vst3Result QdVst3ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, Vst3ParamValue& value) {
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return Vst3InvalidArgument;
    sampleOffset = points[index].first;
    value = points[index].second;
    return Vst3ResultOk;
}

Vst3Result QdVst3ParamValueQueue::addPoint(int32_t sampleOffset, Vst3ParamValue value, int32_t& index) {
    points.emplace_back(sampleOffset, value);
    index = static_cast<int32_t>(points.size()) - 1;
    return Vst3ResultOk;
}

Vst3ParamValueQueue* QdVst3ParameterChanges::getParameterData(int32_t index) {
    return index >= 0 && index < used_ ? queues_[index].get() : nullptr;
}

Vst3ParamValueQueue* QdVst3ParameterChanges::addParameterData(const Vst3ParamId& id, int32_t& index) {
    for (int32_t i = 0; i < used_; ++i) {
        if (queues_[i]->id == id) {
            index = i;
            return queues_[i].get();
        }
    }
    if (used_ == static_cast<int32_t>(queues_.size())) queues_.push_back(std::make_unique<QdVst3ParamValueQueue>());
    QdVst3ParamValueQueue& q = *queues_[used_];
    q.id = id;
    q.points.clear();
    index = used_++;
    return &q;
}

void QdVst3ParameterChanges::Clear() noexcept { used_ = 0; }

Vst3Result QdVst3EventList::getEvent(int32_t index, Vst3Event& event) {
    if (index < 0 || index >= static_cast<int32_t>(events.size())) return Vst3InvalidArgument;
    event = events[index];
    return Vst3ResultOk;
}

Vst3Result QdVst3EventList::addEvent(Vst3Event& event) {
    events.push_back(event);
    return Vst3ResultOk;
}

Vst3Result QdVst3PlugFrame::resizeView(Vst3PlugView* view, Vst3ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr) return Vst3InvalidArgument;
    const int32_t width = newSize->right - newSize->left;
    const int32_t height = newSize->bottom - newSize->top;
    if (width <= 0 || height <= 0 || !resize || !resize(width, height)) return Vst3ResultFalse;
    view->onSize(newSize);
    return Vst3ResultOk;
}
