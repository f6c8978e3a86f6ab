#pragma once
// The train's stop sensor, on an object among the train's children: shows the slow-down warning
// at an "Alert" zone, completes a drive-to-stop step when the train stands still inside a
// "Parking" zone, and ends the level when the sensor leaves a parking zone without stopping.
//
// A correct stop hides the zone's parent; the physics sends no exit for a collider that was
// switched off, so the hidden zone does not count as left.

#include "platform/core/Engine.h"

namespace cl {

class TrainInputController;
class LevelsUIManager;

class TriggerController : public Component {
public:
    std::string_view TypeName() const override { return "TriggerController"; }

    // Takes the drive controller (on this object or a parent) and the interface manager.
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Ref<TrainInputController> m_TrainInputController;
    Ref<LevelsUIManager> m_levelsUIManager;

private:
    void SetSlowDownShown(bool shown);
};

}  // namespace cl
