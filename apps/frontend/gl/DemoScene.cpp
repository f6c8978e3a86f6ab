#include "gl/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/SceneBuilders.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"
#include "platform/ui/Ui.h"

namespace cl::frontend {

namespace {

// Drives the demo train along its loop by the speed slider, with the brake and the read-outs.
class DemoDriver : public Component {
public:
    std::string_view TypeName() const override { return "DemoDriver"; }

    void Start() override {
        Ads(engine()).Initialize(true);
        rewardSubscription_ = Ads(engine()).onRewardedVideoCompleted.Subscribe([this] {
            ++rewards;
            if (Text* t = rewardText.Get()) {
                t->text = "Rewards: " + std::to_string(rewards);
            }
        });
        Place();
    }

    void OnDestroy() override {
        if (rewardSubscription_ != 0) {
            Ads(engine()).onRewardedVideoCompleted.Unsubscribe(rewardSubscription_);
        }
    }

    void Update() override {
        const float dt = engine().time().deltaTime;
        Slider* s = speed.Get();
        float v = s ? s->value() : 0.0f;
        if (braking && s != nullptr) {
            s->SetValue(std::max(0.0f, v - 6.0f * dt));
            v = s->value();
        }
        distance += v * dt;
        Place();
        if (Text* t = speedText.Get()) {
            t->text = std::to_string(int(std::lround(v * 10.0f))) + " km/h";
        }
        if (AudioSource* a = engineSound.Get()) {
            a->pitch = 0.6f + v / 15.0f * 0.9f;
        }
        if (Image* fill = timer.Get()) {
            fill->fillAmount = 1.0f - std::fmod(engine().time().timeSinceLevelLoad, 90.0f) / 90.0f;
        }
        const float turnValue = turn ? turn->value() : 0.0f;
        if (Image* l = leftArrow.Get()) {
            l->color = turnValue < 0.0f ? glm::vec4(1, 0.75f, 0.2f, 1) : glm::vec4(1, 1, 1, 0.55f);
        }
        if (Image* r = rightArrow.Get()) {
            r->color = turnValue > 0.0f ? glm::vec4(1, 0.75f, 0.2f, 1) : glm::vec4(1, 1, 1, 0.55f);
        }
    }

    void Place() {
        Spline* t = track.Get();
        if (t == nullptr) {
            return;
        }
        const glm::vec3 p = t->EvaluatePosition(distance);
        const glm::vec3 dir = t->EvaluateTangent(distance);
        transform().SetPosition(p);
        transform().SetLocalEulerAngles({0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f});
    }

    void PlayEffect(const AudioClipPtr& clip) {
        if (AudioSource* a = effects.Get()) {
            a->PlayOneShot(clip);
        }
    }

    Ref<Spline> track;
    Ref<Slider> speed;
    Ref<Slider> turn;
    Ref<Text> speedText;
    Ref<Text> rewardText;
    Ref<Image> timer;
    Ref<Image> leftArrow;
    Ref<Image> rightArrow;
    Ref<AudioSource> engineSound;
    Ref<AudioSource> effects;
    float distance = 20.0f;
    bool braking = false;
    int rewards = 0;

private:
    SubscriptionId rewardSubscription_ = 0;
};

// Lets the demo's water flow.
class WaterScroll : public Component {
public:
    void Update() override {
        if (auto* r = GetComponent<Renderer>()) {
            const float t = engine().time().timeSinceLevelLoad;
            r->material().SetTextureOffset("_MainTex", {0.02f * t, 0.06f * t});
        }
    }
};

GameObject* Solid(GameObject* parent, Scene& scene, std::string name, Shape shape, glm::vec3 at,
                  glm::vec3 size, MaterialPtr material) {
    GameObject* go = parent ? parent->AddChild(std::move(name)) : scene.CreateRoot(std::move(name));
    go->transform().SetLocalPosition(at);
    auto* r = go->AddComponent<Renderer>();
    r->shape = shape;
    r->size = size;
    r->SetSharedMaterial(std::move(material));
    return go;
}

GameObject* Widget(GameObject* parent, std::string name, glm::vec2 centre, glm::vec2 size) {
    GameObject* go = parent->AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    return go;
}

Text* Label(GameObject* parent, std::string name, glm::vec2 centre, glm::vec2 size,
            std::string text, float fontSize, TextAlign align = TextAlign::Center) {
    GameObject* go = Widget(parent, std::move(name), centre, size);
    auto* t = go->AddComponent<Text>(std::move(text));
    t->fontSize = fontSize;
    t->align = align;
    return t;
}

Button* MakeButton(GameObject* parent, std::string name, glm::vec2 centre, glm::vec2 size,
                   std::string sprite, glm::vec4 color, std::string text) {
    GameObject* go = Widget(parent, std::move(name), centre, size);
    go->AddComponent<Image>(std::move(sprite), color);
    auto* b = go->AddComponent<Button>();
    if (!text.empty()) {
        Label(go, "Text", centre, size, std::move(text), 30.0f);
    }
    return b;
}

}  // namespace

void BuildDemoScene(Scene& scene) {
    scene.skybox = MakeMaterial("DemoSky", "", {0.27f, 0.48f, 0.78f, 1.0f});
    scene.fogColor = {0.78f, 0.85f, 0.92f, 1.0f};

    Solid(nullptr, scene, "Ground", Shape::Plane, {0, -0.02f, 0}, {2400, 1, 2400},
          MakeMaterial("Grass", "grass", {0.34f, 0.52f, 0.28f, 1}));

    // A closed loop, so the train can run for ever.
    GameObject* trackObject = scene.CreateRoot("Track");
    auto* track = trackObject->AddComponent<Spline>();
    track->closed = true;
    track->SetControlPoints({{0, 0, -40},
                             {0, 0, 200},
                             {60, 0, 300},
                             {170, 0, 300},
                             {230, 0, 200},
                             {230, 0, -40},
                             {170, 0, -140},
                             {60, 0, -140}});

    // The train: the lead carriage at the origin of "Train", a second one behind.
    GameObject* train = scene.CreateRoot("Train");
    const auto livery = MakeMaterial("Livery", "livery_classic", {0.80f, 0.10f, 0.10f, 1});
    const auto dark = MakeMaterial("Undercarriage", "", {0.16f, 0.16f, 0.18f, 1});
    for (int i = 0; i < 2; ++i) {
        const float z = -23.0f * float(i);
        GameObject* car = Solid(train, scene, "Carriage" + std::to_string(i), Shape::Box,
                                {0, 2.1f, z}, {3.0f, 3.4f, 22.0f}, livery);
        Solid(car, scene, "Bogies", Shape::Box, {0, -1.6f, 0}, {2.4f, 0.5f, 18.0f}, dark);
    }

    const auto concrete = MakeMaterial("Concrete", "concrete", {0.72f, 0.72f, 0.70f, 1});
    Solid(nullptr, scene, "Platform", Shape::Box, {4.6f, 0.5f, 40}, {4.0f, 1.0f, 60}, concrete);
    const glm::vec4 coats[] = {
        {0.2f, 0.35f, 0.8f, 1}, {0.9f, 0.6f, 0.1f, 1}, {0.3f, 0.6f, 0.3f, 1}};
    for (int i = 0; i < 3; ++i) {
        Solid(nullptr, scene, "Passenger" + std::to_string(i), Shape::Capsule,
              {5.2f, 1.9f, 26.0f + 9.0f * float(i)}, {0.6f, 1.8f, 0.6f},
              MakeMaterial("Coat", "", coats[i]));
    }

    GameObject* water = Solid(nullptr, scene, "Water", Shape::Plane, {-60, 0.03f, 80}, {60, 1, 260},
                              MakeMaterial("Water", "water", {0.25f, 0.5f, 0.75f, 1}));
    water->AddComponent<WaterScroll>();

    const glm::vec4 walls[] = {
        {0.75f, 0.45f, 0.35f, 1}, {0.85f, 0.8f, 0.7f, 1}, {0.6f, 0.62f, 0.7f, 1}};
    for (int i = 0; i < 8; ++i) {
        const float h = 10.0f + float((i * 7) % 5) * 6.0f;
        Solid(nullptr, scene, "Building" + std::to_string(i), Shape::Box,
              {22.0f + float(i % 2) * 16.0f, h * 0.5f, -20.0f + 30.0f * float(i)},
              {12.0f, h, 16.0f}, MakeMaterial("Wall", "brick", walls[i % 3]));
    }
    const auto bark = MakeMaterial("Bark", "", {0.4f, 0.28f, 0.18f, 1});
    const auto leaves = MakeMaterial("Leaves", "leaves", {0.2f, 0.45f, 0.2f, 1});
    for (int i = 0; i < 10; ++i) {
        const glm::vec3 at{-14.0f - float(i % 3) * 5.0f, 0, -30.0f + 24.0f * float(i)};
        Solid(nullptr, scene, "Trunk" + std::to_string(i), Shape::Cylinder,
              at + glm::vec3(0, 1.5f, 0), {0.6f, 3.0f, 0.6f}, bark);
        if (i % 2 == 0) {
            Solid(nullptr, scene, "Crown" + std::to_string(i), Shape::Sphere,
                  at + glm::vec3(0, 4.5f, 0), {4.0f, 4.0f, 4.0f}, leaves);
        } else {
            Solid(nullptr, scene, "Crown" + std::to_string(i), Shape::Cone,
                  at + glm::vec3(0, 5.0f, 0), {4.0f, 6.0f, 4.0f}, leaves);
        }
    }

    GameObject* cameraObject = scene.CreateRoot("Camera");
    cameraObject->AddComponent<Camera>();
    auto* rig = cameraObject->AddComponent<VehicleCamera>();
    rig->target = train;
    rig->distance = 46.0f;
    rig->height = 13.0f;

    // Sound: the engine hum, effects, and quiet music.
    GameObject* sound = scene.CreateRoot("Sound");
    auto* engineSound = sound->AddComponent<AudioSource>();
    engineSound->clip = MakeClip("engine", 1.0f);
    engineSound->loop = true;
    engineSound->volume = 0.5f;
    engineSound->playOnAwake = true;
    auto* effects = sound->AddComponent<AudioSource>();
    auto* music = sound->AddComponent<AudioSource>();
    music->clip = MakeClip("music", 8.0f);
    music->loop = true;
    music->volume = 0.35f;
    music->playOnAwake = true;

    // The driving HUD.
    GameObject* hud = scene.CreateRoot("HUD");
    hud->AddComponent<Canvas>();
    Label(hud, "Title", {330, 34}, {620, 40}, "Commuter Line - renderer test", 24, TextAlign::Left);

    GameObject* speedObject = Widget(hud, content::names::kSpeedSlider,
                                     {DemoLayout::kSpeedSliderX, DemoLayout::kSpeedSliderY},
                                     {DemoLayout::kSpeedSliderW, DemoLayout::kSpeedSliderH});
    speedObject->AddComponent<Image>("", glm::vec4(0.2f, 0.85f, 0.35f, 1));
    auto* speed = speedObject->AddComponent<Slider>();
    speed->direction = SliderDirection::BottomToTop;
    speed->maxValue = 15.0f;
    speed->SetValueWithoutNotify(6.0f);
    Text* speedText = Label(hud, "SpeedText", {1190, 195}, {200, 50}, "60 km/h", 30);

    GameObject* turnObject = Widget(hud, content::names::kTurnSlider, {200, 620}, {300, 70});
    turnObject->AddComponent<Image>("", glm::vec4(1.0f, 0.7f, 0.2f, 1));
    auto* turn = turnObject->AddComponent<Slider>();
    turn->minValue = -1.0f;
    turn->maxValue = 1.0f;
    turn->wholeNumbers = true;
    auto* left = Widget(hud, "ArrowLeft", {70, 540}, {70, 56})->AddComponent<Image>("arrow_left");
    auto* right =
        Widget(hud, "ArrowRight", {330, 540}, {70, 56})->AddComponent<Image>("arrow_right");

    Button* brake =
        MakeButton(hud, content::names::kBrakeButton, {DemoLayout::kBrakeX, DemoLayout::kBrakeY},
                   {DemoLayout::kBrakeSize, DemoLayout::kBrakeSize}, "circle",
                   {0.85f, 0.15f, 0.15f, 1}, "BRAKE");
    Button* open = MakeButton(hud, content::names::kOpenDoorButton, {640, 640}, {260, 90},
                              "rounded", {0.15f, 0.45f, 0.85f, 1}, "OPEN DOORS");
    Button* close = MakeButton(hud, content::names::kCloseDoorButton, {640, 640}, {260, 90},
                               "rounded", {0.15f, 0.6f, 0.35f, 1}, "CLOSE DOORS");
    close->gameObject().SetActive(false);
    Button* camera = MakeButton(hud, content::names::kCameraButton, {1200, 60}, {110, 70},
                                "rounded", {0.2f, 0.2f, 0.25f, 0.8f}, "VIEW");
    Button* pause = MakeButton(hud, content::names::kPauseButton, {1070, 60}, {110, 70}, "rounded",
                               {0.2f, 0.2f, 0.25f, 0.8f}, "II");

    for (int i = 0; i < 3; ++i) {
        Widget(hud, "Star" + std::to_string(i), {580.0f + 60.0f * float(i), 60}, {56, 56})
            ->AddComponent<Image>("star",
                                  i < 2 ? glm::vec4(1, 0.8f, 0.15f, 1) : glm::vec4(1, 1, 1, 0.35f));
    }
    GameObject* timerObject = Widget(hud, "Timer", {80, 90}, {100, 100});
    timerObject->AddComponent<Image>("circle", glm::vec4(0, 0, 0, 0.35f));
    GameObject* timerFill = Widget(timerObject, "Fill", {80, 90}, {90, 90});
    auto* fill = timerFill->AddComponent<Image>("circle", glm::vec4(0.35f, 0.75f, 1, 1));
    fill->filled = true;
    fill->fillMethod = FillMethod::Radial;
    Button* video =
        MakeButton(hud, "WatchVideo", {80, 220}, {100, 76}, "video", {0.95f, 0.75f, 0.15f, 1}, "");
    Widget(hud, "Lock", {80, 320}, {64, 64})
        ->AddComponent<Image>("lock", glm::vec4(0.9f, 0.9f, 0.95f, 1));
    Text* rewardText =
        Label(hud, "Rewards", {220, 220}, {160, 40}, "Rewards: 0", 22, TextAlign::Left);

    // Pause, on a canvas above the HUD.
    GameObject* overlay = scene.CreateRoot("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 10;
    GameObject* panel = Widget(overlay, "PausePanel", {640, 360}, {1280, 720});
    panel->AddComponent<Image>("panel", glm::vec4(0, 0, 0, 0.55f));
    Label(panel, "Paused", {640, 280}, {600, 90}, "PAUSED", 64);
    Button* resume = MakeButton(panel, content::names::kResumeButton, {640, 420}, {300, 96},
                                "rounded", {0.15f, 0.6f, 0.35f, 1}, "RESUME");
    panel->SetActive(false);

    auto* driver = train->AddComponent<DemoDriver>();
    driver->track = track;
    driver->speed = speed;
    driver->turn = turn;
    driver->speedText = speedText;
    driver->rewardText = rewardText;
    driver->timer = fill;
    driver->leftArrow = left;
    driver->rightArrow = right;
    driver->engineSound = engineSound;
    driver->effects = effects;

    const auto brakeClip = MakeClip("brake", 1.4f);
    const auto clickClip = MakeClip("click", 0.05f);
    const auto chimeClip = MakeClip("achievement", 1.2f);
    Ref<DemoDriver> d = driver;
    Ref<GameObject> openRef = &open->gameObject(), closeRef = &close->gameObject();
    Ref<GameObject> panelRef = panel;
    Ref<VehicleCamera> rigRef = rig;
    brake->onPointerDown.Subscribe([d, brakeClip] {
        if (DemoDriver* x = d.Get()) {
            x->braking = true;
            x->PlayEffect(brakeClip);
        }
    });
    brake->onPointerUp.Subscribe([d] {
        if (DemoDriver* x = d.Get()) {
            x->braking = false;
        }
    });
    open->onClick.Subscribe([d, openRef, closeRef, chimeClip] {
        openRef->SetActive(false);
        closeRef->SetActive(true);
        if (DemoDriver* x = d.Get()) {
            x->PlayEffect(chimeClip);
        }
    });
    close->onClick.Subscribe([d, openRef, closeRef, clickClip] {
        closeRef->SetActive(false);
        openRef->SetActive(true);
        if (DemoDriver* x = d.Get()) {
            x->PlayEffect(clickClip);
        }
    });
    camera->onClick.Subscribe([rigRef] {
        if (VehicleCamera* v = rigRef.Get()) {
            const bool far = v->distance > 30.0f;
            v->distance = far ? 20.0f : 46.0f;
            v->height = far ? 6.0f : 13.0f;
        }
    });
    Engine* engine = &scene.engine();
    pause->onClick.Subscribe([engine, panelRef] {
        engine->SetTimeScale(0.0f);
        panelRef->SetActive(true);
    });
    resume->onClick.Subscribe([engine, panelRef] {
        engine->SetTimeScale(1.0f);
        panelRef->SetActive(false);
    });
    video->onClick.Subscribe([engine] { Ads(*engine).ShowRewardedVideo(5); });
}

}  // namespace cl::frontend
