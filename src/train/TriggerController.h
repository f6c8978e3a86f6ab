#pragma once
// The train's stop sensor, on an object among the train's children: shows the slow-down warning
// at an "Alert" zone, completes a drive-to-stop step when the train stands still inside a
// "Parking" zone, and ends the level when the sensor leaves a parking zone without stopping.
// The stop is told, not acted on: the running step listens to onStoppedInZone and ends itself.
//
// A correct stop hides the zone's parent; the physics sends no exit for a collider that was
// switched off, so the hidden zone does not count as left.

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace cl {

class TrainInputController;
class LevelScreens;

class TriggerController : public Component {
public:
    std::string_view TypeName() const override { return "TriggerController"; }

    // Takes the drive controller (on this object or a parent).
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Ref<TrainInputController> m_TrainInputController;
    // Raised, synchronously, when the train stands still inside a "Parking" zone (once per zone:
    // the zone is hidden first).
    Event<> onStoppedInZone;
    // Handed by the level's builder: the screens a game over goes to, and the slow-down warning.
    Ref<LevelScreens> m_levelsUIManager;
    Ref<GameObject> slowDownWarning;

private:
    void SetSlowDownShown(bool shown);
};

}  // namespace cl
