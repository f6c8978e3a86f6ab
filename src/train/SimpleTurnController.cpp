#include "train/SimpleTurnController.h"

#include "level_ui/LevelsUIManager.h"
#include "platform/physics/Collider.h"
#include "train/TrainMessages.h"
#include "train/TurnType.h"

namespace cl {

void SimpleTurnController::Start() {
    Reset(true);
}

void SimpleTurnController::Reset(bool resetSlider) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (resetSlider) {
        if (ui != nullptr && ui->turnSlider) {
            ui->turnSlider->SetValue(0.0f);
        }
        m_turnDirection = TurnDirection::none;
    }
    if (ui != nullptr) {
        ui->HideTurnAheadUI();
    }
}

void SimpleTurnController::OnTriggerEnter(Collider& other) {
    if (const TurnType* check = other.gameObject().GetComponent<TurnType>()) {
        m_turnDirection = check->m_turnDirection;
        if (m_turnDirection == pressedTurnDirection) {
            Reset(false);
        } else {
            ShowGameOver(kForgotToTurnText, TypeName());
        }
    }
    if (other.CompareTag("SimpleTurn")) {
        const TurnType* prompt = other.gameObject().GetComponentInParent<TurnType>(true);
        if (prompt == nullptr) {
            Log::Error("SimpleTurnController: the \"SimpleTurn\" marker '", other.name(),
                       "' has no TurnType on it or its parents; no prompt shown");
            return;
        }
        if (LevelsUIManager* ui = LevelsUIManager::instance.Get()) {
            ui->ShowTurnAheadUI(prompt->m_turnDirection == TurnDirection::Left);
        }
    }
}

void SimpleTurnController::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<TurnType>() != nullptr) {
        Invoke("Reset", kResetDelay, [this] { Reset(); });
    }
}

}  // namespace cl
