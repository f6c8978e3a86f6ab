#pragma once
// SceneController: the run state that lives from the start-up scene to the end of the program.
// It carries the chosen level and train from the menus into the level scene and offers the scene
// moves the screens use. Other components reach it through SceneController::instance.
//
// The build list it moves along: 0 start-up, 1 main menu (MainMenuSceneNo), 2 and 3 the vehicle
// and level selection screens, 4 loading, 5 the one level scene that serves every level.
//
// A move to an index outside the build list (PreviousScene from the start-up scene, say) logs an
// error naming the move and the index and changes nothing: no load is requested and SceneNumber
// keeps the index of the last move that was carried out. Every move says whether its load was
// requested, so a screen can refuse further presses once it is on its way out.

#include <cstdint>
#include <string_view>

#include "run/Singleton.h"

namespace cl {

class SceneController : public Singleton<SceneController> {
public:
    // First wins: a second run object removes itself; then ShouldDestroyOnLoad := the flag.
    void MakeSingleton(bool _shouldDestroyOnLoad) { MakeSingletonFirstWins(_shouldDestroyOnLoad); }

    // Build index requested by the last scene move that was carried out.
    int32_t SceneNumber = 0;
    // Build index of the main menu.
    int32_t MainMenuSceneNo = 1;
    // 1-based number of the level to play; set by the level selection, +1 by the next-level
    // button.
    int32_t currentLevel = 2;
    // 0-based index of the chosen train; set by the vehicle selection.
    int32_t vehicleNumber = 0;

    // Registers first-wins and survives every scene load; a second copy removes itself.
    void Awake() override;

    // Build index of the active scene.
    [[nodiscard]] int32_t getSceneNumber() const;
    // Loads the active scene again.
    bool ReloadScene();
    // Loads the next build index.
    bool NextScene();
    // Logs "Here I am again" followed by the active index, then loads the previous build index.
    bool PreviousScene();
    // Loads MainMenuSceneNo.
    bool GotoMainMenu();
    // Loads the given build index.
    bool GotoScene(int32_t _SceneNumber);

    [[nodiscard]] std::string_view TypeName() const override { return "SceneController"; }

private:
    // Requests the load and records it in SceneNumber, or logs and refuses an index outside the
    // build list.
    bool Load(std::string_view move, int32_t buildIndex);
};

}  // namespace cl
