#pragma once
// One step of a skeleton's world update: a bone or a constraint, run in the
// order of the skeleton's update cache.

#include <string>

#include "platform/spine/ConstraintData.h"

namespace skel {

class Updatable {
public:
    virtual ~Updatable() = default;
    virtual void update(Physics physics) = 0;
    virtual const std::string& name() const = 0;
};

} // namespace skel
