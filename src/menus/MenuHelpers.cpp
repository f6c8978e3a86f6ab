/*
 * The lookups test a reference or index before using it, log a failure themselves and hand back
 * nullptr or false, so a caller has just the result to check. PressGate keeps state between calls:
 * the last accepted frame of each operation and a closed flag.
 */
#include "menus/MenuHelpers.h"

#include "run/SceneController.h"

namespace cl::menus {

void SetActiveField(const Ref<GameObject>& object, bool active, std::string_view owner,
                    std::string_view field) {
    GameObject* go = object.Get();
    if (go == nullptr) {
        Log::Error(owner, ": ", field, " is not set; assign the object in the scene");
        return;
    }
    go->SetActive(active);
}

bool InRange(size_t size, int index, std::string_view owner, std::string_view field) {
    // With 3 entries, 0 to 2 pass while -1 and 3 are refused; an empty array refuses every index.
    if (index >= 0 && size_t(index) < size) {
        return true;
    }
    Log::Error(owner, ": ", field, "[", index, "] is out of range (", (unsigned long long)size,
               " entries); give the array an entry for every item");
    return false;
}

GameObject* ChildOf(GameObject* object, int childIndex, std::string_view owner,
                    std::string_view field) {
    if (object == nullptr) {
        Log::Error(owner, ": ", field, " is not set; assign the object in the scene");
        return nullptr;
    }
    if (childIndex < 0 || childIndex >= object->childCount()) {
        Log::Error(owner, ": ", field, " has no child ", childIndex, " (", object->childCount(),
                   " children); build it with the children the screen expects");
        return nullptr;
    }
    return object->GetChild(childIndex);
}

SceneController* RunState(std::string_view owner, std::string_view operation) {
    SceneController* run = SceneController::instance.Get();
    if (run == nullptr) {
        Log::Error(owner, ": ", operation,
                   " needs SceneController.instance; put a SceneController in the start-up scene");
    }
    return run;
}

bool PressGate::Take(Operation operation, int64_t frame) {
    // The stored frames start at -1, so frame 0 is accepted. A Store accepted in frame 7 blocks
    // another Store in that frame but not a Move.
    if (closed_ || lastFrame_[operation] == frame) {
        return false;
    }
    lastFrame_[operation] = frame;
    return true;
}

}  // namespace cl::menus
