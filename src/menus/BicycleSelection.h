#pragma once
// A self-contained bicycle selection screen: four bicycles, any locked one bought with a balance
// of its own ("playerCash", not the trains' "PlayerCash"), its own two audio sources, and scenes
// loaded by name ("ModeSelection", "MainMenu") rather than through SceneController.
//
// Bicycles are identified by index; the selection operations handle indices 0 to 3 only. An index
// that an array of the scene has no entry for is logged with the array's name and skipped.
//
// The shown bike's controls follow what it is: ride for an owned bike, buy for a locked one. A
// locked bike is never ridden, an owned one never bought again, and once play or back has asked
// for a scene load the screen takes no more presses.

#include <string>
#include <string_view>
#include <vector>

#include "menus/MenuHelpers.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {

class BicycleSelection : public Component {
public:
    static constexpr int kBikeCount = 4;
    static constexpr float kBarBase[kBikeCount] = {0.2f, 0.3f, 0.6f, 0.9f};
    static constexpr float kBarStep = 0.03f;

    std::string_view TypeName() const override { return "BicycleSelection"; }
    void Start() override;

    // Click, then select bike val in its locked state.
    void bikeSelectionEvents(int val);
    // Click, then select bike val in its owned state.
    void unlockBikeEvents(int val);
    // Click, then "buy", "play", "back" or "ok"; any other name only clicks.
    void btnEvent(std::string_view name);

    std::vector<Ref<GameObject>> bikes;            // models; a selection leaves one active
    std::vector<Ref<GameObject>> bike_properties;  // specification bars, each with an Image
    std::vector<Ref<GameObject>> lock_bikes;       // lock overlays
    std::vector<Ref<GameObject>> btns;      // 0: ride, for an owned bike; 1: buy, for a locked one
    std::vector<Ref<Image>> vehicle_image;  // thumbnails
    std::vector<std::string> pressed_sprite;
    std::vector<std::string> unpressed_sprite;
    Ref<GameObject> cash_not_enough;
    std::vector<Ref<Text>> texts;  // 0: the balance, 1: the shown bike's price
    std::vector<int> bike_prices;
    std::vector<Ref<Button>> bike_selection_btns;  // the selected one gets the focus
    int current_player = 0;
    Ref<AudioSource> music_source;
    Ref<AudioSource> sound_source;
    AudioClipPtr button;  // the click

private:
    void lockBikeFunction(int val);
    void unlockBikeFunction(int val);
    void activatingBike(int val);
    void bikeProperties(int val);
    void selectedBikeSprite(int val);
    void vehicleSetting();
    void cashSetting();
    void soundSetting();
    void musicSetting();
    void Click();
    void Buy();
    void SetTextAt(int index, int value);
    void SetObjectAt(std::vector<Ref<GameObject>>& objects, int index, bool active,
                     std::string_view field);
    void FocusBike(int index);
    [[nodiscard]] int StoredPlayer();
    [[nodiscard]] bool IsOwned(int val);
    // btns[0] (ride) exactly when bike val is owned, btns[1] (buy) exactly when it is not.
    void ShowControls(int val);

    float fill_amount_value = 0.0f;
    int active_index = 0;
    menus::PressGate gate_;
};

}  // namespace cl
