#pragma once
// The transport as block processing and the modulators read it.

#include <cstdint>

struct NHostTimeInfo {
    // Beats per minute; negative when the host reports none.
    double tempo;
    // Quarter notes; negative while stopped or when the host reports none.
    double songPosition;
    double barStart;
    int32_t signatureNumerator;
    int32_t signatureDenominator;
};
