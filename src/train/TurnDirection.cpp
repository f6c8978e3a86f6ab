#include "train/TurnDirection.h"

namespace cl {

const char* ToLogText(TurnDirection direction) {
    switch (direction) {
        case TurnDirection::Left:
            return "Left";
        case TurnDirection::Right:
            return "Right";
        case TurnDirection::none:
            return "none";
    }
    return "none";
}

}  // namespace cl
