/*
 * Start sets a timer of kSplashSeconds; when it fires, the run singleton is asked for the next
 * scene.
 */
#include "menus/SplashController.h"

#include "menus/MenuHelpers.h"
#include "run/SceneController.h"

namespace cl {

void SplashController::Start() {
    Invoke("gotoNextScene", kSplashSeconds, [this] { gotoNextScene(); });
}

void SplashController::gotoNextScene() {
    if (SceneController* run = menus::RunState(TypeName(), "gotoNextScene")) {
        run->NextScene();
    }
}

}  // namespace cl
