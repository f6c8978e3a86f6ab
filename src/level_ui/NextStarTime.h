#pragma once
// How long the stars the level would earn now still hold: "3 stars: 0:42 left". The rating drops a
// star at each quarter of the allowed time (the star rating's own rule); this shows the time to the
// next drop, formatted like the countdown, while a step is running.

#include <string>

#include "platform/core/Engine.h"

namespace cl {

class Text;

class NextStarTime : public Component {
public:
    std::string_view TypeName() const override { return "NextStarTime"; }

    void LateUpdate() override;

    // The level time at which `stars` (3, 2 or 1) drop by one, for an allowed time of `allowed`
    // seconds; negative for 0 stars, which cannot drop.
    [[nodiscard]] static float NextDropAt(int stars, float allowed);
    // "3 stars: 0:42 left", "1 star: 0:5 left", "0 stars".
    [[nodiscard]] static std::string StarText(int stars, float secondsLeft);

    Ref<GameObject> StarsUI;
    Ref<Text> StarsLabel;

private:
    int shownStars_ = -1;
    int shownSeconds_ = -1;
};

}  // namespace cl
