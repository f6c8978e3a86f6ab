#pragma once
// Keeps each level's best result: when the running level is completed before its allowed time is
// up, the stars it earned and its whole seconds are stored under the level's best-stars and
// best-time keys (BestResultKeys.h) when they beat what is stored, or nothing is stored yet.
// A level completed in the extra time of a video, or lost, stores nothing here.

#include "platform/core/Engine.h"

namespace cl {

class PrefStore;

class BestResultRecorder : public Component {
public:
    std::string_view TypeName() const override { return "BestResultRecorder"; }

    // After the frame's completion and star rating.
    void LateUpdate() override;

    // Stores a completion of `level` with `stars` in `seconds` (whole seconds) where it is a best.
    static void Record(PrefStore& prefs, int level, int stars, int seconds);

private:
    bool recorded_ = false;  // one completion per load of the level
};

}  // namespace cl
