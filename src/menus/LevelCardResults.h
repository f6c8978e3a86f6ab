#pragma once
// The best result of each level on its card of the level selection: "Best: 2 stars, 1:51" once
// the level has been completed in time (the best-result keys, BestResultKeys.h), nothing before.
// Times read as the level's clock shows them (minutes:seconds, no leading zeros).

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class Text;

class LevelCardResults : public Component {
public:
    std::string_view TypeName() const override { return "LevelCardResults"; }

    // Reads the stored results when the screen opens (nothing changes them while it is up).
    void Start() override;

    // "Best: 3 stars, 0:58", "Best: 1 star, 4:5".
    [[nodiscard]] static std::string BestText(int stars, int seconds);

    // Per level (element n - 1 for level n), the card's texts for the best result (the normal and
    // the selected face).
    std::vector<std::vector<Ref<Text>>> BestTexts;
};

}  // namespace cl
