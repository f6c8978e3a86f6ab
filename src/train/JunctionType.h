#pragma once
// A junction zone's data: on a junction turn marker of the environment's Turns, or one of its
// parents. A driving step marks the junctions at which it requires a turn; the junction component
// on each follower copies the mark and the properties when it enters the zone.

#include "platform/core/Engine.h"
#include "train/TurnDirection.h"

namespace cl {

class JunctionType : public Component {
public:
    std::string_view TypeName() const override { return "JunctionType"; }

    // Set by a driving step that requires a turn here; the game never clears it (later steps
    // hide the marker instead).
    bool shouldTurn = false;
    JunctionProperties m_junctionProperties;  // scene data
};

}  // namespace cl
