#include "train/TrainMessages.h"

#include "train/LevelScreens.h"

namespace cl {

void ShowGameOver(LevelScreens* screens, std::string_view reason, std::string_view reporter) {
    if (screens == nullptr) {
        Log::Error(reporter, ": no level screens to show the game over ", reason);
        return;
    }
    screens->EndLevel(LevelOutcome::GameOver, reason);
}

}  // namespace cl
