#pragma once
// The star rating of the running level: 3 stars before a quarter of the allowed time has passed,
// 2 before half, 1 before three quarters, 0 after; it only goes down. PlayStar1..3 show and animate
// the stars of the level-complete screen; the screen's animation calls them by name (messages
// "PlayStar1".."PlayStar3", see StarRowAnimation).

#include "platform/core/Engine.h"

namespace cl {

class StarController : public Component {
public:
    StarController();
    std::string_view TypeName() const override { return "StarController"; }
    void Start() override;
    void Update() override;

    // Called at level completion; stores nothing.
    void SaveStars();

    int levelNumber = 0;      // 0-based index of the running level
    float levelBestTime = 0;  // the allowed time of the running level, seconds
    Ref<GameObject>
        LevelCompleteStarUI;  // star row: children 0..2 are slots, child 0 of each the star
    int StarCount = 3;

private:
    void PlayStar1();
    void PlayStar2();
    void PlayStar3();
    void PlayStar(int star);
    [[nodiscard]] GameObject* StarImage(int slot) const;
};

}  // namespace cl
