#pragma once
// The main menu: play, the bicycle screen, settings, exit with confirmation, the animated options
// panel, rating the game and the links to the maker's other games.

#include "menus/MenuHelpers.h"
#include "platform/core/Engine.h"

namespace cl {

class MainMenuController : public Component {
public:
    // "LevelsUnlocked" at which the menu records "hasOpenWorldMode".
    static constexpr int kOpenWorldLevels = 10;
    static constexpr const char* kBicycleScene = "BicycleSelection";

    std::string_view TypeName() const override { return "MainMenuController"; }
    void Start() override;

    // Play loads the next scene, Bicycles the bicycle screen (by name); once either has asked for
    // its scene, further presses of both do nothing.
    void Play();
    void Bicycles();
    // The settings screen is shown exactly when shouldClose is false.
    void Settings(bool shouldClose);
    void Exit();
    void DontExit();
    void DoExit();
    void ShowOptionsPanel();
    void RateUs();
    void MoreAppsYes();
    void Game1();
    void Game2();
    void Game3();

    Ref<GameObject> main_menu;
    Ref<GameObject> SettingScreen;
    Ref<GameObject> ExitScreen;
    Ref<GameObject> OptionsPanel;  // carries an Animator with the bool "ShouldOpen"

private:
    bool isOptionsPanelOpen = true;  // the state last sent to the options panel
    menus::PressGate gate_;          // one scene load, whichever button asks first
};

}  // namespace cl
