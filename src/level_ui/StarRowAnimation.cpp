#include "level_ui/StarRowAnimation.h"

#include <algorithm>
#include <string>

#include "levels/GameController.h"
#include "levels/StarController.h"
#include "platform/anim/Animator.h"

namespace cl {

namespace {
constexpr int kStars = 3;
const char* const kPlayStar[kStars] = {"PlayStar1", "PlayStar2", "PlayStar3"};

std::string RowState(int stars) {
    return "StarRow" + std::to_string(stars);
}
}  // namespace

StarRowAnimation::StarRowAnimation() {
    // The row's animator sends its events to this object; the stars belong to the StarController.
    for (const char* message : kPlayStar) {
        // The lambda keeps a copy of the pointer, which stays valid because it points to a string
        // literal.
        RegisterMessage(message, [this, message] { Forward(message); });
    }
}

void StarRowAnimation::Awake() {
    Animator* animator = GetComponent<Animator>();
    if (animator == nullptr) {
        Log::Error("StarRowAnimation: '", name(), "' needs an Animator for the star row");
        return;
    }
    for (int stars = 0; stars <= kStars; ++stars) {
        Animator::State state;
        state.name = RowState(stars);
        // Every row has the same length: 0.3 + 0.4 * 3 = 1.5 s by default, one interval after the
        // third star's time.
        state.length = firstStarDelay + starInterval * kStars;
        for (int k = 0; k < stars; ++k) {
            // With the defaults StarRow2 fires at 0.3 s and 0.7 s; StarRow0 gets no events.
            state.events.push_back({firstStarDelay + starInterval * float(k), kPlayStar[k]});
        }
        animator->AddState(std::move(state));
    }
}

void StarRowAnimation::OnEnable() {
    Animator* animator = GetComponent<Animator>();
    StarController* stars = Stars();
    if (animator == nullptr || stars == nullptr) {
        return;
    }
    // Only StarRow0 to StarRow3 exist, so a count of 5 plays StarRow3.
    animator->Play(RowState(std::clamp(stars->StarCount, 0, kStars)));
}

StarController* StarRowAnimation::Stars() {
    if (!m_starController) {
        if (GameController* game = GameController::instance.Get()) {
            m_starController = game->GetComponentInChildren<StarController>(true);
        }
    }
    // A failed search is not remembered: the next call searches and logs again.
    if (!m_starController) {
        Log::Error(
            "StarRowAnimation: no StarController (m_starController, or below GameController)");
    }
    return m_starController.Get();
}

void StarRowAnimation::Forward(const char* message) {
    if (StarController* stars = Stars()) {
        stars->ReceiveMessage(message);
    }
}

}  // namespace cl
