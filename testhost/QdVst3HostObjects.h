#pragma once
// The host's side of the VST3 interface: the objects a host hands to a plug-in (host application,
// component handler, byte stream, parameter changes, event list). They belong to the host: the
// reference counts are kept for the plug-in's sake, but the host deletes them itself, after every
// plug-in object that may hold them is gone.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/vst3/Vst3Abi.h"

// Answers the interfaces in Ts (and FUnknown) and keeps a count it never acts on.
template <class Primary, class... More>
class QdVst3HostObject : public Primary, public More... {
public:
    Vst3Result queryInterface(const char* iid, void** object) override {
        if (object == nullptr) return Vst3InvalidArgument;
        *object = nullptr;
        if (Vst3Unknown::Iid.Matches(iid) || Primary::Iid.Matches(iid)) {
            *object = static_cast<Primary*>(this);
        } else {
            (void)((More::Iid.Matches(iid) && (*object = static_cast<More*>(this), true)) || ...);
        }
        if (*object == nullptr) return Vst3NoInterface;
        addRef();
        return Vst3ResultOk;
    }
    uint32_t addRef() override { return references_.Add(); }
    uint32_t release() override { return references_.Release(); }

private:
    Vst3RefCount references_;
};

class QdVst3HostApplication final : public QdVst3HostObject<Vst3HostApplication> {
public:
    Vst3Result getName(Vst3Char* name128) override;
    Vst3Result createInstance(char* cid, char* iid, void** object) override;
};

// Records the edits the controller reports.
class QdVst3ComponentHandler final : public QdVst3HostObject<Vst3ComponentHandler> {
public:
    Vst3Result beginEdit(Vst3ParamId id) override;
    Vst3Result performEdit(Vst3ParamId id, Vst3ParamValue value) override;
    Vst3Result endEdit(Vst3ParamId id) override;
    Vst3Result restartComponent(int32_t flags) override;

    std::vector<std::pair<Vst3ParamId, double>> edits;
    // The thread of each edit, beside it; both under the lock, as a plug-in may report from any thread.
    std::vector<std::thread::id> editThreads;
    std::mutex editLock;
    int32_t restartFlags = 0;
    int32_t openEdits = 0;
};

// A byte stream in memory: reads what it holds, writes grow it.
class QdVst3MemoryStream final : public QdVst3HostObject<Vst3BStream> {
public:
    QdVst3MemoryStream() = default;
    explicit QdVst3MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    Vst3Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    Vst3Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    Vst3Result seek(int64_t position, int32_t mode, int64_t* result) override;
    Vst3Result tell(int64_t* position) override;

    const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

class QdVst3ParamValueQueue final : public QdVst3HostObject<Vst3ParamValueQueue> {
public:
    Vst3ParamId getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    Vst3Result getPoint(int32_t index, int32_t& sampleOffset, Vst3ParamValue& value) override;
    Vst3Result addPoint(int32_t sampleOffset, Vst3ParamValue value, int32_t& index) override;

    Vst3ParamId id = 0;
    std::vector<std::pair<int32_t, double>> points;
};

// The changes of one block, one queue per parameter in order of first appearance.
class QdVst3ParameterChanges final : public QdVst3HostObject<Vst3ParameterChanges> {
public:
    int32_t getParameterCount() override { return used_; }
    Vst3ParamValueQueue* getParameterData(int32_t index) override;
    Vst3ParamValueQueue* addParameterData(const Vst3ParamId& id, int32_t& index) override;

    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<QdVst3ParamValueQueue>> queues_;  // kept across blocks
    int32_t used_ = 0;
};

// The frame around a plug-in's editor view: a resize the view asks for goes to resize (the host's window),
// and, when the host took it, back to the view as its new size.
class QdVst3PlugFrame final : public QdVst3HostObject<Vst3PlugFrame> {
public:
    Vst3Result resizeView(Vst3PlugView* view, Vst3ViewRect* newSize) override;

    std::function<bool(int32_t width, int32_t height)> resize;
};

class QdVst3EventList final : public QdVst3HostObject<Vst3EventList> {
public:
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    Vst3Result getEvent(int32_t index, Vst3Event& event) override;
    Vst3Result addEvent(Vst3Event& event) override;

    std::vector<Vst3Event> events;
};
