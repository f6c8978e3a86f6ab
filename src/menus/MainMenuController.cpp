/*
 * Shows and hides the menu's screens by switching their objects on and off, and leaves the menu
 * through one of two scene loads. Play and Bicycles share gate_ and use the same operation on it,
 * so the first load that is accepted shuts out both. Start also derives the open-world flag from
 * the stored level count.
 */
#include "menus/MainMenuController.h"

#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "platform/anim/Animator.h"
#include "platform/prefs/PrefStore.h"
#include "run/GameConstants.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"

namespace cl {

void MainMenuController::Start() {
    menus::SetActiveField(SettingScreen, false, TypeName(), "SettingScreen");
    menus::SetActiveField(ExitScreen, false, TypeName(), "ExitScreen");
    menus::SetActiveField(main_menu, true, TypeName(), "main_menu");
    auto& prefs = engine().System<PrefStore>();
    // The flag is written when the stored count equals kOpenWorldLevels; other counts leave it as
    // it was.
    if (prefs.GetInt(PrefKeys::LevelsUnlocked) == kOpenWorldLevels) {
        prefs.SetInt(PrefKeys::hasOpenWorldMode, 1);
    }
}

void MainMenuController::Play() {
    if (!gate_.Take(menus::PressGate::Move, engine().time().frameCount)) {
        return;
    }
    if (SceneController* run = menus::RunState(TypeName(), "Play")) {
        // The gate closes on a true result. After false it stays open, so a press in a later frame
        // can try again.
        if (run->NextScene()) {
            gate_.Close();
        }
    }
}

void MainMenuController::Bicycles() {
    // Take comes first, so a refused press never reaches LoadScene.
    if (gate_.Take(menus::PressGate::Move, engine().time().frameCount) &&
        engine().LoadScene(kBicycleScene)) {
        gate_.Close();
    }
}

void MainMenuController::Settings(bool shouldClose) {
    menus::SetActiveField(SettingScreen, !shouldClose, TypeName(), "SettingScreen");
}

void MainMenuController::Exit() {
    menus::SetActiveField(main_menu, false, TypeName(), "main_menu");
    menus::SetActiveField(ExitScreen, true, TypeName(), "ExitScreen");
}

void MainMenuController::DontExit() {
    menus::SetActiveField(ExitScreen, false, TypeName(), "ExitScreen");
    menus::SetActiveField(main_menu, true, TypeName(), "main_menu");
}

void MainMenuController::DoExit() {
    engine().Quit();
}

void MainMenuController::ShowOptionsPanel() {
    Log::Info("here");
    // The flag starts true, so the first press sends false to the animator and the second sends
    // true.
    isOptionsPanelOpen = !isOptionsPanelOpen;
    GameObject* panel = OptionsPanel.Get();
    Animator* animator = panel != nullptr ? panel->GetComponent<Animator>() : nullptr;
    if (animator == nullptr) {
        Log::Error(TypeName(), ": OptionsPanel has no Animator; give the panel one with the bool ",
                   "\"ShouldOpen\"");
        return;
    }
    animator->SetBool("ShouldOpen", isOptionsPanelOpen);
}

void MainMenuController::RateUs() {
    GameConstants::RateUs();
}

void MainMenuController::MoreAppsYes() {
    GameConstants::OpenLink(Ads(engine()).MoreGamesLink(), "more-games");
}

void MainMenuController::Game1() {
    GameConstants::Game1();
}

void MainMenuController::Game2() {
    GameConstants::Game2();
}

void MainMenuController::Game3() {
    GameConstants::Game3();
}

}  // namespace cl
