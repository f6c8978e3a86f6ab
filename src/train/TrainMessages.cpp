#include "train/TrainMessages.h"

#include <string>

#include "level_ui/LevelsUIManager.h"

namespace cl {

void ShowGameOver(std::string_view reason, std::string_view reporter) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (ui == nullptr) {
        Log::Error(reporter, ": no LevelsUIManager.instance to show the game over ", reason);
        return;
    }
    if (ui->hasLevelEnded()) {
        return;  // the level already ended; its screen and message stand
    }
    ui->LockScreens(ScreenName::GameOverScreen, false);
    ui->SetGameOverText(std::string(reason));
}

}  // namespace cl
