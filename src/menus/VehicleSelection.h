#pragma once
// The vehicle selection screen: a row of train thumbnails and a showroom of 3D models. The camera
// glides to the selected model, a panel slides under the selected thumbnail with its price, four
// bars show its specification. Trains are bought strictly in order with "PlayerCash"; a rewarded
// video (placeholder 3) pays 500 cash. "play" hands the choice on through
// SceneController::vehicleNumber and "currentVehicle".
//
// The number of vehicles is the length of vehicles_images; every per-vehicle array needs an entry
// for each. The panel (`slider`) has three children: 0 holds the price label (a Text inside it),
// 1 is shown while the selected train is locked, 2 while it is owned. Each thumbnail's child 0 is
// hidden at every refresh and its child 1 is the lock mark.
//
// A train is bought only when it is not owned and the cash covers it; only an owned train can be
// played, so `play_button` takes presses only while the selected train is owned. Once play or
// back has asked for a scene load the screen takes no more presses.

#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "menus/MenuHelpers.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {

// One train's specification: fill amounts (0 to 1) of its four bars.
struct VehicleSpecification {
    float acceleration = 0.0f;
    float power = 0.0f;
    float braking = 0.0f;
    float suspension = 0.0f;
};

class VehicleSelection : public Component {
public:
    static constexpr int kCashReward = 500;
    static constexpr int kRewardedVideoPlaceholder = 3;
    static constexpr float kCameraStep = 1.0f;       // scene units per frame, not scaled by time
    static constexpr float kPanelLerpFactor = 2.5f;  // times the frame time
    static constexpr float kVideoPanelHeight = 17.0f;
    static constexpr float kVideoPanelDepth = 0.0f;

    std::string_view TypeName() const override { return "VehicleSelection"; }
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void vehicleBtnAction(int val);
    // Commands: "back", "videoCash", "videoVehicle", "buy", "cross", "play"; others do nothing.
    void btnEvents(std::string_view name);
    void watchVideoToUnlockVehicle(int val);
    // Buys train val for the selected train's price, only when train val - 1 is owned and train
    // val is not.
    void unlockVehicle(int val);
    void lockingUnlocking();
    void settingPlayerCash();
    void settingVehicleProperties(int selectedVehicle);
    void CloseVideoNotAvailableScreen();
    void CloseNotEnoughCashScreen();
    void NoVehicleRewardForUser();
    void NoCashRewardForUser();
    void GetCashReward();
    void GetVehicleReward();

    [[nodiscard]] int currentSelectedVehicle() const { return current_selected_vehicle; }
    [[nodiscard]] glm::vec3 targetPosition() const { return target_position; }

    Ref<Text> your_cash;
    Ref<Text> vehicle_cash;
    Ref<Image> acceleration;
    Ref<Image> power;
    Ref<Image> braking;
    Ref<Image> suspension;
    Ref<GameObject> slider;
    Ref<GameObject> main_camera;
    Ref<GameObject> unlock_previous_panel;
    std::vector<int> set_vehicle_cash;   // prices; owned trains' entries are zeroed in memory
    std::vector<float> slider_position;  // the panel's local x for each train
    std::vector<VehicleSpecification> vehicle_specification;
    std::vector<Ref<GameObject>> vehicles_images;
    std::vector<Ref<GameObject>> vehicles3d;
    Ref<GameObject> VideoNotAvailableScreen;
    Ref<GameObject> NotEnoughCashScreen;
    Ref<Button> play_button;  // interactable exactly while the selected train is owned

private:
    void detectVehiclePurchased(int val);
    void ShowPlayable();
    void RegisterRewardCallBack();
    void UnRegisterRewardCallBack();
    void onRewardedVideoCompleted();
    // Selects val with the panel moving to (slider_position[val], y, z); false when val does not
    // address every per-vehicle array (logged).
    bool SelectVehicle(int val, float y, float z);
    [[nodiscard]] int vehicleCount() const { return int(vehicles_images.size()); }
    [[nodiscard]] bool IsOwned(int i);
    void SetChildActive(GameObject* parent, int child, bool active, std::string_view field);

    int current_selected_vehicle = 0;
    int current_vehicle = 0;
    glm::vec3 target_position{0.0f};
    bool actedOnUnlockVehicles_ = false;  // "UnlockVehicles" refreshes the marks once per visit
    bool cameraTargetErrorLogged_ = false;
    SubscriptionId rewardSubscription_ = 0;
    menus::PressGate gate_;
};

}  // namespace cl
