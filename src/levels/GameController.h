#pragma once
// The level scene's hub: chooses and shows the running level's environment and sky, and is where
// the level's components find the train, the level sequencer and the vehicle camera.

#include <vector>

#include "platform/camera/VehicleCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Material.h"
#include "run/Singleton.h"

namespace cl {

class PlayerController;
class LevelsController;

class GameController : public Singleton<GameController> {
public:
    std::string_view TypeName() const override { return "GameController"; }
    // MakeSingleton() (newest wins), then finds the sequencer among its children, inactive ones
    // included.
    void Awake() override;

    // Shows environment _envNo (1-based) and its sky, hides every other environment; environment 3
    // has no traffic, so its ambience is muted. An number outside GameEnvironments is logged and
    // changes nothing.
    void LockEnvironment(int _envNo);
    // The environment shown. Asked before the sequencer's first frame, it first chooses and shows
    // the running level's environment. nullptr (logged) when the scene data cannot say which.
    [[nodiscard]] GameObject* currentEnvironment();

    std::vector<Ref<GameObject>> GameEnvironments;  // environment n is element n - 1
    std::vector<MaterialPtr> GameSkyboxes;          // same indexing
    int envNumber = 0;                              // below 1: none chosen yet
    Ref<PlayerController> m_playerController;
    Ref<LevelsController> m_levelController;
    Ref<VehicleCamera> m_VehicleCameraController;
};

}  // namespace cl
