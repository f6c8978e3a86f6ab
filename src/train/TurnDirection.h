#pragma once
// The turn and junction records that the route set-up fills and the turn checks read:
//
//   TurnDirection        the direction the player holds or a marker expects
//   JunctionProperties   a junction's expected direction and the track index to follow
//
// The marker components that carry them are JunctionType, TurnType and ParkingParentDetection.

#include <cstdint>

namespace cl {

// none is the default wherever a direction is stored: no direction chosen or required.
enum class TurnDirection : int32_t {
    Left = 0,
    Right = 1,
    none = 2,
};

[[nodiscard]] const char* ToLogText(TurnDirection direction);

// A plain record, not a component.
struct JunctionProperties {
    // Index, among the other control points of the junction's connection, of the track to follow.
    int32_t turn_index = -1;
    // The direction expected at the junction; also which arrow the turn prompt shows.
    TurnDirection m_turnDirection = TurnDirection::none;
};

}  // namespace cl
