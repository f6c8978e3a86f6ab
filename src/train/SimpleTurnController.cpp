#include "train/SimpleTurnController.h"

#include "platform/physics/Collider.h"
#include "platform/ui/Ui.h"
#include "train/LevelScreens.h"
#include "train/TrainMessages.h"
#include "train/TurnType.h"

namespace cl {

void SimpleTurnController::Start() {
    Reset(true);
}

void SimpleTurnController::Reset(bool resetSlider) {
    LevelScreens* ui = screens.Get();
    if (resetSlider) {
        if (Slider* slider = turnSlider.Get()) {
            slider->SetValue(0.0f);
        }
        m_turnDirection = TurnDirection::none;
    }
    if (ui != nullptr) {
        ui->HideTurnPrompt();
    }
}

void SimpleTurnController::OnTriggerEnter(Collider& other) {
    if (const TurnType* check = other.gameObject().GetComponent<TurnType>()) {
        m_turnDirection = check->m_turnDirection;
        if (m_turnDirection == pressedTurnDirection) {
            Reset(false);
        } else {
            ShowGameOver(screens.Get(), kForgotToTurnText, TypeName());
        }
    }
    if (other.CompareTag("SimpleTurn")) {
        const TurnType* prompt = other.gameObject().GetComponentInParent<TurnType>(true);
        if (prompt == nullptr) {
            Log::Error("SimpleTurnController: the \"SimpleTurn\" marker '", other.name(),
                       "' has no TurnType on it or its parents; no prompt shown");
            return;
        }
        if (LevelScreens* ui = screens.Get()) {
            ui->ShowTurnPrompt(prompt->m_turnDirection == TurnDirection::Left);
        }
    }
}

void SimpleTurnController::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<TurnType>() != nullptr) {
        Invoke("Reset", kResetDelay, [this] { Reset(); });
    }
}

}  // namespace cl
