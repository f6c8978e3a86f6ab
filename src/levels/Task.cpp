/*
 * Gives a step kind its log name and tells a character slot from the end marker, since both hold
 * none.
 */
#include "levels/Task.h"

namespace cl {

const char* ToLogText(Task task) {
    switch (task) {
        case Task::none:
            return "none";
        case Task::DrivingTask:
            return "DrivingTask";
        case Task::PickingTask:
            return "PickingTask";
        case Task::DroppingTask:
            return "DroppingTask";
    }
    return "none";
}

bool Level::isACharacter() const {
    if (m_Tasks.empty() || currentTaskNo < 0 || currentTaskNo >= int(m_Tasks.size())) {
        return false;
    }
    // With {none, DrivingTask, none}, slot 0 gives true and slot 2 false.
    return m_Tasks[size_t(currentTaskNo)] == Task::none && currentTaskNo != int(m_Tasks.size()) - 1;
}

}  // namespace cl
