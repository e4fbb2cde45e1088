#pragma once
// NArrayQueue<T>: the sample queue behind latency, delay and analysis
// buffers (T = float in the framework).
//
// As a plain queue it keeps Count() samples from index 0: appended at the
// tail, read from the head. As a delay ring (DelayExchange) it keeps Count()
// samples as a ring whose oldest sample is at the start position, the
// samples before it being the newest; a ring of L samples delays by L.
//
// Storage follows the requested ("reserved") length by the list capacity
// rule (NListWantedCapacity). Reading and exchanging never allocate;
// appending allocates only when the queue grows beyond its storage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/NException.h"
#include "core/containers/NList.h"
#include "core/NObject.h"

template <class T>
class NArrayQueue : public NObject {
    static_assert(std::is_trivially_copyable_v<T>, "samples are moved as bytes");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the array comes from the C heap");

public:
    NArrayQueue() noexcept = default;
    NArrayQueue(const NArrayQueue&) = delete;
    NArrayQueue& operator=(const NArrayQueue&) = delete;
    ~NArrayQueue() override {
        std::free(items_);
        items_ = nullptr;
        capacity_ = 0;
        reserved_ = 0;
    }

    int32_t Capacity() const noexcept { return capacity_; }
    int32_t ReservedLength() const noexcept { return reserved_; }
    int32_t Count() const noexcept { return count_; }
    int32_t StartPosition() const noexcept { return start_; }
    // The storage (null before the first growth).
    T* Items() noexcept { return items_; }
    const T* Items() const noexcept { return items_; }

    // Empties the queue; the storage is kept.
    void Clear() noexcept {
        count_ = 0;
        start_ = 0;
    }

    // Appends n samples at the tail (the queue is made contiguous first).
    void Append(const T* samples, int32_t n) {
        T* tail = MakeRoomAtTail(n);
        if (tail != nullptr) {
            std::memcpy(tail, samples, static_cast<size_t>(n) * sizeof(T));
            count_ += n;
        }
    }
    // Appends n zero samples.
    void AppendZeros(int32_t n) {
        T* tail = MakeRoomAtTail(n);
        if (tail != nullptr) {
            std::memset(static_cast<void*>(tail), 0, static_cast<size_t>(n) * sizeof(T));
            count_ += n;
        }
    }

    // Takes the n oldest samples into output. Fewer than n queued throws
    // "Not enough data in the queue." (translated, code 0) and changes nothing.
    void Read(T* output, int32_t n) {
        if (count_ < n) NThrowGeneral(TranslateText("Not enough data in the queue."));
        if (n <= 0) return;
        MakeContiguous();
        std::memcpy(output, items_, static_cast<size_t>(n) * sizeof(T));
        std::memmove(items_, items_ + n, static_cast<size_t>(count_ - n) * sizeof(T));
        count_ -= n;
    }

    // Rotates a ring so that its oldest sample (at the start position) comes
    // first and the start position becomes 0: the samples before the start
    // are copied behind the ring, then the whole run moves down. The
    // reserved length becomes count + start and the storage grows to it.
    void MakeContiguous() {
        int32_t p = start_;
        if (p <= 0) return;
        reserved_ = count_ + p;
        GrowTo(reserved_);
        std::memcpy(items_ + count_, items_, static_cast<size_t>(p) * sizeof(T));
        std::memmove(items_, items_ + p, static_cast<size_t>(count_) * sizeof(T));
        start_ = 0;
    }

    // Delay exchange through the ring of Count() samples at the start
    // position: every output sample is the ring entry at the position, the
    // input sample replaces it and the position advances (modulo the ring
    // length), so the output is the input delayed by Count() samples. Input
    // and output may be the same buffer (not otherwise overlapping). An empty
    // ring passes the input through (there is no position to advance modulo 0).
    // Separate buffers: a ring at least as long as the block takes two copies
    // (out of the ring, then into it), a ring of 16 or more chunks of its own
    // length, a shorter ring one sample at a time. In place: pieces of up to
    // 128 samples through a temporary of 128 when block and ring both hold
    // 128, else of up to 16 through one of 16 when both hold 16, else one
    // sample at a time.
    void DelayExchange(const T* input, T* output, int32_t n) noexcept {
        if (n <= 0) return;
        const int32_t length = count_;
        if (length <= 0) {
            if (input != output) std::memmove(output, input, static_cast<size_t>(n) * sizeof(T));
            return;
        }
        if (input != output) {
            if (length >= n) {
                ExchangeWithRing(input, output, n);
            } else if (length >= 16) {
                for (int32_t done = 0; done < n; done += length)
                    ExchangeWithRing(input + done, output + done, n - done < length ? n - done : length);
            } else {
                ExchangeSampleBySample(input, output, n);
            }
        } else if (n >= 128 && length >= 128) {
            ExchangeInPlace<128>(output, n);
        } else if (n >= 16 && length >= 16) {
            ExchangeInPlace<16>(output, n);
        } else {
            ExchangeSampleBySample(input, output, n);
        }
    }

private:
    // m samples (at most the ring length) out of the ring into output, then
    // from input into the ring, each copy split where the ring wraps; the
    // position advances by m.
    void ExchangeWithRing(const T* input, T* output, int32_t m) noexcept {
        const int32_t length = count_;
        const int32_t first = m < length - start_ ? m : length - start_;
        const size_t head = static_cast<size_t>(first) * sizeof(T);
        const size_t tail = static_cast<size_t>(m - first) * sizeof(T);
        std::memcpy(output, items_ + start_, head);
        std::memcpy(output + first, items_, tail);
        std::memcpy(items_ + start_, input, head);
        std::memcpy(items_, input + first, tail);
        start_ += m;
        if (start_ >= length) start_ -= length;
    }

    // One sample at a time (input and output may be the same buffer).
    void ExchangeSampleBySample(const T* input, T* output, int32_t n) noexcept {
        const int32_t length = count_;
        int32_t position = start_;
        for (int32_t i = 0; i < n; ++i) {
            const T sample = input[i];
            output[i] = items_[position];
            items_[position] = sample;
            if (++position == length) position = 0;
        }
        start_ = position;
    }

    // In place, in pieces of up to Piece samples (Piece at most the ring
    // length), each input piece kept in a temporary while the ring's samples
    // take its place in the buffer.
    template <int32_t Piece>
    void ExchangeInPlace(T* data, int32_t n) noexcept {
        T temp[Piece];
        for (int32_t done = 0; done < n; done += Piece) {
            const int32_t m = n - done < Piece ? n - done : Piece;
            std::memcpy(temp, data + done, static_cast<size_t>(m) * sizeof(T));
            ExchangeWithRing(temp, data + done, m);
        }
    }

    // Grows the storage to the capacity rule of length when it is smaller.
    void GrowTo(int32_t length) {
        if (capacity_ >= length) return;
        if (length > 0x40000000 || static_cast<int64_t>(length) * static_cast<int64_t>(sizeof(T)) > 0x7FFFFFFF)
            NThrowOutOfMemory();
        int32_t wanted = NListWantedCapacity(length);
        T* grown = static_cast<T*>(std::realloc(items_, static_cast<size_t>(wanted) * sizeof(T)));
        if (grown == nullptr) NThrowOutOfMemory();
        items_ = grown;
        capacity_ = wanted;
    }

    // Contiguous, with the reserved length raised to count + n when smaller
    // and the storage grown to it; returns the tail (null for n <= 0).
    T* MakeRoomAtTail(int32_t n) {
        if (n <= 0) return nullptr;
        MakeContiguous();
        int64_t needed = static_cast<int64_t>(count_) + n;
        if (needed > 0x40000000) NThrowOutOfMemory();
        if (reserved_ < needed) reserved_ = static_cast<int32_t>(needed);
        GrowTo(reserved_);
        return items_ + count_;
    }

    int32_t capacity_ = 0;
    T* items_ = nullptr;
    int32_t reserved_ = 0;
    int32_t count_ = 0;
    int32_t start_ = 0;
};

// Two float queues and a block of N samples, the second queue primed with N
// zero samples so that reading through it lags by one block (N = 2048 or 512). A template over the block
// length; NBlockQueuePair<512> is the record of the 512-sample pair.
// The framework's FIR filtering of these two block lengths keeps the same form (an input queue, an
// output primed with one block of zeros, a block of scratch) in buffers of its own (NFirConvolver): how
// that filtering lays out its bookkeeping is its own to choose, beyond the block length and the priming
// block. Its buffers are sized when its filter is set; a queue appended to on the audio thread grows
// there when a host's block is longer than its storage, and the audio thread must never allocate.
template <int32_t N>
struct NBlockQueuePair {
    NArrayQueue<float> first;
    NArrayQueue<float> second;
    float block[N];

    NBlockQueuePair() : block{} {
        second.MakeContiguous();
        second.AppendZeros(N);
    }
};
