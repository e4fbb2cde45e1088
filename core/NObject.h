#pragma once
// Root class of the library's polymorphic objects: owners delete through it.

class NObject {
public:
    NObject() = default;
    NObject(const NObject&) = default;
    NObject& operator=(const NObject&) = default;
    virtual ~NObject() = default;
};
