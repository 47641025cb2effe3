#pragma once
#include "core/ISystem.h"

// Holds a frame-system slot whose subsystem is not written yet, so that the
// registration order, the mask bits and shutdown are right from the start.
class PlaceholderSystem : public ISystem {
public:
    explicit PlaceholderSystem(std::string name) : m_name(std::move(name)) {}
    std::string GetName() override { return m_name; }

private:
    std::string m_name;
};
