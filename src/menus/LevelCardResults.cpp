#include "menus/LevelCardResults.h"

#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "run/BestResultKeys.h"
#include "run/ClockText.h"

namespace cl {

std::string LevelCardResults::BestText(int stars, int seconds) {
    return "Best: " + std::to_string(stars) + (stars == 1 ? " star, " : " stars, ") +
           ClockText(seconds);
}

void LevelCardResults::Start() {
    PrefStore& prefs = engine().System<PrefStore>();
    for (size_t i = 0; i < BestTexts.size(); ++i) {
        const int level = int(i) + 1;
        const std::string starsKey = PrefKeys::LevelBestStarsKey(level);
        const std::string timeKey = PrefKeys::LevelBestTimeKey(level);
        // Both keys are required, since a missing one would read as 0 and show a false result.
        // Otherwise the text is empty, which also clears whatever the widget held before.
        const std::string text = prefs.HasKey(starsKey) && prefs.HasKey(timeKey)
                                     ? BestText(prefs.GetInt(starsKey), prefs.GetInt(timeKey))
                                     : std::string();
        for (const Ref<Text>& ref : BestTexts[i]) {
            if (Text* t = ref.Get()) {
                t->text = text;
            }
        }
    }
}

}  // namespace cl
