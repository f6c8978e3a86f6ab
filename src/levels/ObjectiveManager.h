#pragma once
// The objective screen: on the level's first frame the banner is hidden and the current level's
// objective panel is shown alone; ok() shows one of the loading screen's panels, chosen at random.

#include "platform/core/Engine.h"

namespace cl {

class ObjectiveManager : public Component {
public:
    std::string_view TypeName() const override { return "ObjectiveManager"; }

    void Start() override;

    // Activates objectUI and, of its children, child i exactly when i + 1 = levelNo.
    void LockObjects(GameObject* objectUI, int levelNo);
    // LockObjects(LoadingScreenUI, r), r uniform from 1 to its child count.
    void ok();
    // Whether the objective card is still up (the level's start, before its button is pressed),
    // covered or not.
    [[nodiscard]] bool isObjectiveShowing() const;
    // A pause, an offer or an end screen goes over the card: it steps aside (its canvas is
    // hidden) while one is up and comes back after, still waiting for its button.
    void Cover(bool covered);

    Ref<GameObject> LoadingScreenUI;  // scene data: alternative loading panels
    Ref<GameObject> ObjectiveUI;      // scene data: child N - 1 is level N's objective
    Ref<GameObject> CardCanvas;       // the canvas the card paints on, hidden while covered
};

}  // namespace cl
