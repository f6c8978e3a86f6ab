#pragma once
// Where the window looks from. With a VehicleCamera and a target on the main camera's object, the
// eye sits `distance` behind and `height` above the target along its facing and looks at it,
// eased towards that place once per engine step (so a replay frames every step the same way);
// without one, the camera object's own transform is used. Without any main camera a default view
// over the origin keeps menus drawable.
//
// The cab view, which the window adds to the game's views, puts the eye where the driver sits in
// the leading carriage and looks along the track; it holds while the camera follows a train.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace cl {
class Camera;
}

namespace cl::frontend {

struct View {
    glm::vec3 eye{0.0f, 30.0f, -40.0f};
    glm::vec3 forward{0.0f, -0.6f, 0.8f};  // unit
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1500.0f;

    [[nodiscard]] glm::mat4 ViewMatrix() const;
    [[nodiscard]] glm::mat4 Projection(float aspect) const;
};

class CameraRig {
public:
    // Follows the camera for one engine step of dt seconds; nullptr keeps the default view.
    void Advance(const Camera* camera, float dt);
    [[nodiscard]] const View& view() const { return view_; }
    void SetCab(bool on) { cab_ = on; }
    [[nodiscard]] bool cab() const { return cab_; }

    // The driver's eye in the leading follower's frame: at the windscreen, just ahead of the
    // carriage's front face (from inside the body the walls would hide the track).
    static constexpr float kCabHeight = 2.6f;
    static constexpr float kCabAhead = 0.6f;

    // Easing rates per second: how fast the eye and the look-at point close on their goals.
    static constexpr float kEyeRate = 4.0f;
    static constexpr float kLookRate = 8.0f;

private:
    View view_;
    bool following_ = false;  // the eye was placed behind a target last step
    glm::vec3 look_{0.0f};
    float orbit_ = 0.0f;  // degrees, for the orbit mode
    bool cab_ = false;
};

}  // namespace cl::frontend
