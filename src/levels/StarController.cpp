#include "levels/StarController.h"

#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/Timer.h"
#include "platform/anim/Animator.h"
#include "run/SceneController.h"

namespace cl {

namespace {
constexpr int kStars = 3;
}  // namespace

StarController::StarController() {
    // The level-complete screen's animation calls these by name.
    RegisterMessage("PlayStar1", [this] { PlayStar1(); });
    RegisterMessage("PlayStar2", [this] { PlayStar2(); });
    RegisterMessage("PlayStar3", [this] { PlayStar3(); });
}

void StarController::Start() {
    if (SceneController* run = SceneController::instance.Get()) {
        // The run state counts levels from 1 and levelTime is indexed from 0, so level 1 reads
        // entry 0.
        levelNumber = run->currentLevel - 1;
    } else {
        Log::Error("StarController: no SceneController.instance; levelNumber stays ", levelNumber);
    }
    for (int slot = 0; slot < kStars; ++slot) {
        if (GameObject* star = StarImage(slot)) {
            star->SetActive(false);
        }
    }
    GameController* game = GameController::instance.Get();
    LevelsController* levels =
        game != nullptr ? game->GetComponentInChildren<LevelsController>(true) : nullptr;
    if (levels == nullptr) {
        Log::Error("StarController: no LevelsController below GameController.instance");
        return;
    }
    if (levelNumber < 0 || levelNumber >= int(levels->levelTime.size())) {
        Log::Error("StarController: levelNumber ", levelNumber, " has no entry in levelTime (",
                   int(levels->levelTime.size()), " entries)");
        return;
    }
    levelBestTime = levels->levelTime[size_t(levelNumber)];
}

void StarController::Update() {
    const float t = Timer::RunningLevelClock(engine());
    const float best = levelBestTime;
    // Three tests in a row, so one frame can drop several stars.
    if (best * 3 * 0.25f >= best - t && StarCount == 3) {
        StarCount = 2;
    }
    if (best * 2 * 0.25f >= best - t && StarCount == 2) {
        StarCount = 1;
    }
    if (best * 0.25f >= best - t && StarCount == 1) {
        StarCount = 0;
    }
}

void StarController::SaveStars() {}

void StarController::PlayStar1() {
    PlayStar(1);
}

void StarController::PlayStar2() {
    PlayStar(2);
}

void StarController::PlayStar3() {
    PlayStar(3);
}

void StarController::PlayStar(int star) {
    // Stars are numbered from 1 and slots from 0.
    GameObject* image = StarImage(star - 1);
    if (image == nullptr) {
        return;
    }
    // Start switched the image off, so it is made active before its animation is played.
    image->SetActive(true);
    if (Animator* animator = image->GetComponent<Animator>()) {
        animator->Play("StarAnim");
    } else {
        Log::Error("StarController: star ", star, " of LevelCompleteStarUI has no Animator");
    }
}

GameObject* StarController::StarImage(int slot) const {
    GameObject* row = LevelCompleteStarUI.Get();
    if (row == nullptr) {
        Log::Error("StarController: LevelCompleteStarUI is missing");
        return nullptr;
    }
    // The slot must not be negative, as only the upper end is checked; callers pass 0 to 2. The
    // second test guards the access to the star inside the slot.
    if (slot >= row->childCount() || row->GetChild(slot)->childCount() == 0) {
        Log::Error("StarController: LevelCompleteStarUI has no star image in slot ", slot);
        return nullptr;
    }
    return row->GetChild(slot)->GetChild(0);
}

}  // namespace cl
