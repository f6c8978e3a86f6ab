#include "menus/LoadingController.h"

#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "run/SceneController.h"

namespace cl {

void LoadingController::Start() {
    StartCoroutine(LoadNextScene());
}

Routine LoadingController::LoadNextScene() {
    Ads(engine()).HideBanner();
    SceneController* run = menus::RunState(TypeName(), "LoadNextScene");
    if (run == nullptr) {
        co_return;
    }
    async = engine().LoadSceneAsync(run->getSceneNumber() + 1);
    if (async == nullptr) {
        co_return;  // not in the build list: the engine has logged it; the wheel keeps spinning
    }
    // The loaded scene replaces this one, which normally ends the routine before it sees isDone.
    co_await WaitUntil{[this] { return async->isDone(); }};
}

void LoadingWheel::Update() {
    if (!loadingWheel) {
        loadingWheel = &gameObject();
    }
    loadingWheel->transform().Rotate({0.0f, 0.0f, speed}, Space::Self);
}

}  // namespace cl
