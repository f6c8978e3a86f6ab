/*
 * Paints the bicycle screen from the preference store, which holds ownership, the balance and the
 * chosen bike. Start repairs the stored choice first and then draws everything from it. A
 * thumbnail press goes through one of the two selection events, which change the active model
 * without touching the stored choice. Buy and play receive no index: they look for the active
 * model, so the active flags in bikes carry the selection from one press to the next. Play and
 * back close the gate once a scene load is accepted, and buying is refused from then on.
 */
#include "menus/BicycleSelection.h"

#include <algorithm>
#include <cstdint>

#include "menus/MenuHelpers.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"
#include "run/StoredValues.h"

namespace cl {

namespace {
constexpr const char* kModeSelectionScene = "ModeSelection";
constexpr const char* kMainMenuScene = "MainMenu";

bool IsBikeIndex(int val) {
    return val >= 0 && val < BicycleSelection::kBikeCount;
}
}  // namespace

int BicycleSelection::StoredPlayer() {
    return engine().System<PrefStore>().GetInt(PrefKeys::currentPlayer);
}

void BicycleSelection::Start() {
    current_player = 0;
    auto& prefs = engine().System<PrefStore>();
    // Written on each start, before ownership is first read, so the first bike is owned even with
    // an empty store.
    prefs.SetInt(PrefKeys::UnlockBikeKey(0), 1);
    (void)stored::ReadInt(prefs, PrefKeys::playerCash, 0, INT32_MAX);  // a negative balance is 0
    // The smaller of the fixed count and the models present is the limit: with 3 models, a stored
    // 3 is out of range and becomes 0.
    const int bikeCount = std::min(kBikeCount, int(bikes.size()));
    if (const int player = StoredPlayer(); player < 0 || player >= bikeCount) {
        // A bike the screen does not have: open on the first one, which is always owned.
        stored::LogDamaged(PrefKeys::currentPlayer, player, 0, bikeCount - 1, 0);
        // Must come before the drawing calls below, because they read the stored index again
        // instead of receiving it.
        prefs.SetInt(PrefKeys::currentPlayer, 0);
    }
    vehicleSetting();
    selectedBikeSprite(StoredPlayer());
    cashSetting();
    soundSetting();
    musicSetting();
}

void BicycleSelection::vehicleSetting() {
    auto& prefs = engine().System<PrefStore>();
    for (int i = 0; i < int(bikes.size()); ++i) {
        if (prefs.GetInt(PrefKeys::UnlockBikeKey(i)) == 1) {
            // Overlays are only ever hidden in this class, so a locked bike shows its lock only if
            // the scene has it active from the start.
            SetObjectAt(lock_bikes, i, false, "lock_bikes");
        }
    }
    activatingBike(StoredPlayer());
    ShowControls(StoredPlayer());
}

bool BicycleSelection::IsOwned(int val) {
    // The range test comes first, so an index outside 0 to 3 counts as not owned and no key is
    // looked up for it.
    return IsBikeIndex(val) &&
           engine().System<PrefStore>().GetInt(PrefKeys::UnlockBikeKey(val)) == 1;
}

void BicycleSelection::ShowControls(int val) {
    // Ride for an owned bike, buy for a locked one, never both: a locked bike cannot be ridden and
    // an owned one cannot be bought again.
    const bool owned = IsOwned(val);
    SetObjectAt(btns, 0, owned, "btns");
    SetObjectAt(btns, 1, !owned, "btns");
}

void BicycleSelection::cashSetting() {
    SetTextAt(0, engine().System<PrefStore>().GetInt(PrefKeys::playerCash));
    if (const int* price = menus::At(bike_prices, StoredPlayer(), TypeName(), "bike_prices")) {
        SetTextAt(1, *price);
    }
}

void BicycleSelection::soundSetting() {
    if (AudioSource* source = sound_source.Get()) {
        // Any nonzero value mutes; an absent key reads 0 and leaves the sound on.
        source->mute = engine().System<PrefStore>().GetInt(PrefKeys::sound) != 0;
    } else {
        Log::Error(TypeName(), ": sound_source is not set; assign the click's audio source");
    }
}

void BicycleSelection::musicSetting() {
    if (AudioSource* source = music_source.Get()) {
        source->mute = engine().System<PrefStore>().GetInt(PrefKeys::music) != 0;
    } else {
        Log::Error(TypeName(), ": music_source is not set; assign the music's audio source");
    }
}

void BicycleSelection::selectedBikeSprite(int val) {
    for (int i = 0; i < int(vehicle_image.size()); ++i) {
        Image* image = vehicle_image[size_t(i)].Get();
        // A thumbnail without an entry in the list it needs keeps its current sprite. If val
        // matches no thumbnail, the unpressed look is used throughout.
        const auto& sprites = i == val ? pressed_sprite : unpressed_sprite;
        const char* field = i == val ? "pressed_sprite" : "unpressed_sprite";
        if (image == nullptr || !menus::InRange(sprites.size(), i, TypeName(), field)) {
            continue;
        }
        image->sprite = sprites[size_t(i)];
    }
}

void BicycleSelection::activatingBike(int val) {
    // The bars and the focus follow the stored bike, not val, as the screen always has.
    for (int i = 0; i < int(bikes.size()); ++i) {
        if (i == val) {
            SetObjectAt(bikes, i, true, "bikes");
            bikeProperties(StoredPlayer());
            FocusBike(StoredPlayer());
        } else {
            SetObjectAt(bikes, i, false, "bikes");
        }
    }
}

void BicycleSelection::bikeProperties(int val) {
    if (!IsBikeIndex(val)) {
        return;
    }
    // The bars climb from the bike's base value in equal steps: bike 1 starts at 0.30, and its
    // next bars get 0.33 and 0.36.
    fill_amount_value = kBarBase[val];
    for (auto& bar : bike_properties) {
        Image* image = bar ? bar->GetComponent<Image>() : nullptr;
        if (image == nullptr) {
            Log::Error(TypeName(), ": a bike_properties entry has no Image; give every bar one");
        } else {
            image->fillAmount = fill_amount_value;
        }
        // Advanced even past a bar without an Image, so the bars after it keep their own values.
        fill_amount_value += kBarStep;
    }
}

void BicycleSelection::bikeSelectionEvents(int val) {
    Click();
    selectedBikeSprite(val);
    // An index outside 0 to 3 still clicks and redraws the thumbnails, but the models, price and
    // buttons stay as they are.
    if (IsBikeIndex(val)) {
        lockBikeFunction(val);
    }
}

void BicycleSelection::unlockBikeEvents(int val) {
    Click();
    selectedBikeSprite(val);
    if (IsBikeIndex(val)) {
        unlockBikeFunction(val);
    }
}

void BicycleSelection::lockBikeFunction(int val) {
    ShowControls(val);
    if (const int* price = menus::At(bike_prices, val, TypeName(), "bike_prices")) {
        SetTextAt(1, *price);
    }
    activatingBike(val);
    // activatingBike fills the bars for the stored bike, so this call has to follow it for the
    // bars to describe val.
    bikeProperties(val);
}

void BicycleSelection::unlockBikeFunction(int val) {
    ShowControls(val);
    if (const int* price = menus::At(bike_prices, val, TypeName(), "bike_prices")) {
        SetTextAt(1, *price);
    }
    activatingBike(val);
    bikeProperties(val);
    // activatingBike gives the focus to the stored bike; this moves it on to val, a step that
    // lockBikeFunction does not have.
    FocusBike(val);
}

void BicycleSelection::btnEvent(std::string_view name) {
    Click();
    if (name == "buy") {
        // Buying only tests the gate and does not take it, as it stays on this screen.
        if (gate_.open()) {
            Buy();
        }
    } else if (name == "play") {
        // The gate is asked last in the condition below, so a press on a locked bike does not use
        // it up.
        for (int i = 0; i < int(bikes.size()); ++i) {
            // Only an owned bike is ridden.
            if (bikes[size_t(i)] && bikes[size_t(i)]->activeSelf() && IsOwned(i) &&
                gate_.Take(menus::PressGate::Move, engine().time().frameCount)) {
                current_player = i;
                // Stored before the load, so the next scene can already read the choice; it also
                // remains stored if the load is refused.
                engine().System<PrefStore>().SetInt(PrefKeys::currentPlayer, i);
                // A name missing from the build list is logged by the engine; the screen stays.
                if (engine().LoadScene(kModeSelectionScene)) {
                    gate_.Close();
                }
            }
        }
    } else if (name == "back") {
        if (gate_.Take(menus::PressGate::Move, engine().time().frameCount) &&
            engine().LoadScene(kMainMenuScene)) {
            gate_.Close();
        }
    } else if (name == "ok") {
        menus::SetActiveField(cash_not_enough, false, TypeName(), "cash_not_enough");
    }
}

void BicycleSelection::Buy() {
    for (int i = 0; i < int(bikes.size()); ++i) {
        if (bikes[size_t(i)] && bikes[size_t(i)]->activeSelf()) {
            // The search runs to the end, so the last active model counts if there are several.
            active_index = i;
        }
    }
    if (IsOwned(active_index)) {
        return;  // owned already: nothing to buy
    }
    const int* price = menus::At(bike_prices, active_index, TypeName(), "bike_prices");
    // Without a price entry nothing is sold and the balance stays untouched.
    if (price == nullptr) {
        return;
    }
    auto& prefs = engine().System<PrefStore>();
    const int cash = stored::ReadInt(prefs, PrefKeys::playerCash, 0, INT32_MAX);
    // Strictly more than the price: cash equal to it is not enough on this screen.
    if (*price < cash) {
        // With cash 501 and a price of 500 the balance becomes 1. Cash is above the price here, so
        // the result can only leave the int range through a negative price, and that is where
        // saturating matters.
        const int balance = menus::SaturatingSubtract(cash, *price);
        prefs.SetInt(PrefKeys::playerCash, balance);
        SetTextAt(0, balance);
        prefs.SetInt(PrefKeys::UnlockBikeKey(active_index), 1);
        SetObjectAt(lock_bikes, active_index, false, "lock_bikes");
        // Leaves the two buttons as ShowControls would for an owned bike, so the bike can be
        // ridden without selecting it again.
        SetObjectAt(btns, 1, false, "btns");
        SetObjectAt(btns, 0, true, "btns");
    } else {
        menus::SetActiveField(cash_not_enough, true, TypeName(), "cash_not_enough");
    }
}

void BicycleSelection::Click() {
    // A missing source is passed over silently, as soundSetting has already logged it on start.
    if (AudioSource* source = sound_source.Get()) {
        source->PlayOneShot(button);
    }
}

void BicycleSelection::SetTextAt(int index, int value) {
    if (Ref<Text>* text = menus::At(texts, index, TypeName(), "texts")) {
        if (*text) {
            (*text)->text = std::to_string(value);
        } else {
            Log::Error(TypeName(), ": texts[", index, "] is not set; assign the text widget");
        }
    }
}

void BicycleSelection::SetObjectAt(std::vector<Ref<GameObject>>& objects, int index, bool active,
                                   std::string_view field) {
    if (Ref<GameObject>* object = menus::At(objects, index, TypeName(), field)) {
        menus::SetActiveField(*object, active, TypeName(), field);
    }
}

void BicycleSelection::FocusBike(int index) {
    if (Ref<Button>* button =
            menus::At(bike_selection_btns, index, TypeName(), "bike_selection_btns")) {
        // An unset button is skipped without a log entry; only the focus is lost.
        if (*button) {
            (*button)->Select();
        }
    }
}

}  // namespace cl
