// The start-up, menu, selection and loading scenes.

#include <string>

#include "ads/PlacedAds.h"
#include "ads/PluginsInitialization.h"
#include "audio/SoundManager.h"
#include "content/LevelCardParts.h"
#include "content/SceneBuilders.h"
#include "content/SceneParts.h"
#include "content/SettingsParts.h"
#include "content/Widgets.h"
#include "menus/BicycleSelection.h"
#include "menus/LevelMenuController.h"
#include "menus/LoadingController.h"
#include "menus/MainMenuController.h"
#include "menus/MenuPanels.h"
#include "menus/SplashController.h"
#include "menus/UserConsent.h"
#include "menus/VehicleSelection.h"
#include "platform/anim/Animator.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/render/Renderer.h"
#include "run/SceneController.h"

namespace cl::content {

using namespace palette;

namespace {

// A backdrop for the menus: sky, ground and a train on a short stretch of track.
void MenuBackdrop(Scene& scene, glm::vec4 sky, glm::vec4 ground) {
    // Both colours come from the caller's two arguments; camera pose, track and train are the same
    // in the three scenes that call this.
    scene.skybox = MakeMaterial("MenuSky", "", sky);
    // Halfway between the sky and white, so the distance fades lighter than the sky itself. A sky
    // of 0.42, 0.64, 0.9 gives fog of 0.71, 0.82, 0.95, and alpha stays 1.
    scene.fogColor = glm::mix(sky, glm::vec4(1.0f), 0.5f);
    GameObject* cam = scene.CreateRoot("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({-18.0f, 7.0f, -30.0f});
    // The aim depends on where the camera stands, so this comes after SetPosition.
    cam->transform().LookAt(glm::vec3(0.0f, 2.0f, 0.0f));
    // With a height of 0.1 centred on -0.05, the ground's top lies at y = 0, the height the track
    // is laid at.
    AddBox(*scene.CreateRoot("Ground"), {0, -0.05f, 0}, {400, 0.1f, 400}, ground, Shape::Plane);
    GameObject* track = scene.CreateRoot("Track");
    AddStraightTrack(*track, {0, 0, -150}, {0, 0, 150});
    GameObject* train = scene.CreateRoot("Train");
    AddTrainModel(*train, MakeMaterial("MenuTrain", "livery_c0392b", {0.75f, 0.2f, 0.18f, 1}), 2);
}

SoundManager* SoundSetup(Scene& scene) {
    GameObject* go = scene.CreateRoot("SoundManager");
    SoundManager* out = go->AddComponent<SoundManager>();
    AudioSource* music = AddSource(*go, "Music", "music", 30.0f, true);
    music->playOnAwake = true;
    AudioSource* effects = AddSource(*go, "Effects", "click", 0.1f, false);
    out->_AudioSources.push_back({effects, 1.0f});
    out->_MusicAudioSources.push_back({music, 0.6f});
    out->SoundAudioSource = effects;
    out->MusicAudioSource = music;
    return out;
}

// Every button of a menu plays the click on the scene's effects source.
void ClickOn(Button* b, SoundManager* sound) {
    // The handler outlives this function, so it captures a Ref by value and asks it again at each
    // press. If the manager or its effects source is gone by then, the press is silent and the
    // button's own action is unaffected.
    Ref<SoundManager> ref(sound);
    b->onClick.Subscribe([ref] {
        if (SoundManager* s = ref.Get(); s && s->SoundAudioSource) {
            s->playOneShot(s->SoundAudioSource.Get(), Clip("click"));
        }
    });
}

}  // namespace

// --- 0 StartUp ----------------------------------------------------------------------------------

void BuildStartUp(Scene& scene, const Content& content) {
    scene.skybox = MakeMaterial("SplashSky", "", {0.09f, 0.12f, 0.2f, 1});
    GameObject* run = scene.CreateRoot("SceneController");
    run->AddComponent<SceneController>();
    run->AddComponent<PluginsInitialization>();

    GameObject* canvas = MakeCanvas(scene, "Canvas");
    // The splash waits, inactive, until consent is on record.
    GameObject* splash = MakeGroup(*canvas, "Splash");
    splash->AddComponent<SplashController>();
    MakePanel(*splash, "Background", {640, 360}, {1280, 720}, {0.09f, 0.12f, 0.2f, 1});
    MakeLabel(*splash, "Title", "COMMUTER LINE", {640, 290}, {900, 110}, 84, kAccent);
    MakeLabel(*splash, "Subtitle", "Every stop counts", {640, 380}, {900, 50}, 30, kText);
    GameObject* wheel = MakePanel(*splash, "Wheel", {640, 520}, {64, 64}, kAccent, "wheel")
                            ->gameObject()
                            .AddChild("Spin");
    wheel->AddComponent<LoadingWheel>()->speed = -4.0f;
    splash->SetActive(false);

    GameObject* consentGo = MakeGroup(*canvas, "UserConsent");
    auto* consent = consentGo->AddComponent<UserConsent>();
    consent->splash_controller = splash;
    if (!content.catalogue.privacyPolicy.empty()) {
        consent->policy = content.catalogue.privacyPolicy;
    }
    MakePanel(*consentGo, "Shade", {640, 360}, {1280, 720}, {0.09f, 0.12f, 0.2f, 1});
    MakePanel(*consentGo, "Card", {640, 360}, {760, 460}, kPanelLight);
    MakeLabel(*consentGo, "Title", "Before you ride", {640, 190}, {700, 60}, 40, kDarkText);
    MakeLabel(*consentGo, "Body1", "Commuter Line is free and shows ads, some of them", {640, 268},
              {700, 36}, 24, kDarkText);
    MakeLabel(*consentGo, "Body2", "personalised. Tap Agree to allow them and start playing.",
              {640, 308}, {700, 36}, 24, kDarkText);
    MakeButton(*consentGo, names::kConsentOk, "AGREE", {640, 420}, {320, 84}, kGo,
               Bind(consent, &UserConsent::Ok), 34);
    MakeButton(*consentGo, "PrivacyButton", "Privacy policy", {640, 520}, {320, 60}, kBlue,
               Bind(consent, &UserConsent::PrivacyPolicy), 24);
}

namespace {

// The options panel slides with its animator; it starts open, so the first press closes it. Its
// widgets sit under "Content", which the slide hides while the panel is closed.
GameObject* BuildOptionsPanel(GameObject& main, MainMenuController* menu, Text* toggleLabel) {
    // The panel ends above the More button (y 610); its buttons keep clear of its edges.
    GameObject* options = MakeGroup(main, "OptionsPanel", {200, 465}, {340, 270});
    auto* anim = options->AddComponent<Animator>();
    anim->SetBool("ShouldOpen", true);
    anim->SetFloat("Open", 1.0f);
    anim->AddBoolBlend("ShouldOpen", "Open", 0.25f);
    GameObject* content = MakeGroup(*options, "Content", {200, 465}, {340, 270});
    MakePanel(*content, "Back", {200, 465}, {340, 270}, kPanel);
    MakeButton(*content, "MoreGamesButton", "More games", {200, 375}, {300, 56}, kBlue,
               Bind(menu, &MainMenuController::MoreAppsYes), 22);
    MakeButton(*content, "Game1Button", "Bus Depot", {200, 437}, {300, 50}, kGrey,
               Bind(menu, &MainMenuController::Game1), 22);
    MakeButton(*content, "Game2Button", "Ferryman", {200, 497}, {300, 50}, kGrey,
               Bind(menu, &MainMenuController::Game2), 22);
    MakeButton(*content, "Game3Button", "Tram Town", {200, 557}, {300, 50}, kGrey,
               Bind(menu, &MainMenuController::Game3), 22);
    auto* slide = options->AddComponent<SlidingPanel>();
    slide->content = content;
    slide->toggleLabel = toggleLabel;
    return options;
}

GameObject* BuildExitScreen(GameObject& canvas, MainMenuController* menu) {
    GameObject* exit = MakeGroup(canvas, "ExitScreen");
    MakePanel(*exit, "Shade", {640, 360}, {1280, 720}, kShade);
    MakePanel(*exit, "Card", {640, 360}, {600, 300}, kPanel);
    MakeLabel(*exit, "Question", "Leave Commuter Line?", {640, 300}, {560, 60}, 36);
    MakeButton(*exit, "ExitYes", "Yes", {520, 420}, {200, 70}, kStop,
               Bind(menu, &MainMenuController::DoExit));
    MakeButton(*exit, "ExitNo", "No", {760, 420}, {200, 70}, kGo,
               Bind(menu, &MainMenuController::DontExit));
    return exit;
}

}  // namespace

// --- 1 MainMenu ---------------------------------------------------------------------------------

void BuildMainMenu(Scene& scene, const Content&) {
    MenuBackdrop(scene, {0.42f, 0.64f, 0.9f, 1}, {0.42f, 0.55f, 0.36f, 1});
    GameObject* canvas = MakeCanvas(scene, "Canvas");
    GameObject* controllerGo = scene.CreateRoot("MainMenuController");
    auto* menu = controllerGo->AddComponent<MainMenuController>();

    GameObject* main = MakeGroup(*canvas, "MainMenu");
    MakeLabel(*main, "Title", "COMMUTER LINE", {640, 110}, {900, 100}, 72, kAccent);
    MakeButton(*main, names::kPlayButton, "PLAY", {640, 330}, {360, 100}, kGo,
               Bind(menu, &MainMenuController::Play), 44);
    // The column ends well above the banner ad (y 656).
    MakeButton(*main, names::kSettingsButton, "Settings", {640, 440}, {300, 70}, kBlue,
               Bind(menu, &MainMenuController::Settings, false));
    MakeButton(*main, "BicyclesButton", "Bicycles", {640, 520}, {300, 70}, kGrey,
               Bind(menu, &MainMenuController::Bicycles));
    MakeButton(*main, "ExitButton", "Exit", {640, 600}, {300, 70}, kStop,
               Bind(menu, &MainMenuController::Exit));
    MakeButton(*main, "RateButton", "Rate us", {1150, 640}, {180, 60}, kAccent,
               Bind(menu, &MainMenuController::RateUs), 24);
    Button* more = MakeButton(*main, "OptionsButton", "More", {110, 640}, {150, 60}, kGrey,
                              Bind(menu, &MainMenuController::ShowOptionsPanel), 24);
    main->AddComponent<Banner>()->isBanner = true;

    GameObject* options =
        BuildOptionsPanel(*main, menu, more->gameObject().GetComponentInChildren<Text>(true));
    const SettingsBuild settingsBuild =
        BuildSettingsScreen(*canvas, "Done", Bind(menu, &MainMenuController::Settings, true));
    GameObject* settings = settingsBuild.screen;
    GameObject* exit = BuildExitScreen(*canvas, menu);

    menu->main_menu = main;
    menu->SettingScreen = settings;
    menu->ExitScreen = exit;
    menu->OptionsPanel = options;

    SoundManager* sound = SoundSetup(scene);
    ConnectSettingsSound(settingsBuild, sound);
    for (Button* b : canvas->GetComponentsInChildren<Button>(true)) {
        ClickOn(b, sound);
    }
}

// --- 2 VehicleSelection -------------------------------------------------------------------------

namespace {

// The showroom: a model of every train in its own bay, on its own stretch of track, with the
// camera's spot. A wall between bays keeps the next train out of the picture; the camera passes in
// front of the walls as it glides from bay to bay.
void BuildShowroomModels(Scene& scene, VehicleSelection* vs,
                         const std::vector<TrainModelDef>& trains) {
    const int n = int(trains.size());
    for (int i = 0; i < n; ++i) {
        GameObject* model = scene.CreateRoot("Showroom" + std::to_string(i));
        model->transform().SetPosition({60.0f * float(i), 0, 0});
        AddStraightTrack(*model, {0, 0, -30}, {0, 0, 30});
        if (i + 1 < n) {
            AddShape(*model, "BayWall", Shape::Box, {30, 5, 12}, {0.6f, 10, 72},
                     {0.36f, 0.38f, 0.44f, 1});
        }
        AddTrainModel(
            *model->AddChild("Model"),
            MakeMaterial(trains[size_t(i)].name, trains[size_t(i)].livery, trains[size_t(i)].color),
            1);
        // The camera glides to this spot, in front of and above the model.
        GameObject* spot = model->AddChild("CameraSpot");
        spot->transform().SetLocalPosition({-14, 7, -30});
        vs->vehicles3d.push_back(spot);
        vs->set_vehicle_cash.push_back(trains[size_t(i)].price);
        vs->vehicle_specification.push_back({trains[size_t(i)].acceleration,
                                             trains[size_t(i)].power, trains[size_t(i)].braking,
                                             trains[size_t(i)].suspension});
    }
}

// The showroom's row: thumbnails above the banner strip, the sliding tag under the selected one.
constexpr float kThumbRowY = 490.0f;
constexpr float kThumbStep = 200.0f;

// Thumbnails: child 0 is a highlight hidden at every refresh, child 1 the lock.
void BuildThumbnails(GameObject* canvas, VehicleSelection* vs,
                     const std::vector<TrainModelDef>& trains, float x0) {
    const int n = int(trains.size());
    for (int i = 0; i < n; ++i) {
        const glm::vec2 c{x0 + kThumbStep * float(i), kThumbRowY};
        GameObject& thumb = *canvas->AddChild("Vehicle" + std::to_string(i));
        thumb.AddComponent<UiRect>(c, glm::vec2(180, 90));
        thumb.AddComponent<Image>("train_thumb", trains[size_t(i)].color);
        thumb.AddComponent<Button>()->onClick.Subscribe(
            Bind(vs, &VehicleSelection::vehicleBtnAction, i));
        GameObject* highlight = thumb.AddChild("Highlight");
        highlight->AddComponent<UiRect>(c, glm::vec2(190, 100));
        highlight->AddComponent<Image>("frame", kAccent);
        GameObject* lock = thumb.AddChild("Lock");
        lock->AddComponent<UiRect>(c, glm::vec2(50, 50));
        lock->AddComponent<Image>("lock", glm::vec4(0.1f, 0.1f, 0.1f, 0.85f));
        MakeLabel(thumb, "Name", trains[size_t(i)].name, c + glm::vec2(0, 60), {190, 26}, 20);
        vs->vehicles_images.push_back(&thumb);
        vs->slider_position.push_back(kThumbStep * float(i));
    }
}

// The tag under the selected thumbnail: 0 the price label (kept hidden: the price panel shows the
// price), 1 "LOCKED", 2 "OWNED".
void BuildSlidingTag(GameObject* canvas, VehicleSelection* vs, float x0) {
    const glm::vec2 c{x0, 585};
    GameObject* slider = MakeGroup(*canvas, "PricePanel", c, {170, 34});
    GameObject* priceGroup = MakeGroup(*slider, "Price", c, {170, 34});
    MakeLabel(*priceGroup, "PriceText", "0", c, {150, 30}, 22, kAccent);
    priceGroup->SetActive(false);
    GameObject* locked = MakeGroup(*slider, "Locked", c, {170, 34});
    MakePanel(*locked, "Back", c, {170, 34}, kPanel);
    MakeLabel(*locked, "LockedText", "LOCKED", c, {150, 30}, 20, {1.0f, 0.45f, 0.4f, 1});
    GameObject* owned = MakeGroup(*slider, "Owned", c, {170, 34});
    MakePanel(*owned, "Back", c, {170, 34}, kPanel);
    MakeLabel(*owned, "OwnedText", "OWNED", c, {150, 30}, 20, {0.45f, 0.9f, 0.55f, 1});
    vs->slider = slider;
}

void BuildSpecificationBars(GameObject* canvas, VehicleSelection* vs) {
    MakePanel(*canvas, "SpecsBack", {200, 285}, {330, 290}, kPanel);
    MakeLabel(*canvas, "SpecsTitle", "Specification", {200, 170}, {300, 40}, 28);
    const char* bars[] = {"Acceleration", "Power", "Braking", "Suspension"};
    Image* barImages[4] = {};
    for (int k = 0; k < 4; ++k) {
        const float y = 220.0f + 55.0f * float(k);
        MakeLabel(*canvas, std::string(bars[k]) + "Label", bars[k], {200, y - 14}, {280, 24}, 20,
                  kText, TextAlign::Left);
        MakePanel(*canvas, std::string(bars[k]) + "Track", {200, y + 12}, {280, 16}, kGrey, "bar");
        barImages[k] = MakePanel(*canvas, std::string(bars[k]) + "Bar", {200, y + 12}, {280, 16},
                                 kAccent, "bar");
        barImages[k]->filled = true;
    }
    vs->acceleration = barImages[0];
    vs->power = barImages[1];
    vs->braking = barImages[2];
    vs->suspension = barImages[3];
}

// The price panel: price and BUY while the selected train is locked, "Owned" once it is not.
void BuildShowroomButtons(GameObject* canvas, VehicleSelection* vs) {
    MakePanel(*canvas, "PriceBack", {1080, 285}, {300, 190}, kPanel);
    GameObject* buy = MakeGroup(*canvas, "BuyPanel", {1080, 285}, {300, 190});
    MakeLabel(*buy, "PriceTitle", "Price", {1080, 215}, {280, 36}, 26);
    MakeLabel(*buy, "PriceCurrency", "$", {1010, 260}, {50, 46}, 36, kAccent, TextAlign::Right);
    vs->vehicle_cash =
        MakeLabel(*buy, "VehicleCash", "0", {1115, 260}, {150, 46}, 36, kAccent, TextAlign::Left);
    MakeButton(*buy, names::kVehicleBuy, "BUY", {1080, 330}, {220, 60}, kGo,
               Bind(vs, &VehicleSelection::btnEvents, std::string_view("buy")));
    vs->buy_panel = buy;
    GameObject* owned = MakeGroup(*canvas, "OwnedPanel", {1080, 285}, {300, 190});
    MakeLabel(*owned, "OwnedTitle", "Owned", {1080, 250}, {280, 50}, 36, {0.45f, 0.9f, 0.55f, 1});
    MakeLabel(*owned, "OwnedHint", "Ready to drive: press PLAY", {1080, 310}, {280, 36}, 20);
    vs->owned_panel = owned;
    MakeButton(*canvas, "VideoCashButton", "+500 for a video", {1080, 410}, {280, 56}, kBlue,
               Bind(vs, &VehicleSelection::btnEvents, std::string_view("videoCash")), 22);
    MakeButton(*canvas, "BackButton", "Back", {110, 650}, {160, 64}, kGrey,
               Bind(vs, &VehicleSelection::btnEvents, std::string_view("back")));
    vs->play_button =
        MakeButton(*canvas, names::kVehiclePlay, "PLAY", {1160, 650}, {180, 74}, kGo,
                   Bind(vs, &VehicleSelection::btnEvents, std::string_view("play")), 34);
}

// A message over the screen: a shade that takes every press outside the card, and the card.
GameObject* MessageCard(GameObject& canvas, const std::string& name, const std::string& text) {
    GameObject* message = MakeGroup(canvas, name);
    MakePanel(*message, "Shade", {640, 360}, {1280, 720}, kShade);
    MakePanel(*message, "Card", {640, 330}, {620, 260}, kPanel);
    MakeLabel(*message, "Text", text, {640, 280}, {580, 50}, 30);
    return message;
}

// The messages: unlock the previous train first, not enough cash, no video.
void BuildShowroomMessages(GameObject* canvas, VehicleSelection* vs) {
    GameObject* previous =
        MessageCard(*canvas, "UnlockPreviousPanel", "Unlock the previous train first");
    MakeButton(*previous, "CrossButton", "OK", {640, 390}, {180, 64}, kBlue,
               Bind(vs, &VehicleSelection::btnEvents, std::string_view("cross")));
    previous->SetActive(false);
    vs->unlock_previous_panel = previous;

    GameObject* notEnough = MessageCard(*canvas, "NotEnoughCashScreen", "Not enough cash yet");
    MakeLabel(*notEnough, "Hint", "Finish levels or watch a video to earn more.", {640, 325},
              {580, 36}, 22);
    MakeButton(*notEnough, "CloseNotEnough", "OK", {640, 400}, {180, 64}, kBlue,
               Bind(vs, &VehicleSelection::CloseNotEnoughCashScreen));
    vs->NotEnoughCashScreen = notEnough;

    GameObject* noVideo =
        MessageCard(*canvas, "VideoNotAvailableScreen", "No video available right now");
    MakeButton(*noVideo, "CloseNoVideo", "OK", {640, 390}, {180, 64}, kBlue,
               Bind(vs, &VehicleSelection::CloseVideoNotAvailableScreen));
    vs->VideoNotAvailableScreen = noVideo;
}

// The player's cash, top right: "$" and the amount the screen writes.
Text* CashCorner(GameObject& canvas, const std::string& name, glm::vec4 panel) {
    MakePanel(canvas, "CashBack", {1110, 50}, {280, 60}, panel);
    MakeLabel(canvas, "CashIcon", "$", {1005, 50}, {40, 50}, 32, kAccent, TextAlign::Right);
    return MakeLabel(canvas, name, "0", {1135, 50}, {210, 50}, 32, kAccent, TextAlign::Left);
}

}  // namespace

void BuildVehicleSelection(Scene& scene, const Content& content) {
    const auto& trains = content.catalogue.trains;
    const int n = int(trains.size());
    scene.skybox = MakeMaterial("ShowroomSky", "", {0.2f, 0.22f, 0.28f, 1});
    scene.fogColor = {0.25f, 0.27f, 0.33f, 1};
    AddBox(*scene.CreateRoot("Floor"), {60, -0.05f, 0}, {400, 0.1f, 120}, {0.3f, 0.31f, 0.34f, 1},
           Shape::Plane);

    GameObject* cameraGo = scene.CreateRoot("Main Camera");
    cameraGo->SetTag("MainCamera");
    cameraGo->AddComponent<Camera>();
    cameraGo->transform().SetPosition({0, 7, -30});
    cameraGo->transform().SetEulerAngles({8, 0, 0});

    GameObject* controllerGo = scene.CreateRoot("VehicleSelection");
    auto* vs = controllerGo->AddComponent<VehicleSelection>();
    vs->main_camera = cameraGo;
    BuildShowroomModels(scene, vs, trains);
    cameraGo->transform().SetPosition(vs->vehicles3d.front()->transform().position());
    cameraGo->transform().LookAt(glm::vec3(0, 2, 0));

    GameObject* canvas = MakeCanvas(scene, "Canvas");
    MakeLabel(*canvas, "Title", "Choose your train", {640, 50}, {600, 60}, 40);
    vs->your_cash = CashCorner(*canvas, "YourCash", kPanel);

    const float x0 = 640.0f - kThumbStep * 0.5f * float(n - 1);
    BuildThumbnails(canvas, vs, trains, x0);
    BuildSlidingTag(canvas, vs, x0);
    BuildSpecificationBars(canvas, vs);
    BuildShowroomButtons(canvas, vs);
    BuildShowroomMessages(canvas, vs);
}

// --- 3 LevelSelection ---------------------------------------------------------------------------

namespace {

// One level card, four children in the order the level menu expects: normal button, selected
// look, lock, video badge. A locked level is marked one way, with a lock at the foot of its card;
// on the first locked level the lock is the video badge, a lock that opens with a video.
void BuildLevelCard(GameObject& strip, LevelMenuController* menu, const Content& content,
                    size_t i) {
    const glm::vec2 c{640.0f + 450.0f * float(i), 330.0f};
    GameObject* item = MakeGroup(strip, "Level" + std::to_string(i + 1), c, {320, 300});
    const std::string title = "Level " + std::to_string(i + 1);
    const std::string place = content.environments[size_t(content.levels[i].environment - 1)].name;
    Button* normal = MakeButton(*item, "Button", "", c, {320, 300}, kPanel,
                                Bind(menu, &LevelMenuController::SelectLevel, int(i + 1)));
    MakeLabel(normal->gameObject(), "Number", title, c - glm::vec2(0, 80), {300, 60}, 40);
    MakeLabel(normal->gameObject(), "Place", place, c - glm::vec2(0, 20), {300, 40}, 26, kAccent);
    GameObject* selected = MakeGroup(*item, "Selected", c, {340, 320});
    MakePanel(*selected, "Frame", c, {340, 320}, kAccent, "frame");
    MakePanel(*selected, "Fill", c, {320, 300}, kPanel);
    MakeLabel(*selected, "Number", title, c - glm::vec2(0, 80), {300, 60}, 44, kAccent);
    MakeLabel(*selected, "Place", place, c - glm::vec2(0, 20), {300, 40}, 26);
    MakeLabel(*selected, "Time", "Time " + std::to_string(int(content.levels[i].time)) + " s",
              c + glm::vec2(0, 28), {300, 36}, 22);
    GameObject* lock = MakeGroup(*item, "Lock", c + glm::vec2(0, 100), {280, 64});
    MakePanel(*lock, "Icon", c + glm::vec2(-40, 100), {44, 44}, kText, "lock");
    MakeLabel(*lock, "Text", "Locked", c + glm::vec2(34, 100), {100, 40}, 22, kText,
              TextAlign::Left);
    Button* badge = MakeButton(*item, names::kLevelBadge, "", c + glm::vec2(0, 100), {280, 64},
                               kBlue, Bind(menu, &LevelMenuController::WatchVideo));
    MakePanel(badge->gameObject(), "Icon", c + glm::vec2(-108, 100), {40, 40}, kText, "lock");
    MakeLabel(badge->gameObject(), "Label", "Unlock with a video", c + glm::vec2(26, 100),
              {216, 56}, 20);
}

}  // namespace

void BuildLevelSelection(Scene& scene, const Content& content) {
    MenuBackdrop(scene, {0.98f, 0.78f, 0.5f, 1}, {0.5f, 0.55f, 0.35f, 1});
    GameObject* controllerGo = scene.CreateRoot("LevelMenuController");
    auto* menu = controllerGo->AddComponent<LevelMenuController>();
    GameObject* canvas = MakeCanvas(scene, "Canvas");
    MakeLabel(*canvas, "Title", "Choose a level", {640, 60}, {700, 60}, 44);

    // The strip: item i sits 450 to the right of item i - 1; the controller scrolls Content.
    GameObject* strip = MakeGroup(*canvas, "Content");
    auto* scroller = strip->AddComponent<StripScroller>();
    scroller->items = int(content.levels.size());
    for (size_t i = 0; i < content.levels.size(); ++i) {
        BuildLevelCard(*strip, menu, content, i);
    }
    menu->Content = strip;
    // The arrows sit in the gaps beside the card in the middle, clear of its neighbours.
    MakeButton(*canvas, "ScrollLeft", "<", {415, 330}, {70, 110}, kGrey,
               Bind(scroller, &StripScroller::Scroll, -1), 48);
    MakeButton(*canvas, "ScrollRight", ">", {865, 330}, {70, 110}, kGrey,
               Bind(scroller, &StripScroller::Scroll, 1), 48);
    Button* play = MakeButton(*canvas, names::kLevelPlay, "PLAY", {1100, 640}, {240, 84}, kGo,
                              Bind(menu, &LevelMenuController::NextScene), 40);
    menu->SelectLevelButton = &play->gameObject();
    MakeButton(*canvas, "BackButton", "Back", {120, 640}, {180, 70}, kGrey,
               Bind(menu, &LevelMenuController::PreviousScene));
    GameObject* noVideo =
        MessageCard(*canvas, "VideoNotAvailableScreen", "No video available right now");
    MakeButton(*noVideo, "Close", "OK", {640, 390}, {180, 64}, kBlue,
               Bind(menu, &LevelMenuController::CloseVideoNotAvailableScreen));
    menu->VideoNotAvailableScreen = noVideo;
    BuildLevelCardResults(scene, content);
}

// --- 4 Loading ----------------------------------------------------------------------------------

void BuildLoading(Scene& scene, const Content&) {
    scene.skybox = MakeMaterial("LoadingSky", "", {0.09f, 0.12f, 0.2f, 1});
    GameObject* go = scene.CreateRoot("Loading");
    // The controller is given no widget or scene name here; text, wheel and tip below are fixed
    // content of this scene.
    go->AddComponent<LoadingController>();
    GameObject* canvas = MakeCanvas(scene, "Canvas");
    MakeLabel(*canvas, "Text", "Loading the line...", {640, 330}, {800, 60}, 40);
    MakePanel(*canvas, "Wheel", {640, 440}, {72, 72}, kAccent, "wheel")
        ->gameObject()
        .AddComponent<LoadingWheel>();
    MakeLabel(*canvas, "Tip", "Tip: hold the brake to stop inside the yellow parking zone.",
              {640, 620}, {1100, 40}, 24, {0.8f, 0.85f, 0.9f, 1});
}

// --- 6 BicycleSelection -------------------------------------------------------------------------

namespace {

// The bike buttons along the bottom, each with its lock in the top right corner, clear of the
// name; the models stand side-on in front of the camera.
void BuildBikeRow(Scene& scene, GameObject& canvas, BicycleSelection* bs,
                  const std::vector<BikeDef>& bikes) {
    auto* chosen = canvas.AddComponent<PressedFrame>();
    for (size_t i = 0; i < bikes.size(); ++i) {
        GameObject* bike = scene.CreateRoot("Bike" + std::to_string(i));
        bike->transform().SetEulerAngles({0, 65, 0});
        AddBicycleModel(*bike, bikes[i].color);
        bs->bikes.push_back(bike);
        const glm::vec2 c{340.0f + 200.0f * float(i), 560.0f};
        Button* b = MakeButton(canvas, "BikeButton" + std::to_string(i), bikes[i].name, c,
                               {180, 90}, bikes[i].color,
                               Bind(bs, &BicycleSelection::bikeSelectionEvents, int(i)), 22);
        bs->bike_selection_btns.push_back(b);
        // The chosen bike's outline, a child so a press on it still reaches the button.
        GameObject* mark = MakeGroup(b->gameObject(), "Chosen", c, {196, 106});
        mark->AddComponent<Image>("frame", kAccent);
        mark->SetActive(false);
        chosen->thumbnails.push_back(b->gameObject().GetComponent<Image>());
        chosen->marks.push_back(mark);
        bs->vehicle_image.push_back(b->gameObject().GetComponent<Image>());
        bs->pressed_sprite.push_back("thumb_pressed");
        bs->unpressed_sprite.push_back("button");
        GameObject* lock =
            MakeGroup(canvas, "BikeLock" + std::to_string(i), c + glm::vec2(70, -26), {32, 32});
        lock->AddComponent<Image>("lock", glm::vec4(0.1f, 0.1f, 0.1f, 0.85f));
        bs->lock_bikes.push_back(lock);
        bs->bike_prices.push_back(bikes[i].price);
    }
}

// The bars on a card of their own, each over a track that shows the full length.
void BuildBikeBars(GameObject& canvas, BicycleSelection* bs) {
    MakePanel(canvas, "BarsBack", {190, 245}, {300, 250}, kPanel);
    MakeLabel(canvas, "BarsTitle", "Bicycle", {190, 145}, {270, 40}, 28);
    const char* bars[] = {"Speed", "Grip", "Comfort"};
    for (int k = 0; k < 3; ++k) {
        const float y = 200.0f + 60.0f * float(k);
        MakeLabel(canvas, std::string(bars[k]) + "Label", bars[k], {190, y - 14}, {250, 24}, 20,
                  kText, TextAlign::Left);
        MakePanel(canvas, std::string(bars[k]) + "Track", {190, y + 12}, {250, 16}, kGrey, "bar");
        Image* bar = MakePanel(canvas, std::string(bars[k]) + "Bar", {190, y + 12}, {250, 16},
                               kAccent, "bar");
        bar->filled = true;
        bs->bike_properties.push_back(&bar->gameObject());
    }
}

// Price with RIDE or BUY in one place on the right: the screen shows RIDE for an owned bike and
// BUY for a locked one, never both.
void BuildBikeButtons(GameObject& canvas, BicycleSelection* bs) {
    MakePanel(canvas, "PriceBack", {1080, 265}, {300, 220}, kPanel);
    MakeLabel(canvas, "PriceTitle", "Price", {1080, 185}, {280, 36}, 26);
    MakeLabel(canvas, "PriceCurrency", "$", {1010, 230}, {50, 46}, 36, kAccent, TextAlign::Right);
    bs->texts.push_back(
        MakeLabel(canvas, "Price", "0", {1115, 230}, {150, 46}, 36, kAccent, TextAlign::Left));
    GameObject* ownedBtn =
        &MakeButton(canvas, "PlayBikeButton", "RIDE", {1080, 320}, {220, 64}, kGo,
                    Bind(bs, &BicycleSelection::btnEvent, std::string_view("play")))
             ->gameObject();
    GameObject* buyBtn =
        &MakeButton(canvas, "BuyBikeButton", "BUY", {1080, 320}, {220, 64}, kAccent,
                    Bind(bs, &BicycleSelection::btnEvent, std::string_view("buy")))
             ->gameObject();
    ownedBtn->SetActive(false);
    buyBtn->SetActive(false);
    bs->btns = {ownedBtn, buyBtn};
}

}  // namespace

void BuildBicycleSelection(Scene& scene, const Content& content) {
    scene.skybox = MakeMaterial("BikeSky", "", {0.55f, 0.75f, 0.95f, 1});
    GameObject* cam = scene.CreateRoot("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 2.6f, -6.5f});
    cam->transform().LookAt(glm::vec3(0, 1.1f, 0));
    AddBox(*scene.CreateRoot("Floor"), {0, -0.05f, 0}, {60, 0.1f, 60}, {0.4f, 0.45f, 0.4f, 1},
           Shape::Plane);
    GameObject* go = scene.CreateRoot("BicycleSelection");
    auto* bs = go->AddComponent<BicycleSelection>();
    bs->music_source = AddSource(*go, "Music", "music", 30.0f, true);
    bs->music_source->playOnAwake = true;
    bs->sound_source = AddSource(*go, "Click", "click", 0.1f, false);
    bs->button = Clip("click");

    GameObject* canvas = MakeCanvas(scene, "Canvas");
    MakeLabel(*canvas, "Title", "Choose your bicycle", {640, 50}, {600, 60}, 40, kDarkText);
    BuildBikeRow(scene, *canvas, bs, content.catalogue.bikes);
    BuildBikeBars(*canvas, bs);
    // texts[0] is the cash, texts[1] the price.
    bs->texts.insert(bs->texts.begin(), CashCorner(*canvas, "Cash", kPanel));
    BuildBikeButtons(*canvas, bs);
    MakeButton(*canvas, "BackButton", "Back", {110, 650}, {160, 64}, kGrey,
               Bind(bs, &BicycleSelection::btnEvent, std::string_view("back")));
    GameObject* notEnough =
        MessageCard(*canvas, "CashNotEnough", "Not enough cash for this bicycle");
    MakeButton(*notEnough, "OkButton", "OK", {640, 390}, {180, 64}, kBlue,
               Bind(bs, &BicycleSelection::btnEvent, std::string_view("ok")));
    notEnough->SetActive(false);
    bs->cash_not_enough = notEnough;
}

// --- 7 ModeSelection ----------------------------------------------------------------------------

// Reached with RIDE on the bicycle screen. Bicycle rides have no levels of their own, so the
// screen says which bicycle is kept and offers the two ways on: the trains, or another bicycle.
void BuildModeSelection(Scene& scene, const Content& content) {
    MenuBackdrop(scene, {0.5f, 0.7f, 0.9f, 1}, {0.45f, 0.6f, 0.4f, 1});
    GameObject* canvas = MakeCanvas(scene, "Canvas");
    GameObject* controllerGo = scene.CreateRoot("ModeScreen");
    auto* mode = controllerGo->AddComponent<ModeScreen>();
    for (const BikeDef& bike : content.catalogue.bikes) {
        mode->bicycleNames.push_back(bike.name);
    }
    MakePanel(*canvas, "Card", {640, 305}, {760, 400}, kPanel);
    MakeLabel(*canvas, "Title", "Choose a mode", {640, 160}, {700, 60}, 44);
    mode->bicycleText = MakeLabel(*canvas, "Bicycle", "", {640, 225}, {700, 40}, 26, kAccent);
    MakeLabel(*canvas, "Note", "Bicycle rides have no levels yet; your choice is kept for them.",
              {640, 265}, {700, 34}, 20);
    MakeButton(*canvas, "TrainMode", "Drive a train", {640, 350}, {420, 80}, kGo,
               Bind(mode, &ModeScreen::Go, std::string("VehicleSelection")), 32);
    MakeButton(*canvas, "BikeMode", "Change bicycle", {640, 450}, {420, 70}, kBlue,
               Bind(mode, &ModeScreen::Go, std::string("BicycleSelection")), 28);
    MakeButton(*canvas, "BackButton", "Main menu", {110, 650}, {180, 64}, kGrey,
               Bind(mode, &ModeScreen::Go, std::string("MainMenu")), 24);
}

// --- Build list ---------------------------------------------------------------------------------

void RegisterScenes(Engine& engine, const Content& content) {
    // The builders keep a pointer to content; the session owns it for the engine's life.
    const Content* c = &content;
    // Each lambda captures the pointer c by value, so nothing refers to this function's locals
    // after it returns. The calls follow the numbers in the section headings, from 0 for StartUp
    // to 7 for ModeSelection.
    engine.AddScene("StartUp", [c](Scene& s) { BuildStartUp(s, *c); });
    engine.AddScene("MainMenu", [c](Scene& s) { BuildMainMenu(s, *c); });
    engine.AddScene("VehicleSelection", [c](Scene& s) { BuildVehicleSelection(s, *c); });
    engine.AddScene("LevelSelection", [c](Scene& s) { BuildLevelSelection(s, *c); });
    engine.AddScene("Loading", [c](Scene& s) { BuildLoading(s, *c); });
    // Takes number 5, between Loading at 4 and BicycleSelection at 6, so moving it would shift the
    // numbers of the scenes around it.
    engine.AddScene("Level", [c](Scene& s) { BuildLevel(s, *c); });
    engine.AddScene("BicycleSelection", [c](Scene& s) { BuildBicycleSelection(s, *c); });
    engine.AddScene("ModeSelection", [c](Scene& s) { BuildModeSelection(s, *c); });
}

}  // namespace cl::content
