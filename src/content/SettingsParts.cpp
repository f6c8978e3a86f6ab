#include "content/SettingsParts.h"

#include <string>
#include <utility>

#include "audio/SoundManager.h"
#include "content/Widgets.h"
#include "menus/SettingsScreen.h"

namespace cl::content {

using namespace palette;

namespace {

// Rows for the controls column: the window has eleven controls; one more fits on the card.
constexpr int kControlRows = 12;
constexpr float kFirstRowY = 134.0f, kRowPitch = 40.0f;
constexpr float kKeyX[SettingsScreen::kSlots] = {880.0f, 1010.0f, 1140.0f};

// The small card of today's volumes, and the wide one with the controls column on the right;
// both end above the banner ad (y 656).
struct Part {
    const char* name;
    SettingsScreen::Place compact, wide;
};
constexpr Part kCard{"Card", {{640, 360}, {640, 420}}, {{640, 342}, {1240, 600}}};
constexpr Part kTitle{"Title", {{640, 200}, {600, 60}}, {{320, 100}, {440, 60}}};
constexpr Part kSoundLabel{"SoundLabel", {{420, 300}, {160, 44}}, {{160, 190}, {160, 44}}};
constexpr Part kSound{"SoundSlider", {{700, 300}, {360, 44}}, {{405, 190}, {300, 44}}};
constexpr Part kMusicLabel{"MusicLabel", {{420, 390}, {160, 44}}, {{160, 270}, {160, 44}}};
constexpr Part kMusic{"MusicSlider", {{700, 390}, {360, 44}}, {{405, 270}, {300, 44}}};
constexpr Part kFullscreen{"FullscreenButton", {{320, 360}, {320, 64}}, {{320, 360}, {320, 64}}};
constexpr Part kStatus{"StatusText", {{640, 440}, {560, 30}}, {{320, 450}, {480, 60}}};
constexpr Part kClose{"CloseSettings", {{640, 500}, {240, 70}}, {{320, 580}, {240, 70}}};

void Place(SettingsScreen& screen, GameObject& object, const Part& part) {
    screen.layout.push_back({&object, part.compact, part.wide});
}

void BuildControlsPart(GameObject& settings, SettingsScreen& screen) {
    GameObject* part = MakeGroup(settings, "Controls", {920, 342}, {640, 600});
    screen.ControlsPart = part;
    MakeLabel(*part, "ControlsLabel", "Controls", {700, 84}, {200, 44}, 30, kAccent,
              TextAlign::Left);
    Ref<SettingsScreen> ref(&screen);
    MakeButton(
        *part, names::kDefaultKeysButton, "Default keys", {1110, 84}, {220, 48}, kGrey,
        [ref] {
            if (SettingsScreen* s = ref.Get()) {
                s->DefaultKeys();
            }
        },
        22);
    for (int i = 0; i < kControlRows; ++i) {
        const float y = kFirstRowY + kRowPitch * float(i);
        GameObject* row = MakeGroup(*part, "Control" + std::to_string(i), {910, y}, {620, 38});
        SettingsScreen::KeyRow keys;
        keys.row = row;
        keys.label = MakeLabel(*row, "Label", "", {700, y}, {200, 36}, 22, kText, TextAlign::Left);
        for (int slot = 0; slot < SettingsScreen::kSlots; ++slot) {
            Button* key = MakeButton(
                *row, "Key" + std::to_string(slot), "+", {kKeyX[slot], y}, {120, 36}, kBlue,
                [ref, i, slot] {
                    if (SettingsScreen* s = ref.Get()) {
                        s->PressKey(i, slot);
                    }
                },
                20);
            keys.keys.push_back(&key->gameObject());
        }
        screen.rows.push_back(std::move(keys));
    }
}

}  // namespace

SettingsBuild BuildSettingsScreen(GameObject& canvas, const char* closeLabel,
                                  std::function<void()> onClose) {
    GameObject* settings = MakeGroup(canvas, names::kSettingScreen);
    auto* screen = settings->AddComponent<SettingsScreen>();
    MakePanel(*settings, "Shade", {640, 360}, {1280, 720}, kShade);
    const auto at = [](const Part& p) { return p.compact; };
    Place(*screen,
          MakePanel(*settings, kCard.name, at(kCard).centre, at(kCard).size, kPanel)->gameObject(),
          kCard);
    Place(*screen,
          MakeLabel(*settings, kTitle.name, "Settings", at(kTitle).centre, at(kTitle).size, 40)
              ->gameObject(),
          kTitle);
    Place(*screen,
          MakeLabel(*settings, kSoundLabel.name, "Sound", at(kSoundLabel).centre,
                    at(kSoundLabel).size, 28, kText, TextAlign::Left)
              ->gameObject(),
          kSoundLabel);
    Slider* sound =
        MakeSlider(*settings, names::kSoundSlider, at(kSound).centre, at(kSound).size, 0, 1, 1);
    Place(*screen, sound->gameObject(), kSound);
    Place(*screen,
          MakeLabel(*settings, kMusicLabel.name, "Music", at(kMusicLabel).centre,
                    at(kMusicLabel).size, 28, kText, TextAlign::Left)
              ->gameObject(),
          kMusicLabel);
    Slider* music =
        MakeSlider(*settings, names::kMusicSlider, at(kMusic).centre, at(kMusic).size, 0, 1, 1);
    Place(*screen, music->gameObject(), kMusic);

    // Built where the wide card has them: only that card shows them.
    Ref<SettingsScreen> ref(screen);
    Button* full = MakeButton(*settings, names::kFullscreenButton, "Fullscreen: Off",
                              kFullscreen.wide.centre, kFullscreen.wide.size, kBlue, [ref] {
                                  if (SettingsScreen* s = ref.Get()) {
                                      s->ToggleFullscreen();
                                  }
                              });
    screen->FullscreenButton = &full->gameObject();
    Text* status =
        MakeLabel(*settings, kStatus.name, "", at(kStatus).centre, at(kStatus).size, 22, kAccent);
    screen->StatusText = status;
    Place(*screen, status->gameObject(), kStatus);
    BuildControlsPart(*settings, *screen);

    Button* close = MakeButton(*settings, names::kCloseSettings, closeLabel, at(kClose).centre,
                               at(kClose).size, kGo, std::move(onClose));
    Place(*screen, close->gameObject(), kClose);
    return {settings, screen, sound, music};
}

void ConnectSettingsSound(const SettingsBuild& build, SoundManager* sound) {
    if (sound == nullptr || build.sound == nullptr || build.music == nullptr) {
        return;
    }
    sound->SoundsSlider = &build.sound->gameObject();
    sound->MusicSlider = &build.music->gameObject();
    build.sound->onValueChanged.Subscribe([r = Ref<SoundManager>(sound)](float) {
        if (SoundManager* s = r.Get()) {
            s->OnSoundValueChanged();
        }
    });
    build.music->onValueChanged.Subscribe([r = Ref<SoundManager>(sound)](float) {
        if (SoundManager* s = r.Get()) {
            s->OnMusicValueChanged();
        }
    });
}

void ConnectSettingsSound(GameObject& canvas, SoundManager* sound) {
    GameObject* screen = canvas.FindChild(names::kSettingScreen);
    if (screen == nullptr) {
        return;
    }
    SettingsBuild build;
    build.screen = screen;
    for (Slider* s : screen->GetComponentsInChildren<Slider>(true)) {
        if (s->gameObject().name() == names::kSoundSlider) {
            build.sound = s;
        } else if (s->gameObject().name() == names::kMusicSlider) {
            build.music = s;
        }
    }
    ConnectSettingsSound(build, sound);
}

}  // namespace cl::content
