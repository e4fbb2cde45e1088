#include "vector/VecTesting.h"

#include "vector/VecDispatch.h"

int32_t VecTestSetCodePath(int32_t path) {
    if (!VecCodePathSupported(path)) {
        return -1;
    }
    return VecCodePath.exchange(path, std::memory_order_relaxed);
}
