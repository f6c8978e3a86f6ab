/*
 * Adds best-result texts to the cards of a level selection scene that is already built, and hands
 * them to the LevelCardResults component grouped by level.
 */
#include "content/LevelCardParts.h"

#include "content/Widgets.h"
#include "menus/LevelCardResults.h"
#include "platform/ui/Ui.h"

namespace cl::content {

namespace {
// Below the card's allowed time, above the card's foot (cards are 300 high).
constexpr float kBelowCentre = 112.0f;
}  // namespace

// Without the card strip nothing is created, not even the component.
void BuildLevelCardResults(Scene& scene, const Content& content) {
    GameObject* strip = scene.Find("Canvas/Content");
    if (strip == nullptr) {
        return;
    }
    auto* results = scene.CreateRoot("LevelCardResults")->AddComponent<LevelCardResults>();
    for (size_t i = 0; i < content.levels.size(); ++i) {
        std::vector<Ref<Text>> texts;
        GameObject* item = strip->FindChild("Level" + std::to_string(i + 1));
        for (const char* face : {"Button", "Selected"}) {
            GameObject* go = item != nullptr ? item->FindChild(face) : nullptr;
            const UiRect* rect = go != nullptr ? go->GetComponent<UiRect>() : nullptr;
            if (rect == nullptr) {
                continue;
            }
            texts.push_back(MakeLabel(*go, kBestResultText, "",
                                      rect->centre + glm::vec2(0, kBelowCentre), {300, 30}, 22,
                                      palette::kGo));
        }
        // Pushed even when no face was found, so that entry i still belongs to level i + 1;
        // leaving out an empty list would shift the later cards.
        results->BestTexts.push_back(std::move(texts));
    }
}

}  // namespace cl::content
