#pragma once
// NDispatchStream: a stream that works on a target stream. The target is
// not owned: destroying the dispatch stream leaves it alone, and the caller
// keeps it alive for the whole use.

#include "streams/NStream.h"

class NDispatchStream : public NStream {
public:
    explicit NDispatchStream(NStream* target) noexcept : target_(target) {}

protected:
    NStream* target_;
};
