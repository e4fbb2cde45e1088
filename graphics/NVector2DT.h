#pragma once
// NVector2DT: a two-dimensional vector {x, y}; NVector2DT<int> serves as point, position and size.

template <class T>
struct NVector2DT {
    T x{};
    T y{};

    friend bool operator==(const NVector2DT&, const NVector2DT&) = default;
};
