#include "content/SceneParts.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    for (float side : {-0.75f, 0.75f}) {
        const glm::vec3 off =
            glm::vec3(std::cos(glm::radians(yaw)), 0, -std::sin(glm::radians(yaw))) * side;
        AddShape(parent, "Rail", Shape::Box, mid + off + glm::vec3(0, 0.25f, 0),
                 {0.12f, 0.15f, len}, {0.6f, 0.6f, 0.62f, 1}, yaw);
    }
}

void AddCarriage(GameObject& parent, const MaterialPtr& livery, float length) {
    auto* body =
        AddShape(parent, "Body", Shape::Box, {0, 2.1f, 0}, {3.2f, 3.2f, length}, livery->color);
    body->SetSharedMaterial(livery);  // the livery is shared by every carriage
    AddShape(parent, "Roof", Shape::Box, {0, 3.85f, 0}, {3.0f, 0.3f, length - 0.4f},
             {0.85f, 0.86f, 0.88f, 1});
    AddShape(parent, "Skirt", Shape::Box, {0, 0.45f, 0}, {2.8f, 0.5f, length - 1.0f},
             {0.15f, 0.15f, 0.17f, 1});
    for (float side : {-1.62f, 1.62f}) {
        AddShape(parent, "Windows", Shape::Box, {side, 2.6f, 0}, {0.05f, 0.9f, length - 4.0f},
                 {0.18f, 0.25f, 0.32f, 1});
        // Each pair of leaves slides apart, towards the carriage's ends.
        for (const float end : {1.0f, -1.0f}) {
            Renderer* leaf = AddShape(parent, end > 0 ? "DoorFront" : "DoorRear", Shape::Box,
                                      {side, 1.8f, end * length * 0.25f}, {0.06f, 2.4f, 1.4f},
                                      {0.9f, 0.75f, 0.2f, 1});
            leaf->gameObject().AddComponent<DoorLeaf>()->travel = end * 1.3f;
        }
    }
}

void AddTrainModel(GameObject& parent, const MaterialPtr& livery, int carriages) {
    for (int i = 0; i < carriages; ++i) {
        GameObject* car = parent.AddChild("Carriage" + std::to_string(i));
        car->transform().SetLocalPosition({0, 0, -25.0f * float(i)});
        AddCarriage(*car, livery, 24.4f);
        if (i + 1 < carriages) {  // the gangway over the couplers, as on the level's train
            AddShape(*car, "Gangway", Shape::Box, {0, 2.0f, -12.5f}, {2.6f, 3.0f, 1.2f},
                     {0.12f, 0.12f, 0.13f, 1});
        }
    }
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

void AddFigureModel(GameObject& figure, const std::string& kind) {
    glm::vec4 coat{0.25f, 0.35f, 0.6f, 1};
    float height = 1.0f;
    if (kind.find("Granny") != std::string::npos) {
        coat = {0.55f, 0.35f, 0.55f, 1};
        height = 0.92f;
    } else if (kind.find("Child") != std::string::npos) {
        coat = {0.95f, 0.55f, 0.2f, 1};
        height = 0.65f;
    } else if (kind.find("Woman") != std::string::npos) {
        coat = {0.75f, 0.2f, 0.3f, 1};
        height = 0.97f;
    }
    AddShape(figure, "Body", Shape::Capsule, {0, 0.9f * height, 0}, {0.6f, 1.5f * height, 0.45f},
             coat);
    AddShape(figure, "Head", Shape::Sphere, {0, 1.85f * height, 0}, glm::vec3(0.42f * height),
             {0.93f, 0.78f, 0.65f, 1});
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
