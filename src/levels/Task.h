#pragma once
// The step kinds of a level and the running level's step list.

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

// The kind only decides whether a slot is run or skipped; the components on the step object
// decide what the step does.
enum class Task : int32_t {
    none = 0,  // a skipped slot (a character) and the end-of-list marker
    DrivingTask = 1,
    PickingTask = 2,
    DroppingTask = 3,
};

inline constexpr Task kAllTasks[] = {Task::none, Task::DrivingTask, Task::PickingTask,
                                     Task::DroppingTask};

[[nodiscard]] const char* ToLogText(Task task);

// A plain record owned by the sequencer; SetTasks rebuilds its arrays.
struct Level {
    std::vector<Task> m_Tasks;                   // one per step object, plus a trailing none
    std::vector<Ref<GameObject>> m_TaskObjects;  // the step objects, plus a trailing empty slot
    int currentTaskNo = -1;                      // -1 before the first step

    // The end marker has been reached. False without tasks or before the first step. Inline: the
    // read-outs ask several times a frame.
    [[nodiscard]] bool areAllTasksComplete() const {
        if (m_Tasks.empty() || currentTaskNo < 0 || currentTaskNo >= int(m_Tasks.size())) {
            return false;
        }
        return m_Tasks[size_t(currentTaskNo)] == Task::none &&
               currentTaskNo == int(m_Tasks.size()) - 1;
    }
    // The running slot is a none slot other than the end marker (a character to skip).
    [[nodiscard]] bool isACharacter() const;
};

}  // namespace cl
