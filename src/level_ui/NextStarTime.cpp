#include "level_ui/NextStarTime.h"

#include <algorithm>

#include "level_ui/HudLookup.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/ui/Ui.h"

namespace cl {

float NextStarTime::NextDropAt(int stars, float allowed) {
    if (stars < 1 || stars > 3) {
        return -1.0f;
    }
    // 3 stars until a quarter of the time has passed, 2 until half, 1 until three quarters.
    return allowed * 0.25f * float(4 - stars);
}

std::string NextStarTime::StarText(int stars, float secondsLeft) {
    if (stars <= 0) {
        return "0 stars";
    }
    return std::to_string(stars) + (stars == 1 ? " star: " : " stars: ") +
           hud::ClockText(std::max(0.0f, secondsLeft)) + " left";
}

void NextStarTime::LateUpdate() {
    const StarController* stars =
        hud::RunningStep() != nullptr && !hud::ObjectiveShowing() ? hud::Stars() : nullptr;
    GameObject* ui = StarsUI.Get();
    if (stars == nullptr) {
        if (ui != nullptr && ui->activeSelf()) {
            ui->SetActive(false);
        }
        return;
    }
    const float dropAt = NextDropAt(stars->StarCount, stars->levelBestTime);
    const float left = dropAt - Timer::RunningLevelClock(engine());
    const int whole = dropAt < 0.0f ? 0 : int(std::max(0.0f, left));
    if (stars->StarCount != shownStars_ || whole != shownSeconds_) {
        shownStars_ = stars->StarCount;
        shownSeconds_ = whole;
        if (Text* t = StarsLabel.Get()) {
            t->text = StarText(stars->StarCount, left);
        }
    }
    if (ui != nullptr && !ui->activeSelf()) {
        ui->SetActive(true);
    }
}

}  // namespace cl
