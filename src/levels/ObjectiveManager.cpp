#include "levels/ObjectiveManager.h"

#include "platform/ads/AdService.h"
#include "run/SceneController.h"

namespace cl {

void ObjectiveManager::Start() {
    Ads(engine()).HideBanner();
    const SceneController* run = SceneController::instance.Get();
    if (run == nullptr) {
        Log::Error("ObjectiveManager: no SceneController.instance; no objective is shown");
    } else {
        LockObjects(ObjectiveUI.Get(), run->currentLevel);
    }
    if (GameObject* loading = LoadingScreenUI.Get()) {
        loading->SetActive(false);
    }
}

void ObjectiveManager::LockObjects(GameObject* objectUI, int levelNo) {
    if (objectUI == nullptr) {
        Log::Error("ObjectiveManager '", name(), "': LockObjects needs an object");
        return;
    }
    objectUI->SetActive(true);
    for (int i = 0; i < objectUI->childCount(); ++i) {
        // Level 3 shows child 2 alone. A number outside 1 to the child count leaves the parent
        // active with its children all switched off.
        objectUI->GetChild(i)->SetActive(i + 1 == levelNo);
    }
}

bool ObjectiveManager::isObjectiveShowing() const {
    const GameObject* card = ObjectiveUI.Get();
    // Its own flag: a covered card has only its canvas hidden.
    return card != nullptr && card->activeSelf() && gameObject().activeInHierarchy();
}

void ObjectiveManager::Cover(bool covered) {
    GameObject* canvas = CardCanvas.Get();
    if (canvas != nullptr && canvas->activeSelf() == covered) {
        canvas->SetActive(!covered);
    }
}

void ObjectiveManager::ok() {
    GameObject* loading = LoadingScreenUI.Get();
    if (loading == nullptr) {
        Log::Error("ObjectiveManager '", name(), "': LoadingScreenUI is not set");
        return;
    }
    // The upper bound is exclusive: with 4 panels Range(1, 5) yields 1 to 4, the 1-based numbers
    // that LockObjects expects.
    LockObjects(loading, engine().random().Range(1, loading->childCount() + 1));
}

}  // namespace cl
