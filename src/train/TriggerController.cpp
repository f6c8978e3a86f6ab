#include "train/TriggerController.h"

#include "platform/physics/Collider.h"
#include "train/LevelScreens.h"
#include "train/TrainInputController.h"
#include "train/TrainMessages.h"

namespace cl {

void TriggerController::Start() {
    m_TrainInputController = GetComponentInParent<TrainInputController>(true);
    if (!m_TrainInputController) {
        Log::Error("TriggerController '", name(),
                   "': no TrainInputController on its object or parents; stops never complete");
    }
}

void TriggerController::SetSlowDownShown(bool shown) {
    if (GameObject* warning = slowDownWarning.Get()) {
        warning->SetActive(shown);
    }
}

void TriggerController::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Alert")) {
        SetSlowDownShown(true);
    }
}

void TriggerController::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Parking")) {
        return;
    }
    SetSlowDownShown(false);
    const TrainInputController* train = m_TrainInputController.Get();
    if (train == nullptr || !train->hasTrainStopped) {
        return;
    }
    if (GameObject* zoneParent = other.gameObject().parent()) {
        zoneParent->SetActive(false);
    } else {
        // Without a parent to hide, the zone itself goes, so the stop is not completed twice.
        other.gameObject().SetActive(false);
        Log::Error("TriggerController: the \"Parking\" zone '", other.name(),
                   "' has no parent; the zone itself was hidden");
    }
    onStoppedInZone.Invoke();
}

void TriggerController::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Parking")) {
        return;
    }
    SetSlowDownShown(false);
    ShowGameOver(m_levelsUIManager.Get(), kDidNotStopText, TypeName());
}

}  // namespace cl
