#pragma once
// Building blocks the scene builders share: primitive shapes, track pieces, train and bicycle
// models, audio sources with the game's clips, and the level strip's scroller.

#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace cl {
class Spline;
class SplineFollower;
class VehicleCamera;
}  // namespace cl

namespace cl::content {

// A primitive on its own child object.
Renderer* AddShape(GameObject& parent, std::string name, Shape shape, glm::vec3 localPosition,
                   glm::vec3 size, glm::vec4 color, float yaw = 0.0f);
// A shape on the object itself, at a world position.
Renderer* AddBox(GameObject& go, glm::vec3 position, glm::vec3 size, glm::vec4 color,
                 Shape shape = Shape::Box);
// A straight piece of track between two points (the window draws rails along splines; this is
// for menu backdrops), with a strip of verge either side.
void AddStraightTrack(GameObject& parent, glm::vec3 from, glm::vec3 to);
// The soft shadow an object casts where it stands: `footprint` across and along, on the surface
// `surface` above the object's origin (see ContactShadow).
ContactShadow* AddContactShadow(GameObject& go, glm::vec2 footprint, float surface,
                                bool round = false);
// The shadow of every carriage AddTrainModel placed under `train`, on the ballast.
void AddTrainShadows(GameObject& train);
// A standing figure's shadow, on what its feet stand on.
void AddFigureShadow(GameObject& figure);
// A train of `carriages` carriages along +z, in the material's livery.
void AddTrainModel(GameObject& parent, const MaterialPtr& livery, int carriages);
// One carriage body with windows, doors and roof, facing +z, centred on the parent.
void AddCarriage(GameObject& parent, const MaterialPtr& livery, float length);
void AddBicycleModel(GameObject& parent, glm::vec4 color);
// A walking figure (body, head) whose look depends on its name ("Granny", "Child", ...).
void AddFigureModel(GameObject& figure, const std::string& kind);

// The game's clips; the window synthesises their sound from the name.
AudioClipPtr Clip(const std::string& name);
AudioSource* AddSource(GameObject& parent, std::string name, const std::string& clip, float length,
                       bool loop);

// Moves the level strip by whole items (the strip's own selection scrolls only at start and on a
// reward; the arrows let the player look along it).
class StripScroller : public Component {
public:
    std::string_view TypeName() const override { return "StripScroller"; }
    void Scroll(int items);
    float step = -450.0f;
    int items = 12;
};

// Hides its object a while after it is shown (tips that should not stay in the way).
class AutoHide : public Component {
public:
    std::string_view TypeName() const override { return "AutoHide"; }
    void OnEnable() override;
    float seconds = 8.0f;
};

// On an environment without traffic: mutes the traffic ambience when the environment is shown.
// Nothing unmutes it again within the scene, as for the game's own quiet environment.
class QuietAmbience : public Component {
public:
    std::string_view TypeName() const override { return "QuietAmbience"; }
    void OnEnable() override;
    Ref<AudioSource> ambience;
};

// Lays a carriage body along the chord between the follower it hangs from and the point `chord`
// behind it on the track (the trailing follower when there is one), so that on a curve both ends
// sit on the rails and neighbouring carriages meet end to end instead of sticking out along the
// front's tangent. Visual only: the body carries no colliders and nothing reads its place.
class CarriageAlignment : public Component {
public:
    std::string_view TypeName() const override { return "CarriageAlignment"; }
    void LateUpdate() override;
    // Where the body's rear end belongs, in world space.
    [[nodiscard]] glm::vec3 RearPoint() const;

    Ref<SplineFollower> front;  // the follower the carriage hangs from
    Ref<SplineFollower> rear;   // the next follower back; empty: measured along the front's track
    float chord = 25.0f;        // the follower spacing

private:
    // RearPoint of front follower `f`, with `r` the trailing follower when it is on a track.
    [[nodiscard]] glm::vec3 RearPointOf(const SplineFollower* f, const SplineFollower* r) const;
    // The rear point in the space of the followers' parent.
    [[nodiscard]] glm::vec3 RearInTrain(const SplineFollower& f, const Transform* train) const;

    // The last track look-up of the rear point, reused while the follower has not moved along.
    mutable const Spline* lastSpline_ = nullptr;
    mutable float lastAt_ = 0.0f;
    mutable glm::vec3 lastRear_{0.0f};
};

// Turns its object about its own z axis at a steady rate of game time (windmill sails), so it
// stands still while the game is paused.
class Spin : public Component {
public:
    std::string_view TypeName() const override { return "Spin"; }
    void Update() override;
    float degreesPerSecond = 30.0f;
};

// Gives the level camera its environment's framing whenever the environment comes on, so each
// environment has its own shot of the train.
class EnvironmentShot : public Component {
public:
    std::string_view TypeName() const override { return "EnvironmentShot"; }
    void OnEnable() override;
    Ref<VehicleCamera> camera;
    float distance = 52.0f;
    float height = 15.0f;
};

}  // namespace cl::content
