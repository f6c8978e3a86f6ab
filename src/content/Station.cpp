#include "content/Station.h"

#include <cmath>

#include "content/SceneParts.h"

namespace cl::content {

namespace {

constexpr glm::vec4 kSafetyYellow{0.98f, 0.84f, 0.12f, 1};
constexpr glm::vec4 kCoping{0.86f, 0.85f, 0.82f, 1};
constexpr glm::vec4 kSteel{0.30f, 0.33f, 0.36f, 1};
constexpr glm::vec4 kCanopyRoof{0.40f, 0.44f, 0.46f, 1};
constexpr glm::vec4 kFascia{0.16f, 0.30f, 0.45f, 1};  // the line's blue, as on the boards
constexpr glm::vec4 kWood{0.55f, 0.38f, 0.22f, 1};
constexpr glm::vec4 kLamp{1.0f, 0.95f, 0.75f, 1};
constexpr glm::vec4 kShelterPanel{0.55f, 0.68f, 0.74f, 1};

constexpr float kCanopyLength = 26.0f;
constexpr float kCanopyHeight = 3.0f;  // of its underside above the platform

// A bench facing the track, its seat's centre at (x, z) of the stop, `side` the platform's.
void AddBench(GameObject& station, float side, float x, float z, float top) {
    AddShape(station, "Bench", Shape::Box, {side * x, top + 0.45f, z}, {0.5f, 0.07f, 1.8f}, kWood);
    AddShape(station, "BenchBack", Shape::Box, {side * (x + 0.25f), top + 0.75f, z},
             {0.06f, 0.4f, 1.8f}, kWood);
    for (const float end : {-0.75f, 0.75f}) {
        AddShape(station, "BenchLeg", Shape::Box, {side * x, top + 0.21f, z + end},
                 {0.45f, 0.42f, 0.07f}, kSteel);
    }
}

// A lamp post with its head reaching out over the platform, towards the track.
void AddLamp(GameObject& station, float side, float x, float z, float top) {
    const float height = 3.6f;
    AddShape(station, "LampPost", Shape::Box, {side * x, top + height * 0.5f, z},
             {0.12f, height, 0.12f}, kSteel);
    AddShape(station, "LampArm", Shape::Box, {side * (x - 0.3f), top + height - 0.05f, z},
             {0.6f, 0.08f, 0.08f}, kSteel);
    AddShape(station, "Lamp", Shape::Box, {side * (x - 0.55f), top + height - 0.16f, z},
             {0.34f, 0.14f, 0.24f}, kLamp);
}

// A name board on two posts, its faces to the track and to the back of the platform.
void AddNameBoard(GameObject& station, float side, float x, float z, float top,
                  const std::string& name) {
    const float boardY = top + 2.45f;
    Renderer* board = AddShape(station, "Sign", Shape::Box, {side * x, boardY, z},
                               {0.08f, 0.62f, 3.4f}, {1, 1, 1, 1});
    board->SetSharedMaterial(MakeMaterial("Sign " + name, SignTexture(name), {1, 1, 1, 1}));
    for (const float end : {-1.55f, 1.55f}) {
        AddShape(station, "SignPost", Shape::Box, {side * x, top + 1.4f, z + end},
                 {0.1f, 2.8f, 0.1f}, kSteel);
    }
}

}  // namespace

std::string SignTexture(std::string_view text) {
    return std::string(kSignTexturePrefix) + std::string(text);
}

GameObject* BuildStation(GameObject& stop, const PlatformLayout& p, const std::string& name) {
    GameObject* station = stop.AddChild("Station");
    const float s = p.side;
    const float top = p.height;
    const float edge = p.edge();
    const float back = p.offset + p.width * 0.5f;
    const float length = p.length;
    // The edge: a light coping stone, then the painted safety line a step in from it.
    AddShape(*station, "EdgeCoping", Shape::Box, {s * (edge + 0.2f), top + 0.01f, 0},
             {0.4f, 0.02f, length}, kCoping);
    AddShape(*station, "EdgeLine", Shape::Box, {s * (edge + 0.6f), top + 0.012f, 0},
             {0.15f, 0.024f, length - 0.4f}, kSafetyYellow);
    // The canopy over the back of the platform: posts along its back, a roof sloping a little
    // down towards the track and a fascia along its front.
    const float roofFront = edge + 1.6f;
    const float postX = back - 0.5f;
    for (int i = 0; i < 5; ++i) {
        const float z = -kCanopyLength * 0.5f + 1.0f + float(i) * (kCanopyLength - 2.0f) / 4.0f;
        AddShape(*station, "CanopyPost", Shape::Box, {s * postX, top + kCanopyHeight * 0.5f, z},
                 {0.2f, kCanopyHeight, 0.2f}, kSteel);
    }
    const float roofWidth = back - roofFront;
    AddShape(*station, "CanopyRoof", Shape::Box,
             {s * (roofFront + roofWidth * 0.5f), top + kCanopyHeight + 0.08f, 0},
             {roofWidth, 0.16f, kCanopyLength}, kCanopyRoof);
    AddShape(*station, "CanopyBeam", Shape::Box, {s * postX, top + kCanopyHeight - 0.1f, 0},
             {0.25f, 0.2f, kCanopyLength}, kSteel);
    AddShape(*station, "CanopyFascia", Shape::Box, {s * roofFront, top + kCanopyHeight, 0},
             {0.1f, 0.4f, kCanopyLength}, kFascia);
    // The waiting shelter under the canopy: a back wall and two side panels about a bench.
    const float shelterX = back - 0.35f;
    AddShape(*station, "Shelter", Shape::Box, {s * shelterX, top + 1.1f, 4.0f}, {0.08f, 2.2f, 5.0f},
             kShelterPanel);
    for (const float end : {-2.5f, 2.5f}) {
        AddShape(*station, "ShelterSide", Shape::Box,
                 {s * (shelterX - 0.6f), top + 1.1f, 4.0f + end}, {1.2f, 2.2f, 0.08f},
                 kShelterPanel);
    }
    for (const float z : {4.0f, -6.0f, 11.0f}) {
        AddBench(*station, s, back - 1.0f, z, top);
    }
    for (const float z : {-19.0f, 19.0f}) {
        AddLamp(*station, s, back - 0.6f, z, top);
    }
    // A board at each end of the canopy, readable from the train and the platform alike.
    for (const float z : {-kCanopyLength * 0.5f - 2.5f, kCanopyLength * 0.5f + 2.5f}) {
        AddNameBoard(*station, s, back - 1.1f, z, top, name);
    }
    return station;
}

}  // namespace cl::content
