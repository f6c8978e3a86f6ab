#pragma once
// Turns a set of objects of a spline-driven assembly half a turn and re-attaches them under the
// assembly's first child, once, when the level runs in environment 2. It waits until every
// follower of the assembly is ready first, so the objects are turned where the followers put them.

#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class SplineFollower;

class RotateObjects : public Component {
public:
    std::string_view TypeName() const override { return "RotateObjects"; }

    static constexpr int kTurnedEnvironment = 2;

    // Starts the turn routine.
    void Start() override;
    Routine TurnForEnvironment();

    std::vector<Ref<GameObject>> ObjectsToRotate;  // scene data
    // Scene data: the 1-based environment the assembly stands in. It runs only while that
    // environment is the one shown.
    int environmentNumber = 0;
    // Every follower on the object and its descendants, inactive ones included; collected on the
    // first frame.
    std::vector<Ref<SplineFollower>> m_SplineControllers;
};

}  // namespace cl
