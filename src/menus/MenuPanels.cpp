/*
 * Each component copies state held elsewhere onto the screen: SlidingPanel and PressedFrame do so
 * every frame, ModeScreen once at its start.
 */
#include "menus/MenuPanels.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"

namespace cl {

void SlidingPanel::Follow() {
    const Animator* animator = gameObject().GetComponent<Animator>();
    // Without an animator the panel counts as fully open, so its content stays reachable.
    const float open =
        animator != nullptr ? std::clamp(animator->GetFloat(blend), 0.0f, 1.0f) : 1.0f;
    glm::vec3 p = transform().localPosition();
    // With a travel of 420, a blend of 0.25 puts x at -315, and a blend of 1 puts it at 0.
    p.x = -travel * (1.0f - open);
    transform().SetLocalPosition(p);
    if (GameObject* c = content.Get(); c != nullptr && c->activeSelf() != (open > 0.0f)) {
        c->SetActive(open > 0.0f);
    }
    if (Text* label = toggleLabel.Get()) {
        // What the next press does: the animator's bool leads the blend.
        const bool opening = animator != nullptr && animator->GetBool("ShouldOpen");
        label->text = opening ? closeText : openText;
    }
}

void PressedFrame::Update() {
    // Stops at the shorter list, so an unpaired thumbnail or mark is ignored.
    for (size_t i = 0; i < thumbnails.size() && i < marks.size(); ++i) {
        const Image* image = thumbnails[i].Get();
        GameObject* mark = marks[i].Get();
        const bool pressed = image != nullptr && image->sprite == pressedSprite;
        if (mark != nullptr && mark->activeSelf() != pressed) {
            mark->SetActive(pressed);
        }
    }
}

void ModeScreen::Start() {
    const int chosen = engine().System<PrefStore>().GetInt(PrefKeys::currentPlayer);
    if (Text* t = bicycleText.Get()) {
        const bool known = chosen >= 0 && size_t(chosen) < bicycleNames.size();
        t->text = known ? "Your bicycle: " + bicycleNames[size_t(chosen)] : "No bicycle chosen yet";
    }
}

void ModeScreen::Go(std::string scene) {
    // leaving_ is set after the load is accepted, so a refused load can be tried again.
    if (!leaving_ && engine().LoadScene(scene)) {
        leaving_ = true;
    }
}

}  // namespace cl
