#include "menus/VehicleSelection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <glm/geometric.hpp>

#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideoHandler.h"
#include "menus/MenuHelpers.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "run/StoredValues.h"

namespace cl {

namespace {
// Moves current towards target by at most maxStep, landing on it exactly.
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxStep) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    // From x 0 to x 10 with a step of 4, successive calls give 4, 8 and 10. The zero test keeps
    // the division below from dividing by zero even if maxStep is negative.
    if (distance <= maxStep || distance == 0.0f) {
        return target;
    }
    return current + delta / distance * maxStep;
}

// A missing widget loses just its own text: the error is logged and the caller carries on.
void SetText(const Ref<Text>& text, int value, std::string_view owner, std::string_view field) {
    if (Text* t = text.Get()) {
        t->text = std::to_string(value);
    } else {
        Log::Error(owner, ": ", field, " is not set; assign the text widget in the scene");
    }
}

void SetFill(const Ref<Image>& image, float amount, std::string_view owner,
             std::string_view field) {
    if (Image* i = image.Get()) {
        i->fillAmount = amount;
    } else {
        Log::Error(owner, ": ", field, " is not set; assign the bar's image in the scene");
    }
}
}  // namespace

void VehicleSelection::Awake() {
    // The video is requested on arrival, ahead of the press that shows it. The same flag guards
    // the show in btnEvents.
    if (PluginsInitialization::isPluginInitialized) {
        Ads(engine()).LoadRewardedVideo(kRewardedVideoPlaceholder);
    }
}

void VehicleSelection::OnEnable() {
    RegisterRewardCallBack();
}

void VehicleSelection::OnDisable() {
    UnRegisterRewardCallBack();
}

void VehicleSelection::RegisterRewardCallBack() {
    // The callback captures this, so it must be removed before the component goes away. The stored
    // id is what removes it: registering twice without unsubscribing would overwrite the id and
    // leave the first callback in place.
    rewardSubscription_ =
        Ads(engine()).onRewardedVideoCompleted.Subscribe([this] { onRewardedVideoCompleted(); });
}

void VehicleSelection::UnRegisterRewardCallBack() {
    Ads(engine()).onRewardedVideoCompleted.Unsubscribe(rewardSubscription_);
    rewardSubscription_ = 0;
}

void VehicleSelection::Start() {
    auto& prefs = engine().System<PrefStore>();
    current_vehicle = prefs.GetInt(PrefKeys::currentVehicle);
    if (!prefs.HasKey(PrefKeys::PlayerCash)) {
        prefs.SetInt(PrefKeys::PlayerCash, 0);
    }
    (void)stored::ReadInt(prefs, PrefKeys::PlayerCash, 0, INT32_MAX);  // a negative balance is 0
    // Must come before lockingUnlocking, which reads ownership. It also starts the chain of
    // purchases, since train 1 can be bought once train 0 is owned.
    prefs.SetInt(PrefKeys::VehicleKey(0), 1);
    lockingUnlocking();
    settingPlayerCash();
    if (current_vehicle < 0 || current_vehicle >= vehicleCount()) {
        // A stored train the scene does not have: open on the first one, which is always owned.
        stored::LogDamaged(PrefKeys::currentVehicle, current_vehicle, 0, vehicleCount() - 1, 0);
        current_vehicle = 0;
    }
    // Comes after lockingUnlocking, which zeroes the prices of owned trains and leaves the shared
    // panel in the owned state. Selecting now writes the price and the panel state that belong to
    // this train.
    vehicleBtnAction(current_vehicle);
    CloseVideoNotAvailableScreen();
    CloseNotEnoughCashScreen();
}

void VehicleSelection::Update() {
    // The stored flag may be set before the visit or during it. Either way the locks are refreshed
    // once per component, not on every frame.
    if (!actedOnUnlockVehicles_ &&
        engine().System<PrefStore>().GetInt(PrefKeys::UnlockVehicles) == 1) {
        actedOnUnlockVehicles_ = true;
        lockingUnlocking();
    }
    GameObject* camera = main_camera.Get();
    // The range test guards the indexing; an index outside vehicles3d gives a null model, which is
    // handled like an unset one.
    GameObject* model =
        current_selected_vehicle >= 0 && size_t(current_selected_vehicle) < vehicles3d.size()
            ? vehicles3d[size_t(current_selected_vehicle)].Get()
            : nullptr;
    if (camera != nullptr && model != nullptr) {
        // kCameraStep is a distance per frame and is not scaled by frame time.
        camera->transform().SetPosition(MoveTowards(camera->transform().position(),
                                                    model->transform().position(), kCameraStep));
    } else if (!cameraTargetErrorLogged_) {
        cameraTargetErrorLogged_ = true;  // once per visit, not every frame
        Log::Error(TypeName(), ": main_camera or vehicles3d[", current_selected_vehicle,
                   "] is not set; the showroom camera stays where it is");
    }
    if (GameObject* panel = slider.Get()) {
        // The panel covers the fraction t of its remaining distance each frame, so it slows as it
        // arrives: at t 0.25 a gap of 100 becomes 75, then 56.25. The clamp makes a long frame
        // land on the target instead of passing it.
        const float t = std::clamp(engine().time().deltaTime * kPanelLerpFactor, 0.0f, 1.0f);
        const glm::vec3 p = panel->transform().localPosition();
        panel->transform().SetLocalPosition(p + (target_position - p) * t);
    }
}

bool VehicleSelection::IsOwned(int i) {
    // Exactly 1 means owned; any other stored value counts as locked.
    return engine().System<PrefStore>().GetInt(PrefKeys::VehicleKey(i)) == 1;
}

void VehicleSelection::SetChildActive(GameObject* parent, int child, bool active,
                                      std::string_view field) {
    if (GameObject* go = menus::ChildOf(parent, child, TypeName(), field)) {
        go->SetActive(active);
    }
}

// Brings the thumbnails in line with stored ownership: child 1 is on for a locked train and off
// for an owned one, while child 0 is switched off for both. An owned train's entry in
// set_vehicle_cash is overwritten with 0, so selecting it later shows a price of 0.
void VehicleSelection::lockingUnlocking() {
    for (int i = 0; i < vehicleCount(); ++i) {
        const bool owned = IsOwned(i);
        const std::string thumbnail = "vehicles_images[" + std::to_string(i) + "]";
        GameObject* image = vehicles_images[size_t(i)].Get();
        SetChildActive(image, 0, false, thumbnail);
        if (owned) {
            SetChildActive(image, 1, false, thumbnail);
            if (int* price = menus::At(set_vehicle_cash, i, TypeName(), "set_vehicle_cash")) {
                *price = 0;
            }
            // The slider panel is shared by all trains, so these writes give it the owned state
            // whichever train is selected. After a purchase that is the right state, because the
            // selected train is the one just bought.
            GameObject* label = menus::ChildOf(slider.Get(), 0, TypeName(), "slider");
            if (label != nullptr) {
                if (Text* text = label->GetComponentInChildren<Text>(true)) {
                    text->text = "0";
                } else {
                    Log::Error(TypeName(), ": slider child 0 has no Text for the price label");
                }
            }
            SetChildActive(slider.Get(), 1, false, "slider");
            SetChildActive(slider.Get(), 2, true, "slider");
        } else {
            SetChildActive(image, 1, true, thumbnail);
        }
    }
}

void VehicleSelection::settingPlayerCash() {
    SetText(your_cash, engine().System<PrefStore>().GetInt(PrefKeys::PlayerCash), TypeName(),
            "your_cash");
}

bool VehicleSelection::SelectVehicle(int val, float y, float z) {
    // Every per-train array is checked before anything is written, so a refused index cannot leave
    // the screen half changed. The chain stops at the first failure and logs one error.
    const bool valid =
        menus::InRange(size_t(vehicleCount()), val, TypeName(), "vehicles_images") &&
        menus::InRange(slider_position.size(), val, TypeName(), "slider_position") &&
        menus::InRange(set_vehicle_cash.size(), val, TypeName(), "set_vehicle_cash") &&
        menus::InRange(vehicle_specification.size(), val, TypeName(), "vehicle_specification") &&
        menus::InRange(vehicles3d.size(), val, TypeName(), "vehicles3d");
    if (!valid) {
        return false;  // the selection stays as it was
    }
    target_position = {slider_position[size_t(val)], y, z};
    SetText(vehicle_cash, set_vehicle_cash[size_t(val)], TypeName(), "vehicle_cash");
    // Must be set before detectVehiclePurchased, because ShowPlayable reads this field and not
    // val.
    current_selected_vehicle = val;
    settingVehicleProperties(val);
    detectVehiclePurchased(val);
    return true;
}

void VehicleSelection::vehicleBtnAction(int val) {
    // Keeping the panel's present y and z makes it slide along x alone. Without a slider both are
    // 0.
    glm::vec3 panel = slider ? slider->transform().localPosition() : glm::vec3(0.0f);
    SelectVehicle(val, panel.y, panel.z);
}

void VehicleSelection::watchVideoToUnlockVehicle(int val) {
    Log::Debug("XXX:", val);
    SelectVehicle(val, kVideoPanelHeight, kVideoPanelDepth);
}

void VehicleSelection::settingVehicleProperties(int selectedVehicle) {
    const VehicleSpecification* spec =
        menus::At(vehicle_specification, selectedVehicle, TypeName(), "vehicle_specification");
    if (spec == nullptr) {
        return;
    }
    // The values go to the images unscaled and unclamped, so the specification must already use
    // the fill scale.
    SetFill(acceleration, spec->acceleration, TypeName(), "acceleration");
    SetFill(power, spec->power, TypeName(), "power");
    SetFill(braking, spec->braking, TypeName(), "braking");
    SetFill(suspension, spec->suspension, TypeName(), "suspension");
}

void VehicleSelection::detectVehiclePurchased(int val) {
    const bool owned = IsOwned(val);
    SetChildActive(slider.Get(), 1, !owned, "slider");
    SetChildActive(slider.Get(), 2, owned, "slider");
    ShowOwnership();
}

void VehicleSelection::ShowOwnership() {
    // A locked train can be looked at, not driven: its play button does not take presses.
    const bool owned = IsOwned(current_selected_vehicle);
    if (Button* play = play_button.Get()) {
        play->interactable = owned;
    }
    if (GameObject* buy = buy_panel.Get()) {
        buy->SetActive(!owned);
    }
    if (GameObject* ownedLook = owned_panel.Get()) {
        ownedLook->SetActive(owned);
    }
}

void VehicleSelection::unlockVehicle(int val) {
    if (!gate_.open()) {
        return;  // play or back was pressed: the screen is on its way out
    }
    auto& prefs = engine().System<PrefStore>();
    // Strictly in order: the previous train must be owned. Train 0 is never bought, and an index
    // past the row has nothing to buy.
    const bool attempt = val >= 1 && val < vehicleCount() && IsOwned(val - 1);
    if (attempt && IsOwned(val)) {
        return;  // owned already (a second press): nothing to buy, nothing to say
    }
    if (attempt) {
        const int* priceEntry =
            menus::At(set_vehicle_cash, current_selected_vehicle, TypeName(), "set_vehicle_cash");
        if (priceEntry != nullptr) {
            const int price = *priceEntry;
            const int cash = stored::ReadInt(prefs, PrefKeys::PlayerCash, 0, INT32_MAX);
            if (cash < price) {
                menus::SetActiveField(NotEnoughCashScreen, true, TypeName(), "NotEnoughCashScreen");
            } else {
                prefs.SetInt(PrefKeys::VehicleKey(val), 1);
                // Saturating: a negative price in the scene cannot wrap the cash around.
                prefs.SetInt(PrefKeys::PlayerCash, menus::SaturatingSubtract(cash, price));
                settingPlayerCash();
                lockingUnlocking();
                ShowOwnership();
            }
        }
    }
    if (vehicleCount() > 0 && IsOwned(vehicleCount() - 1)) {
        prefs.SetInt(PrefKeys::UnlockVehicles, 1);
    }
    if (!attempt) {
        menus::SetActiveField(unlock_previous_panel, true, TypeName(), "unlock_previous_panel");
    }
}

void VehicleSelection::btnEvents(std::string_view name) {
    if (GameObject* focused = engine().System<UiSystem>().currentSelectedGameObject()) {
        Log::Debug(*focused);
    }
    const int64_t frame = engine().time().frameCount;
    if (name == "back") {
        if (!gate_.Take(menus::PressGate::Move, frame)) {
            return;
        }
        if (SceneController* run = menus::RunState(TypeName(), "btnEvents(\"back\")")) {
            if (run->PreviousScene()) {
                gate_.Close();
            }
        }
    } else if (name == "videoCash") {
        if (!gate_.Take(menus::PressGate::Video, frame)) {
            return;
        }
        // The ad service's object is not tested here, unlike on the level selection screen.
        Log::Debug("VideoCash");
        if (PluginsInitialization::isPluginInitialized) {
            RewardedVideoHandler::Instance().RequestedBy(InstanceId());
            Ads(engine()).ShowRewardedVideo(kRewardedVideoPlaceholder);
        }
        PluginsInitialization::isRewarded = false;
    } else if (name == "videoVehicle") {
        Log::Debug("Excuse");
    } else if (name == "buy") {
        Log::Debug("In Buy calling");
        unlockVehicle(current_selected_vehicle);
    } else if (name == "cross") {
        menus::SetActiveField(unlock_previous_panel, false, TypeName(), "unlock_previous_panel");
    } else if (name == "play") {
        // Only an owned train is driven. Its button is not interactable for a locked one; this
        // catches a press queued before the selection moved to a locked train.
        if (!IsOwned(current_selected_vehicle) || !gate_.Take(menus::PressGate::Move, frame)) {
            return;
        }
        engine().System<PrefStore>().SetInt(PrefKeys::currentVehicle, current_selected_vehicle);
        if (SceneController* run = menus::RunState(TypeName(), "btnEvents(\"play\")")) {
            run->vehicleNumber = current_selected_vehicle;
            if (run->NextScene()) {
                gate_.Close();
            }
        }
    }
}

void VehicleSelection::CloseVideoNotAvailableScreen() {
    menus::SetActiveField(VideoNotAvailableScreen, false, TypeName(), "VideoNotAvailableScreen");
}

void VehicleSelection::CloseNotEnoughCashScreen() {
    menus::SetActiveField(NotEnoughCashScreen, false, TypeName(), "NotEnoughCashScreen");
}

void VehicleSelection::NoVehicleRewardForUser() {
    menus::SetActiveField(VideoNotAvailableScreen, true, TypeName(), "VideoNotAvailableScreen");
}

void VehicleSelection::NoCashRewardForUser() {
    menus::SetActiveField(VideoNotAvailableScreen, true, TypeName(), "VideoNotAvailableScreen");
}

void VehicleSelection::onRewardedVideoCompleted() {
    if (PluginsInitialization::isRewarded) {
        return;
    }
    if (!RewardedVideoHandler::Instance().IsFor(InstanceId())) {
        // Another screen's video (it may have finished after that screen went): it is used up
        // and grants nothing here.
        PluginsInitialization::isRewarded = true;
        return;
    }
    GetCashReward();
    PluginsInitialization::isRewarded = true;
}

void VehicleSelection::GetCashReward() {
    Log::Debug("VehicleSelection: rewarded video watched, adding ", kCashReward, " cash");
    engine().System<PrefStore>().AddIntSaturating(PrefKeys::PlayerCash, kCashReward);
    settingPlayerCash();
}

void VehicleSelection::GetVehicleReward() {
    // Takes the same path as the buy button, so the order, price and cash checks apply here too.
    unlockVehicle(current_selected_vehicle);
}

}  // namespace cl
