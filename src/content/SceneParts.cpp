#include "content/SceneParts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/camera/VehicleCamera.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineFollower.h"
#include "train/DoorLeaf.h"

namespace cl::content {

Renderer* AddShape(GameObject& parent, std::string name, Shape shape, glm::vec3 localPosition,
                   glm::vec3 size, glm::vec4 color, float yaw) {
    GameObject* go = parent.AddChild(std::move(name));
    go->transform().SetLocalPosition(localPosition);
    go->transform().SetLocalEulerAngles({0, yaw, 0});
    auto* r = go->AddComponent<Renderer>();
    r->shape = shape;
    r->size = size;
    r->SetSharedMaterial(MakeMaterial(go->name(), "", color));
    return r;
}

Renderer* AddBox(GameObject& go, glm::vec3 position, glm::vec3 size, glm::vec4 color, Shape shape) {
    go.transform().SetPosition(position);
    auto* r = go.AddComponent<Renderer>();
    r->shape = shape;
    r->size = size;
    r->SetSharedMaterial(MakeMaterial(go.name(), "", color));
    return r;
}

void AddStraightTrack(GameObject& parent, glm::vec3 from, glm::vec3 to) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const glm::vec3 mid = (from + to) * 0.5f;
    AddShape(parent, "Ballast", Shape::Box, mid + glm::vec3(0, 0.05f, 0), {4.2f, 0.1f, len},
             {0.45f, 0.42f, 0.4f, 1}, yaw);
    const glm::vec3 across(std::cos(glm::radians(yaw)), 0, -std::sin(glm::radians(yaw)));
    // Rails where the window draws a spline's, so the carriages' wheels stand on them.
    for (float side : {-kRailGauge * 0.5f, kRailGauge * 0.5f}) {
        AddShape(parent, "Rail", Shape::Box,
                 mid + across * side + glm::vec3(0, kRailTop - 0.075f, 0), {0.12f, 0.15f, len},
                 {0.6f, 0.6f, 0.62f, 1}, yaw);
    }
    // The verge as the window lays it along a spline, flat just over the ground.
    const TrackVerge verge;
    for (float side : {-1.0f, 1.0f}) {
        AddShape(parent, "Verge", Shape::Plane,
                 mid + across * side * (2.1f + verge.width * 0.5f) + glm::vec3(0, 0.01f, 0),
                 {verge.width, 0.1f, len}, verge.color, yaw);
    }
}

ContactShadow* AddContactShadow(GameObject& go, glm::vec2 footprint, float surface, bool round) {
    auto* shadow = go.AddComponent<ContactShadow>();
    shadow->footprint = footprint;
    shadow->surface = surface;
    shadow->round = round;
    return shadow;
}

void AddTrainShadows(GameObject& train) {
    for (int i = 0; i < train.childCount(); ++i) {
        GameObject& car = *train.GetChild(i);
        if (car.name().rfind("Carriage", 0) == 0) {
            // The carriage's origin is on the rails' line; its shadow lies on the ballast.
            AddContactShadow(car, {3.8f, 25.0f}, kTrackBallastTop)->strength = 0.6f;
        }
    }
}

void AddFigureShadow(GameObject& figure) {
    // A figure's origin is at its feet.
    AddContactShadow(figure, {0.9f, 0.7f}, 0.0f, true)->strength = 0.55f;
}

void AddCarriage(GameObject& parent, const MaterialPtr& livery, float length, int cabs) {
    const float half = length * 0.5f;
    // The body's floor is level with the platforms' top, so the bogies show beneath it.
    auto* body = AddShape(parent, "Body", Shape::Box, {0, kBodyBottom + kBodyHeight * 0.5f, 0},
                          {kBodyWidth, kBodyHeight, length}, livery->color);
    body->SetSharedMaterial(livery);  // the livery is shared by every carriage
    const float top = kBodyBottom + kBodyHeight;
    const glm::vec4 roofGrey{0.52f, 0.53f, 0.55f, 1};
    const glm::vec4 roofDark{0.34f, 0.35f, 0.37f, 1};
    AddShape(parent, "Roof", Shape::Box, {0, top + 0.15f, 0}, {3.0f, 0.3f, length - 0.4f},
             roofGrey);
    // Roof detail: a raised walkway of ventilators and a gutter strip along each eave.
    for (const float z : {-0.3f, 0.0f, 0.3f}) {
        AddShape(parent, "RoofVent", Shape::Box, {0, top + 0.4f, z * length}, {1.2f, 0.2f, 2.2f},
                 roofDark);
    }
    for (const float side : {-1.0f, 1.0f}) {
        AddShape(parent, "Gutter", Shape::Box, {side * 1.55f, top + 0.02f, 0},
                 {0.08f, 0.08f, length - 0.2f}, roofDark);
    }
    // Equipment boxes hang between the bogies.
    AddShape(parent, "Underframe", Shape::Box, {0, kBodyBottom - 0.25f, 0},
             {2.4f, 0.5f, length - 2.0f * kBogieFromEnd - 3.6f}, {0.15f, 0.15f, 0.17f, 1});
    for (const float end : {1.0f, -1.0f}) {
        AddBogie(parent, end * (half - kBogieFromEnd));
    }
    for (float side : {-kBodyWidth * 0.5f - 0.02f, kBodyWidth * 0.5f + 0.02f}) {
        // The window band runs between the doorways, so their frames show in full.
        const float band = half - 2.0f;
        const float gap = DoorCentre(length, side, 1.0f).z - kDoorSize.z * 0.5f - kDoorFrame;
        const float gapEnd = gap + kDoorSize.z + 2 * kDoorFrame;
        const glm::vec4 glass{0.18f, 0.25f, 0.32f, 1};
        AddShape(parent, "Windows", Shape::Box, {side, 2.6f, 0}, {0.05f, 0.9f, 2 * gap}, glass);
        for (const float end : {1.0f, -1.0f}) {
            AddShape(parent, "Windows", Shape::Box, {side, 2.6f, end * (gapEnd + band) * 0.5f},
                     {0.05f, 0.9f, band - gapEnd}, glass);
        }
        // Each pair of leaves slides apart, towards the carriage's ends.
        for (const float end : {1.0f, -1.0f}) {
            const glm::vec3 door = DoorCentre(length, side, end);
            Renderer* leaf = AddShape(parent, end > 0 ? "DoorFront" : "DoorRear", Shape::Box, door,
                                      kDoorSize, {0.9f, 0.75f, 0.2f, 1});
            leaf->gameObject().AddComponent<DoorLeaf>()->travel = end * 1.3f;
            AddDoorOutline(parent, door, side);
        }
    }
    if ((cabs & kCabFront) != 0) {
        AddCab(parent, half, 1.0f);
    }
    if ((cabs & kCabRear) != 0) {
        AddCab(parent, -half, -1.0f);
    }
}

glm::vec3 DoorCentre(float length, float side, float end) {
    return {side, kBodyBottom + 0.1f + kDoorSize.y * 0.5f, end * length * 0.25f};
}

void AddDoorOutline(GameObject& parent, glm::vec3 door, float side) {
    // A dark frame just inside the leaf's outer face: the leaf slides over it when it opens.
    const glm::vec4 frame{0.1f, 0.1f, 0.11f, 1};
    const float x = side - std::copysign(0.02f, side);
    const float w = kDoorFrame;
    for (const float edge : {-1.0f, 1.0f}) {
        AddShape(parent, "DoorFrame", Shape::Box,
                 {x, door.y, door.z + edge * (kDoorSize.z + w) * 0.5f},
                 {0.04f, kDoorSize.y + 2 * w, w}, frame);
    }
    AddShape(parent, "DoorFrame", Shape::Box, {x, door.y + (kDoorSize.y + w) * 0.5f, door.z},
             {0.04f, w, kDoorSize.z}, frame);
}

void AddBogie(GameObject& parent, float z) {
    const glm::vec4 steel{0.2f, 0.2f, 0.22f, 1};
    const glm::vec4 wheelSteel{0.3f, 0.3f, 0.32f, 1};
    const float axleY = kRailTop + kWheelRadius;
    for (const float side : {-1.0f, 1.0f}) {
        // The side frame sits outside the wheels, at axle height.
        AddShape(parent, "BogieFrame", Shape::Box, {side * (kRailGauge * 0.5f + 0.2f), axleY, z},
                 {0.16f, 0.34f, kAxleSpacing + 1.0f}, steel);
        for (const float axle : {-0.5f, 0.5f}) {
            Renderer* wheel =
                AddShape(parent, "Wheel", Shape::Cylinder,
                         {side * kRailGauge * 0.5f, axleY, z + axle * kAxleSpacing},
                         {2 * kWheelRadius, kWheelWidth, 2 * kWheelRadius}, wheelSteel);
            wheel->transform().SetLocalEulerAngles({0, 0, 90});  // the axle runs across the track
        }
    }
    AddShape(parent, "Bolster", Shape::Box, {0, axleY + 0.05f, z}, {kRailGauge + 0.2f, 0.2f, 0.5f},
             steel);
}

void AddCab(GameObject& parent, float face, float facing) {
    const glm::vec4 glass{0.12f, 0.17f, 0.22f, 1};
    const glm::vec4 lamp{1.0f, 0.96f, 0.78f, 1};
    const float out = face + facing * 0.03f;
    AddShape(parent, "Windscreen", Shape::Box, {0, 2.85f, out}, {2.7f, 1.05f, 0.06f}, glass);
    AddShape(parent, "CabBand", Shape::Box, {0, 2.22f, out}, {kBodyWidth - 0.1f, 0.08f, 0.06f},
             {0.1f, 0.1f, 0.11f, 1});
    for (const float x : {-1.05f, 1.05f}) {
        AddShape(parent, "Headlamp", Shape::Box, {x, kBodyBottom + 0.45f, out},
                 {0.45f, 0.24f, 0.08f}, lamp);
    }
    AddShape(parent, "Coupler", Shape::Box, {0, kBodyBottom - 0.2f, face + facing * 0.3f},
             {0.3f, 0.25f, 0.6f}, {0.12f, 0.12f, 0.13f, 1});
}

void AddTrainModel(GameObject& parent, const MaterialPtr& livery, int carriages) {
    for (int i = 0; i < carriages; ++i) {
        GameObject* car = parent.AddChild("Carriage" + std::to_string(i));
        car->transform().SetLocalPosition({0, 0, -25.0f * float(i)});
        // A cab at each end of the unit.
        const int cabs = (i == 0 ? kCabFront : 0) | (i + 1 == carriages ? kCabRear : 0);
        AddCarriage(*car, livery, 24.4f, cabs);
        if (i + 1 < carriages) {  // the gangway over the couplers, as on the level's train
            AddShape(*car, "Gangway", Shape::Box, {0, 2.0f, -12.5f}, {2.6f, 3.0f, 1.2f},
                     {0.12f, 0.12f, 0.13f, 1});
        }
    }
    AddTrainShadows(parent);
}

void AddBicycleModel(GameObject& parent, glm::vec4 color) {
    AddShape(parent, "FrontWheel", Shape::Cylinder, {0, 0.7f, 1.0f}, {1.4f, 0.1f, 1.4f},
             {0.1f, 0.1f, 0.1f, 1});
    parent.FindChild("FrontWheel")->transform().SetLocalEulerAngles({0, 0, 90});
    AddShape(parent, "RearWheel", Shape::Cylinder, {0, 0.7f, -1.0f}, {1.4f, 0.1f, 1.4f},
             {0.1f, 0.1f, 0.1f, 1});
    parent.FindChild("RearWheel")->transform().SetLocalEulerAngles({0, 0, 90});
    AddShape(parent, "Frame", Shape::Box, {0, 1.1f, 0}, {0.12f, 0.12f, 2.0f}, color);
    AddShape(parent, "Seat", Shape::Box, {0, 1.6f, -0.5f}, {0.3f, 0.1f, 0.5f},
             {0.2f, 0.2f, 0.2f, 1});
    AddShape(parent, "Bars", Shape::Box, {0, 1.7f, 0.8f}, {0.9f, 0.08f, 0.08f},
             {0.3f, 0.3f, 0.3f, 1});
}

namespace {

// FNV-1a: a figure's look must not depend on the game's random numbers (replays and the
// simulator's event files stay exact), only on its name.
uint32_t HashOf(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    // Finished with a mix, so names one letter apart land far apart in every palette.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

template <size_t N>
glm::vec4 Pick(const glm::vec4 (&palette)[N], uint32_t hash, int shift) {
    return palette[(hash >> shift) % N];
}

constexpr glm::vec4 kSkins[] = {{0.96f, 0.82f, 0.69f, 1},
                                {0.89f, 0.72f, 0.57f, 1},
                                {0.76f, 0.57f, 0.42f, 1},
                                {0.55f, 0.38f, 0.26f, 1},
                                {0.40f, 0.27f, 0.19f, 1}};
constexpr glm::vec4 kHair[] = {{0.12f, 0.09f, 0.07f, 1},
                               {0.33f, 0.21f, 0.12f, 1},
                               {0.62f, 0.45f, 0.24f, 1},
                               {0.80f, 0.66f, 0.40f, 1},
                               {0.50f, 0.18f, 0.10f, 1}};
constexpr glm::vec4 kGreyHair[] = {
    {0.82f, 0.82f, 0.84f, 1}, {0.70f, 0.70f, 0.72f, 1}, {0.92f, 0.91f, 0.88f, 1}};
// Coats by kind: the men's dark and plain, the women's brighter, the grannies' muted, the
// children's bright.
constexpr glm::vec4 kManCoats[] = {{0.20f, 0.26f, 0.40f, 1}, {0.28f, 0.30f, 0.32f, 1},
                                   {0.36f, 0.28f, 0.20f, 1}, {0.18f, 0.34f, 0.28f, 1},
                                   {0.45f, 0.46f, 0.50f, 1}, {0.55f, 0.20f, 0.18f, 1}};
constexpr glm::vec4 kWomanCoats[] = {{0.75f, 0.20f, 0.30f, 1}, {0.20f, 0.45f, 0.62f, 1},
                                     {0.85f, 0.62f, 0.20f, 1}, {0.42f, 0.22f, 0.50f, 1},
                                     {0.20f, 0.55f, 0.45f, 1}, {0.90f, 0.90f, 0.86f, 1}};
constexpr glm::vec4 kGrannyCoats[] = {{0.55f, 0.35f, 0.55f, 1},
                                      {0.45f, 0.50f, 0.38f, 1},
                                      {0.62f, 0.45f, 0.40f, 1},
                                      {0.40f, 0.42f, 0.55f, 1},
                                      {0.70f, 0.62f, 0.50f, 1}};
constexpr glm::vec4 kChildTops[] = {{0.95f, 0.55f, 0.20f, 1}, {0.95f, 0.85f, 0.20f, 1},
                                    {0.30f, 0.70f, 0.35f, 1}, {0.25f, 0.55f, 0.90f, 1},
                                    {0.90f, 0.35f, 0.55f, 1}, {0.85f, 0.20f, 0.20f, 1}};
constexpr glm::vec4 kTrousers[] = {{0.15f, 0.16f, 0.20f, 1},
                                   {0.22f, 0.28f, 0.42f, 1},
                                   {0.30f, 0.27f, 0.24f, 1},
                                   {0.40f, 0.38f, 0.34f, 1},
                                   {0.12f, 0.12f, 0.12f, 1}};

}  // namespace

FigureKind KindOf(std::string_view name) {
    if (name.find("Granny") != std::string_view::npos) {
        return FigureKind::Granny;
    }
    if (name.find("Child") != std::string_view::npos) {
        return FigureKind::Child;
    }
    if (name.find("Woman") != std::string_view::npos) {
        return FigureKind::Woman;
    }
    return FigureKind::Man;
}

std::vector<FigurePart> FigureParts(std::string_view kind, std::string_view name) {
    const FigureKind k = KindOf(kind);
    const uint32_t hash = HashOf(name);
    float h = 1.0f;      // the head's top stands about 2.05 x this, as on the capsule figures
    float width = 1.0f;  // across the shoulders and hips
    glm::vec4 coat;
    glm::vec4 hair = Pick(kHair, hash, 4);
    const glm::vec4 legs = Pick(kTrousers, hash, 8);
    bool skirt = false;
    switch (k) {
        case FigureKind::Man:
            coat = Pick(kManCoats, hash, 0);
            width = 1.05f;
            break;
        case FigureKind::Woman:
            h = 0.97f;
            coat = Pick(kWomanCoats, hash, 0);
            skirt = ((hash >> 12) & 1u) != 0;
            width = 0.95f;
            break;
        case FigureKind::Granny:
            h = 0.92f;
            coat = Pick(kGrannyCoats, hash, 0);
            hair = Pick(kGreyHair, hash, 4);
            skirt = true;
            break;
        case FigureKind::Child:
            h = 0.65f;
            coat = Pick(kChildTops, hash, 0);
            width = 1.1f;  // children are stockier for their height
            break;
    }
    const glm::vec4 skin = Pick(kSkins, hash, 16);
    // A little spread of height within a kind, so a crowd is not all of a size.
    h *= 0.95f + 0.1f * float((hash >> 20) & 15u) / 15.0f;
    const glm::vec4 shoes{0.1f, 0.09f, 0.08f, 1};
    const float hip = 0.95f * h;
    const float shoulder = 1.66f * h;
    const float torso = shoulder - hip;
    std::vector<FigurePart> parts;
    for (const float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        parts.push_back({left ? "LegLeft" : "LegRight",
                         Shape::Box,
                         {side * 0.13f * h * width, hip * 0.5f + 0.04f * h, 0},
                         {0.2f * h * width, hip - 0.08f * h, 0.24f * h},
                         legs});
        parts.push_back({left ? "ShoeLeft" : "ShoeRight",
                         Shape::Box,
                         {side * 0.13f * h * width, 0.045f * h, 0.04f * h},
                         {0.22f * h * width, 0.09f * h, 0.34f * h},
                         shoes});
        parts.push_back({left ? "ArmLeft" : "ArmRight",
                         Shape::Box,
                         {side * 0.37f * h * width, shoulder - 0.36f * h, 0},
                         {0.14f * h, 0.66f * h, 0.16f * h},
                         coat});
        parts.push_back({left ? "HandLeft" : "HandRight",
                         Shape::Box,
                         {side * 0.37f * h * width, shoulder - 0.74f * h, 0},
                         {0.12f * h, 0.12f * h, 0.14f * h},
                         skin});
    }
    // The torso keeps the capsule figure's name.
    parts.push_back({"Body",
                     Shape::Box,
                     {0, hip + torso * 0.5f, 0},
                     {0.58f * h * width, torso, 0.34f * h},
                     coat});
    if (skirt) {
        const float length = k == FigureKind::Granny ? 0.55f : 0.4f;
        parts.push_back({"Skirt",
                         Shape::Box,
                         {0, hip - length * h * 0.5f + 0.04f * h, 0},
                         {0.6f * h * width, length * h, 0.38f * h},
                         coat * 0.85f + 0.15f * legs});
    }
    parts.push_back({"Head", Shape::Sphere, {0, 1.87f * h, 0}, glm::vec3(0.38f * h), skin});
    parts.push_back(
        {"Hair", Shape::Sphere, {0, 1.93f * h, -0.03f * h}, {0.4f * h, 0.3f * h, 0.4f * h}, hair});
    // Some men and grannies wear a hat: a crown on a flat brim.
    if ((k == FigureKind::Man || k == FigureKind::Granny) && ((hash >> 24) % 3u) == 0) {
        const glm::vec4 hat = Pick(kTrousers, hash, 28);
        parts.push_back(
            {"Hat", Shape::Box, {0, 2.07f * h, 0}, {0.3f * h, 0.16f * h, 0.3f * h}, hat});
        parts.push_back(
            {"HatBrim", Shape::Box, {0, 1.99f * h, 0}, {0.46f * h, 0.03f * h, 0.46f * h}, hat});
    }
    return parts;
}

void AddFigureModel(GameObject& figure, const std::string& kind) {
    const std::vector<FigurePart> parts = FigureParts(kind, figure.name());
    for (const FigurePart& p : parts) {
        AddShape(figure, p.name, p.shape, p.position, p.size, p.color);
    }
    auto* gait = figure.AddComponent<FigureGait>();
    for (const FigurePart& p : parts) {
        if (p.name == "LegLeft") {
            gait->hip = p.position.y + p.size.y * 0.5f;
        } else if (p.name == "ArmLeft") {
            gait->shoulder = p.position.y + p.size.y * 0.5f;
        }
    }
    gait->stride = 1.4f * gait->hip;
}

void FigureGait::LateUpdate() {
    if (!started_) {
        started_ = true;
        last_ = transform().localPosition();
        struct Swing {
            const char* name;
            bool leg;
            float sign;
        };
        // Legs one way, the arm on the same side the other, and less.
        static constexpr Swing kSwings[] = {{"LegLeft", true, 1.0f},   {"ShoeLeft", true, 1.0f},
                                            {"LegRight", true, -1.0f}, {"ShoeRight", true, -1.0f},
                                            {"ArmLeft", false, -0.7f}, {"HandLeft", false, -0.7f},
                                            {"ArmRight", false, 0.7f}, {"HandRight", false, 0.7f}};
        for (const Swing& w : kSwings) {
            if (GameObject* part = gameObject().FindChild(w.name)) {
                limbs_.push_back(
                    {part, part->transform().localPosition(), w.leg ? hip : shoulder, w.sign});
            }
        }
    }
    const float dt = engine().time().deltaTime;
    const glm::vec3 at = transform().localPosition();
    const float moved = glm::length(at - last_);
    last_ = at;
    // A jump (a rider put at the doors) is no step.
    const bool walking = dt > 0.0f && moved > 1e-4f && moved < 0.5f;
    if (walking) {
        phase_ = std::fmod(phase_ + moved / stride * 6.2831853f, 6.2831853f);
    }
    const float target = walking ? 1.0f : 0.0f;
    const float ease = std::min(1.0f, dt * 6.0f);
    const float before = amount_;
    amount_ += (target - amount_) * ease;
    if (amount_ < 1e-3f && !walking) {
        amount_ = 0.0f;
        if (before == 0.0f) {
            return;  // standing still, at rest already
        }
    }
    const float angle = std::sin(phase_) * swing * amount_;
    for (const Limb& limb : limbs_) {
        GameObject* part = limb.part.Get();
        if (part == nullptr) {
            continue;
        }
        const float a = angle * limb.sign;
        // Turned about the pivot across the figure: down the limb is -y, forward +z.
        const float r = glm::radians(a);
        const glm::vec3 fromPivot = limb.rest - glm::vec3(limb.rest.x, limb.pivot, 0.0f);
        const glm::vec3 turned{fromPivot.x, fromPivot.y * std::cos(r) - fromPivot.z * std::sin(r),
                               fromPivot.y * std::sin(r) + fromPivot.z * std::cos(r)};
        part->transform().SetLocalPosition(glm::vec3(limb.rest.x, limb.pivot, 0.0f) + turned);
        part->transform().SetLocalEulerAngles({a < 0.0f ? a + 360.0f : a, 0.0f, 0.0f});
    }
}

AudioClipPtr Clip(const std::string& name) {
    static const std::map<std::string, float> kLengths{
        {"engine", 2.0f},   {"brake", 0.6f},     {"achievement", 1.2f}, {"complete", 2.5f},
        {"fail", 1.6f},     {"timesup", 1.8f},   {"music", 32.0f},      {"traffic", 8.0f},
        {"click", 0.1f},    {"chime", 1.6f},     {"joint", 0.18f},      {"squeal", 2.0f},
        {"dooropen", 1.5f}, {"doorclose", 1.8f}, {"city", 8.0f},        {"sea", 8.0f},
        {"birds", 8.0f}};
    static std::map<std::string, AudioClipPtr> cache;
    auto& c = cache[name];
    if (!c) {
        auto it = kLengths.find(name);
        c = MakeClip(name, it == kLengths.end() ? 1.0f : it->second);
    }
    return c;
}

AudioSource* AddSource(GameObject& parent, std::string name, const std::string& clip, float,
                       bool loop) {
    GameObject* go = parent.AddChild(std::move(name));
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Clip(clip);
    s->loop = loop;
    return s;
}

void StripScroller::Scroll(int n) {
    glm::vec3 p = transform().localPosition();
    const float minX = step * float(std::max(0, items - 1));
    p.x = std::clamp(p.x + step * float(n), std::min(minX, 0.0f), std::max(minX, 0.0f));
    transform().SetLocalPosition(p);
}

void AutoHide::OnEnable() {
    CancelInvoke("Hide");
    Invoke("Hide", seconds, [this] { gameObject().SetActive(false); });
}

void QuietAmbience::OnEnable() {
    if (AudioSource* source = ambience.Get()) {
        source->mute = true;
    } else {
        Log::Warning("QuietAmbience on '", gameObject().name(),
                     "': no ambience source to mute; set ambience to the traffic source");
    }
}

namespace {

// The follower when it is on a track, else nullptr.
const SplineFollower* OnTrack(const SplineFollower* follower) {
    return follower != nullptr && follower->spline && follower->initialised() ? follower : nullptr;
}

}  // namespace

glm::vec3 CarriageAlignment::RearPoint() const {
    return RearPointOf(front.Get(), OnTrack(rear.Get()));
}

glm::vec3 CarriageAlignment::RearPointOf(const SplineFollower* f, const SplineFollower* r) const {
    if (r != nullptr) {
        return r->transform().position();
    }
    const Spline* s = f->spline.Get();
    const float at = f->GetPosition() - float(f->heading()) * chord;
    if (s == lastSpline_ && at == lastAt_) {
        return lastRear_;
    }
    lastSpline_ = s;
    lastAt_ = at;
    if (s->closed) {
        lastRear_ = s->EvaluatePosition(s->NormalizeDistance(at));
    } else {
        // Past an end of an open track (just after a junction) the track behind is carried on
        // straight from that end.
        const float end = std::clamp(at, 0.0f, s->Length());
        lastRear_ = s->EvaluatePosition(end) + s->EvaluateTangent(end) * (at - end);
    }
    return lastRear_;
}

glm::vec3 CarriageAlignment::RearInTrain(const SplineFollower& f, const Transform* train) const {
    // A trailing follower under the same parent is read in that parent's space directly, without
    // its world matrix (which its move has made stale).
    const SplineFollower* r = OnTrack(rear.Get());
    if (r != nullptr) {
        const Transform& rt = r->transform();
        if (rt.gameObject().parent() == f.transform().gameObject().parent()) {
            return rt.localPosition();
        }
    }
    const glm::vec3 world = RearPointOf(&f, r);
    return train != nullptr ? train->InverseTransformPoint(world) : world;
}

void CarriageAlignment::LateUpdate() {
    const SplineFollower* f = OnTrack(front.Get());
    if (f == nullptr) {
        return;  // not on a track yet: the body keeps its built place
    }
    // Worked in the follower's parent space and then in the follower's own, from the follower's
    // local pose: the body's local pose is set directly, with no world matrix rebuilt or inverted.
    // The parent (the train) does not move, so its matrices stay cached.
    const Transform& ft = f->transform();
    const GameObject* parent = ft.gameObject().parent();
    const Transform* train = parent != nullptr ? &parent->transform() : nullptr;
    const glm::vec3 along = ft.localPosition() - RearInTrain(*f, train);
    if (glm::length(along) < 1e-3f) {
        return;
    }
    // In the follower's frame (unit scale, as built): the chord runs from the follower's origin.
    const glm::vec3 local = glm::conjugate(ft.localRotation()) * along;
    Transform& body = transform();
    body.SetLocalPosition(local * -0.5f);
    // Forward along the chord, no roll: yaw about y, then pitch about x, as the Euler order has it.
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    float yaw = glm::degrees(std::atan2(local.x, local.z));
    // atan2(±0, flat) is ±0 when flat >= 0: level chords (all on flat track) skip the call.
    const float rise = -local.y;
    float pitch = glm::degrees(rise == 0.0f && flat >= 0.0f ? rise : std::atan2(rise, flat));
    yaw = yaw < 0.0f ? yaw + 360.0f : yaw;
    pitch = pitch < 0.0f ? pitch + 360.0f : pitch;
    body.SetLocalEulerAngles({pitch, yaw, 0.0f});
}

void EnvironmentShot::OnEnable() {
    if (VehicleCamera* c = camera.Get()) {
        c->distance = distance;
        c->height = height;
    }
}

void Spin::Update() {
    transform().Rotate({0.0f, 0.0f, degreesPerSecond * engine().time().deltaTime}, Space::Self);
}

}  // namespace cl::content
