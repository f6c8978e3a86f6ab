#include "train/JunctionController.h"

#include "platform/physics/Collider.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "run/SceneController.h"
#include "train/JunctionType.h"
#include "train/LevelScreens.h"
#include "train/TrainMessages.h"

namespace cl {

namespace {
// Compared as exact text, so renaming the points in the scene would switch off the level 11 route.
constexpr std::string_view kFirstPointName = "CP0000";
}

// The level number is copied once. Without a run state it keeps its default 0, which matches
// neither special level, so the first track is taken.
void JunctionController::Start() {
    Reset(true);
    if (SceneController* run = SceneController::instance.Get()) {
        currentLevel = run->currentLevel;
    } else {
        Log::Error("JunctionController '", name(),
                   "': no SceneController.instance; the level-specific routes are off");
    }
    SplineFollower* follower = GetComponent<SplineFollower>();
    if (follower == nullptr) {
        Log::Error("JunctionController '", name(),
                   "': no SplineFollower on its object; put it on a follower of the train");
        return;
    }
    follower_ = follower;
    subscription_ = follower->onControlPointReached.Subscribe(
        [this](ControlPointReachedArgs& e) { OnControlPointReached(e); });
}

// If Start found no follower, follower_ is empty and there is nothing to unsubscribe.
void JunctionController::OnDestroy() {
    // The follower may outlive this component; its event must not call into a dead one.
    if (SplineFollower* follower = follower_.Get()) {
        follower->onControlPointReached.Unsubscribe(subscription_);
    }
    subscription_ = 0;
}

void JunctionController::Reset(bool resetSlider) {
    isJunction = false;
    LevelScreens* ui = screens.Get();
    if (resetSlider) {
        if (Slider* slider = turnSlider.Get()) {
            slider->SetValue(0.0f);
        }
        m_junctionType.m_turnDirection = TurnDirection::none;
        m_junctionType.turn_index = -1;
        shouldTurn = false;
    }
    if (ui != nullptr) {
        ui->HideTurnPrompt();
    }
}

void JunctionController::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("TurnIndicator")) {
        const JunctionType* junction = other.gameObject().GetComponentInParent<JunctionType>(true);
        if (junction == nullptr) {
            Log::Error("JunctionController: the \"TurnIndicator\" marker '", other.name(),
                       "' has no JunctionType on it or its parents; no prompt shown");
        } else if (LevelScreens* ui = screens.Get()) {
            ui->ShowTurnPrompt(junction->m_junctionProperties.m_turnDirection ==
                               TurnDirection::Left);
        }
    }
    if (const JunctionType* junction = other.gameObject().GetComponent<JunctionType>()) {
        shouldTurn = junction->shouldTurn;
        m_junctionType = junction->m_junctionProperties;
        if (junctionMode) {
            isJunction = true;
        }
    }
}

void JunctionController::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<JunctionType>() != nullptr) {
        Reset(true);
    }
}

void JunctionController::OnControlPointReached(ControlPointReachedArgs& e) {
    SplineConnection* connection = e.connection();
    if (connection == nullptr) {
        return;
    }
    const ControlPoint& reached = e.controlPoint();
    const std::vector<const ControlPoint*> others = connection->OtherControlPoints(reached);
    if (others.empty()) {
        Log::Error("JunctionController '", name(), "': the connection at '", reached.name(),
                   "' of spline '", reached.spline().name(),
                   "' joins no other track; the follower stays on its spline");
        return;
    }

    if (isJunction) {
        Log::Debug("shouldTurn:", shouldTurn);
        Log::Debug("pressedTurnDirection:", ToLogText(pressedTurnDirection));
        Log::Debug("m_junctionType.m_turnDirection:", ToLogText(m_junctionType.m_turnDirection));
        const std::optional<int> turn = ChooseJunctionTurn();
        if (!turn) {
            Log::Debug("CPindex:");
            ShowGameOver(screens.Get(), kForgotToTurnText, TypeName());
            return;
        }
        const int index = *turn;
        Log::Debug("CPindex:", index);
        if (index < 0 || index >= int(others.size())) {
            Log::Error("JunctionController '", name(), "': turn index ", index,
                       " is outside the connection at '", reached.name(), "' (", int(others.size()),
                       " other tracks); fix m_junctionProperties.turn_index");
            return;
        }
        FollowOnto(e, *others[size_t(index)]);
        Reset(false);
        return;
    }

    Log::Debug(ToLogText(e.follower()), "BIBIBIBIB:", followDirection);
    Log::Debug("e.ControlPoint.name:", reached.name());
    const int index = ChooseConnection(reached, others);
    FollowOnto(e, *others[size_t(index)]);
}

// Returns 0 or 1, and 1 only when a second track exists, so the caller can index without a check.
int JunctionController::ChooseConnection(const ControlPoint& reached,
                                         const std::vector<const ControlPoint*>& others) const {
    if (!followDirection) {
        return 0;
    }
    // Level 10 qualifies at every connection; level 11 needs both names to match, so a point
    // reached under another name takes the first track.
    const bool secondRoute =
        currentLevel == kSecondRouteLevel ||
        (currentLevel == kFirstPointRouteLevel && reached.name() == kFirstPointName &&
         others[0]->name() == kFirstPointName);
    if (!secondRoute) {
        return 0;
    }
    if (others.size() < 2) {
        Log::Warning("JunctionController '", name(), "': level ", currentLevel,
                     " takes the second track at '", reached.name(), "' of spline '",
                     reached.spline().name(),
                     "', but its connection joins only one other; taking that one");
        return 0;
    }
    return 1;
}

// An expected left turn with left held gives turn_index. If no turn is required, holding any
// direction is as wrong as missing a required one, and both give no index.
std::optional<int> JunctionController::ChooseJunctionTurn() const {
    if (shouldTurn && pressedTurnDirection == m_junctionType.m_turnDirection) {
        Log::Debug("pawa:", m_junctionType.turn_index);
        return m_junctionType.turn_index;
    }
    if (!shouldTurn && pressedTurnDirection == TurnDirection::none) {
        // A turn_index of 0 gives 1, and 1 gives 0.
        Log::Debug("lagra");
        // The other one of the junction's two tracks.
        return (m_junctionType.turn_index + 1) % 2;
    }
    return std::nullopt;
}

// The spline and position are read from the event only after Follow has been given the chosen
// point. The spline is set first because the position belongs to it.
void JunctionController::FollowOnto(ControlPointReachedArgs& e, const ControlPoint& other) {
    e.Follow(other);
    SplineFollower& follower = e.follower();
    follower.SetSpline(e.spline());
    follower.SetPercent(e.tf());
}

}  // namespace cl
