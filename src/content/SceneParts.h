#pragma once
// Building blocks the scene builders share: primitive shapes, track pieces, train and bicycle
// models, audio sources with the game's clips, and the level strip's scroller.

#include <string>
#include <string_view>
#include <vector>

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

// The track as the window draws it (see frontend TrackStyle), above the spline's points.
inline constexpr float kRailGauge = 1.5f;  // between rail centres
inline constexpr float kRailTop = 0.30f;
// A carriage's body, above the spline's points: its floor level with the platforms' top.
inline constexpr float kBodyBottom = 0.95f;
inline constexpr float kBodyHeight = 2.75f;
inline constexpr float kBodyWidth = 3.2f;
inline constexpr glm::vec3 kDoorSize{0.06f, 2.3f, 1.4f};  // a closed leaf
inline constexpr float kDoorFrame = 0.08f;                // the doorway's outline, across
inline constexpr float kWheelRadius = 0.42f;
inline constexpr float kWheelWidth = 0.14f;
inline constexpr float kAxleSpacing = 2.2f;   // within a bogie
inline constexpr float kBogieFromEnd = 3.6f;  // a bogie's centre from the body's end

// Which ends of a carriage carry a driving cab (windscreen, headlamps, coupler).
inline constexpr int kCabFront = 1;
inline constexpr int kCabRear = 2;

// A train of `carriages` carriages along +z, in the material's livery, with a cab at both ends.
void AddTrainModel(GameObject& parent, const MaterialPtr& livery, int carriages);
// One carriage facing +z, centred on the parent: body, windows, roof with vents, doors with their
// outlines, two bogies of two axles on the rails, and a cab at the ends `cabs` names.
void AddCarriage(GameObject& parent, const MaterialPtr& livery, float length, int cabs = 0);
// Where a carriage's door leaf stands closed: `side` the leaf's x, `end` +1 for the front pair.
[[nodiscard]] glm::vec3 DoorCentre(float length, float side, float end);
// The dark outline of a doorway around the closed leaf at `door` on the side at x `side`.
void AddDoorOutline(GameObject& parent, glm::vec3 door, float side);
// A bogie centred `z` along the carriage: side frames, bolster and four wheels on the rails.
void AddBogie(GameObject& parent, float z);
// A driving cab on the end face at z `face`, looking along z's sign `facing`.
void AddCab(GameObject& parent, float face, float facing);
void AddBicycleModel(GameObject& parent, glm::vec4 color);
// The kinds of figure, by the name they go by in content ("Granny", "Child", "Woman", "Man").
enum class FigureKind { Man, Woman, Granny, Child };
[[nodiscard]] FigureKind KindOf(std::string_view name);
// One shape of a figure, in the figure's space (its feet at the origin, facing +z).
struct FigurePart {
    std::string name;
    Shape shape;
    glm::vec3 position;
    glm::vec3 size;
    glm::vec4 color;
};
// The shapes of a figure of `kind` called `name`: legs, shoes, torso ("Body"), arms, hands, head
// and hair, some with a skirt or a hat. The kind sets its proportions and palette; the name picks
// its clothes, skin and hair, the same every time.
[[nodiscard]] std::vector<FigurePart> FigureParts(std::string_view kind, std::string_view name);
// A walking figure of FigureParts(kind, the figure's own name), with a FigureGait.
void AddFigureModel(GameObject& figure, const std::string& kind);

// Swings a figure's legs and arms while it walks, by how far it went since the last frame, so it
// follows whatever moves the figure. Looks only: it turns the limb shapes, which nothing reads,
// and leaves the figure's own motion alone. Still, the limbs ease back to standing.
class FigureGait : public Component {
public:
    std::string_view TypeName() const override { return "FigureGait"; }
    void LateUpdate() override;
    float stride = 1.4f;  // units walked per swing back and forth
    float swing = 30.0f;  // degrees each way at a walk
    float hip = 0.95f;    // the legs' pivot above the feet
    float shoulder = 1.6f;
    // How far into its swing the figure is, 0 standing to 1 walking.
    [[nodiscard]] float amount() const { return amount_; }

private:
    struct Limb {
        Ref<GameObject> part;
        glm::vec3 rest{0.0f};  // its place standing
        float pivot = 0.0f;    // the height it turns about
        float sign = 1.0f;     // which way it swings, and how far of `swing`
    };
    std::vector<Limb> limbs_;
    glm::vec3 last_{0.0f};
    bool started_ = false;
    float phase_ = 0.0f;
    float amount_ = 0.0f;
};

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
