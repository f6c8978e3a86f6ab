#pragma once
// Small guards shared by the menu screens. Scene data that is missing or out of range at run time
// is logged with the component and field it came from, and the step is skipped instead of
// crashing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class SceneController;

namespace menus {

// Activates or deactivates the object a field refers to; an empty field is logged.
void SetActiveField(const Ref<GameObject>& object, bool active, std::string_view owner,
                    std::string_view field);

// Whether index addresses one of size entries; otherwise logs an error naming the field.
[[nodiscard]] bool InRange(size_t size, int index, std::string_view owner, std::string_view field);

// The item of a per-item array, or nullptr (logged) when the index is out of range.
template <class T>
[[nodiscard]] T* At(std::vector<T>& items, int index, std::string_view owner,
                    std::string_view field) {
    if (!InRange(items.size(), index, owner, field)) {
        return nullptr;
    }
    return &items[size_t(index)];
}

// Child `childIndex` of an object held by a field, or nullptr (logged) when the object is missing
// or has too few children.
[[nodiscard]] GameObject* ChildOf(GameObject* object, int childIndex, std::string_view owner,
                                  std::string_view field);

// a - b clamped to the 32-bit range (stored cash minus a price from the scene).
[[nodiscard]] constexpr int32_t SaturatingSubtract(int32_t a, int32_t b) {
    const int64_t difference = int64_t(a) - int64_t(b);
    return difference > INT32_MAX   ? INT32_MAX
           : difference < INT32_MIN ? INT32_MIN
                                    : int32_t(difference);
}

// The run singleton, or nullptr (logged with the operation that needed it).
[[nodiscard]] SceneController* RunState(std::string_view owner, std::string_view operation);

// One operation per press for a screen's buttons that store, show a video or load a scene (a
// purchase needs no gate: once made, the item is owned and cannot be bought again). A press acts
// only when Take says so: not twice for the same operation in one frame (a double tap, a click
// queued twice), and never once the screen is closed, which it is from the moment it asks for a
// scene load (a press then would act on a screen the player is leaving). The gate lives as long as
// its screen, so the next visit starts with a fresh one.
class PressGate {
public:
    enum Operation { Store, Video, Move, kOperations };

    // Whether a press of `operation` in `frame` may act; a yes marks the frame for it.
    [[nodiscard]] bool Take(Operation operation, int64_t frame);
    // Whether the screen still takes presses at all (selections check this).
    [[nodiscard]] bool open() const { return !closed_; }
    // The screen's job is done (a scene load was requested): every later press does nothing.
    void Close() { closed_ = true; }

private:
    int64_t lastFrame_[kOperations] = {-1, -1, -1};
    bool closed_ = false;
};

}  // namespace menus
}  // namespace cl
