// The level scene: every environment with its tracks, stops, junctions and scenery, the train,
// the sequencer with all levels, the in-level interface with every screen, and the sound manager.

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/PlacedAds.h"
#include "audio/EnvironmentAmbience.h"
#include "audio/SoundManager.h"
#include "content/Facades.h"
#include "content/HudParts.h"
#include "content/LevelSections.h"
#include "content/SceneBuilders.h"
#include "content/SceneParts.h"
#include "content/SettingsParts.h"
#include "content/Station.h"
#include "content/Widgets.h"
#include "level_ui/FillSlider.h"
#include "level_ui/LevelsUIManager.h"
#include "level_ui/StarRowAnimation.h"
#include "levels/DrivingTaskController.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "levels/ParkingParentDetection.h"
#include "levels/PickingTaskController.h"
#include "levels/PlayerConfig.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/anim/Animator.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineConnection.h"
#include "platform/spline/SplineFollower.h"
#include "run/ClockText.h"
#include "run/PlayerController.h"
#include "train/BusStopManager.h"
#include "train/JunctionController.h"
#include "train/JunctionType.h"
#include "train/PassengerInsideDetection.h"
#include "train/PassengersController.h"
#include "train/RotateObjects.h"
#include "train/SimpleTurnController.h"
#include "train/TrainInputController.h"
#include "train/TrainSounds.h"
#include "train/TriggerController.h"
#include "train/TurnDirection.h"
#include "train/TurnType.h"
#include "train/WaterMovement.h"

namespace cl::content {

using namespace palette;

namespace {

// Shared by the trigger zone, the stripe and the gate, so what the player sees is as long as what
// the sensor meets. The gate's ends lie 12 before and 12 behind the marker.
constexpr float kParkingLength = 24.0f;
// The parking gate's posts stand clear of the carriages' sides and its bar clear of their roofs.
constexpr float kGatePostX = 2.6f;
constexpr float kGateHeight = 6.0f;
// Measured along the spline, on both sides of a stop.
constexpr float kAlertDistance = 80.0f;
// Sideways from the track's centre to the platform's centre. The platform is 5 wide, so its near
// edge lies 3 from the track's centre; check that clearance when changing either number.
constexpr float kPlatformOffset = 5.5f;

// The return after the switch covers a value outside the three named ones, so the function gives a
// direction for whatever it is passed.
TurnDirection ToDirection(Turn t) {
    switch (t) {
        case Turn::Left:
            return TurnDirection::Left;
        case Turn::Right:
            return TurnDirection::Right;
        case Turn::None:
            return TurnDirection::none;
    }
    return TurnDirection::none;
}

// Heading in degrees, 0 along +Z and 90 along +X, from the horizontal part of the tangent only.
// Objects turned with it stay upright on a slope.
float YawOf(glm::vec3 tangent) {
    return glm::degrees(std::atan2(tangent.x, tangent.z));
}

// For a tangent along +Z this gives +X. The tangent must not be vertical, because the cross
// product would then be zero and could not be normalized.
glm::vec3 RightOf(glm::vec3 tangent) {
    return glm::normalize(glm::cross(glm::vec3(0, 1, 0), tangent));
}

// A trigger zone at a place along a spline, facing along it.
GameObject* AddZone(GameObject& parent, std::string name, const Spline& spline, float distance,
                    glm::vec3 size, std::string tag) {
    GameObject* go = parent.AddChild(std::move(name));
    go->SetTag(std::move(tag));
    // The centre is raised by 2, so a zone 6 high reaches from 1 below the track to 5 above it.
    // Position and heading come from the spline, which lets a zone hang under another zone and
    // still stand at its own distance.
    go->transform().SetPosition(spline.EvaluatePosition(distance) + glm::vec3(0, 2, 0));
    go->transform().SetEulerAngles({0, YawOf(spline.EvaluateTangent(distance)), 0});
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

void BuildPassengerGroup(GameObject& group, const std::vector<std::string>& figures,
                         const std::vector<glm::vec3>& worldSpots, bool waiting, float walkSpeed) {
    auto* pc = group.AddComponent<PassengersController>();
    GameObject* holders = group.AddChild("Passengers");
    pc->passengersParent = holders;
    for (size_t i = 0; i < figures.size(); ++i) {
        GameObject* holder = holders->AddChild("Holder" + std::to_string(i));
        if (!worldSpots.empty()) {
            holder->transform().SetPosition(worldSpots[i % worldSpots.size()]);
        }
        GameObject* figure = holder->AddChild(figures[i] + std::to_string(i));
        AddFigureModel(*figure, figures[i]);
        AddFigureShadow(*figure);
        auto* anim = figure->AddComponent<Animator>();
        anim->walkSpeed = walkSpeed;
        figure->AddComponent<Rigidbody>();
        if (waiting) {
            GameObject* sensor = figure->AddChild("InsideSensor");
            sensor->transform().SetLocalPosition({0, 1, 0});
            sensor->AddComponent<SphereCollider>()->radius = 0.5f;
            sensor->AddComponent<PassengerInsideDetection>();
        } else {
            figure->SetActive(false);  // riders appear at the doors when they get off
        }
    }
}

// The comparison is exact, so an empty, misspelt or differently cased name becomes a box without
// any error.
Shape ShapeOf(const std::string& s) {
    return s == "cylinder" ? Shape::Cylinder
           : s == "sphere" ? Shape::Sphere
           : s == "cone"   ? Shape::Cone
           : s == "plane"  ? Shape::Plane
                           : Shape::Box;
}

// --- Environment sections -----------------------------------------------------------------------

void BuildTracks(GameObject& env, const EnvironmentDef& def, EnvBuild& out) {
    GameObject* tracks = env.AddChild("Tracks");
    for (const auto& s : def.splines) {
        GameObject* go = tracks->AddChild("Track_" + s.name);
        auto* spline = go->AddComponent<Spline>();
        spline->SetControlPoints(s.points);
        if (def.vergeColor) {
            go->AddComponent<TrackVerge>()->color = *def.vergeColor;
        }
        out.splines[s.name] = spline;
    }
    for (size_t i = 0; i < def.connections.size(); ++i) {
        GameObject* go = tracks->AddChild("Connection" + std::to_string(i));
        auto* c = go->AddComponent<SplineConnection>();
        for (const auto& p : def.connections[i].points) {
            c->AddControlPoint(*out.splines.at(p.spline), p.index);
        }
    }
}

// The platform on the stop's side of the track, and its station (canopy, shelter, benches,
// lamps, safety line, name boards).
void BuildPlatform(GameObject& stop, glm::vec3 pos, glm::vec3 side, float localSide,
                   const std::string& name) {
    Renderer* platform = AddShape(stop, "Platform", Shape::Box, {0, 0.5f, 0}, {5.0f, 1.0f, 46.0f},
                                  {0.72f, 0.70f, 0.66f, 1});
    platform->gameObject().transform().SetPosition(pos + side * kPlatformOffset +
                                                   glm::vec3(0, 0.5f, 0));
    PlatformLayout layout;
    layout.side = localSide;
    layout.offset = kPlatformOffset;
    BuildStation(stop, layout, name);
}

// Yellow posts at both ends of the parking zone and a bar over the track at its front end, tall
// enough to be seen from the approach, which the flat stripe is not. Shapes only: nothing here
// touches the train.
void BuildParkingGate(GameObject& marker) {
    const glm::vec4 yellow{1.0f, 0.84f, 0.1f, 1};
    // The marker is the middle of the zone, so the two ends lie at -12 and +12 along its own
    // forward axis, and the gate turns with the stop.
    const float half = kParkingLength * 0.5f;
    for (float end : {-half, half}) {
        for (float x : {-kGatePostX, kGatePostX}) {
            AddShape(marker, end > 0 ? "FrontPost" : "BackPost", Shape::Box,
                     {x, kGateHeight * 0.5f, end}, {0.3f, kGateHeight, 0.3f}, yellow);
            AddShape(marker, end > 0 ? "FrontLamp" : "BackLamp", Shape::Sphere,
                     {x, kGateHeight + 0.3f, end}, glm::vec3(0.7f), yellow);
        }
    }
    // The width of 5.5 reaches the outer faces of both posts: 2.6 plus half a post, 0.15, on
    // either side. The bar's top is at 5.95, just under the posts' tops at 6.
    AddShape(marker, "FrontBar", Shape::Box, {0, kGateHeight - 0.3f, half},
             {2 * kGatePostX + 0.3f, 0.5f, 0.3f}, yellow);
}

// The parking marker faces the direction of travel; its zone disappears after a stop. The zone is
// the marker's first child: the read-outs look for it among the children every frame, ahead of
// the shapes.
void BuildParkingMarker(GameObject& stop, glm::vec3 pos) {
    // Only a position is set, because the heading comes from the stop, which must already be
    // turned along the track.
    GameObject* marker = stop.AddChild("ParkingMarker");
    marker->AddComponent<ParkingParentDetection>();
    marker->transform().SetPosition(pos);
    GameObject* zone = marker->AddChild("ParkingZone");
    zone->SetTag("Parking");
    zone->transform().SetLocalPosition({0, 2, 0});
    // The same length as the stripe, while its width of 6 is more than the stripe's 3.6, so the
    // zone reaches past the paint on both sides.
    zone->AddComponent<BoxCollider>()->size = {6.0f, 6.0f, kParkingLength};
    AddShape(*marker, "ParkingStripe", Shape::Box, {0, 0.12f, 0}, {3.6f, 0.04f, kParkingLength},
             {0.98f, 0.82f, 0.15f, 0.8f});
    AddShape(*marker, "Arrow", Shape::Cone, {0, 0.3f, kParkingLength * 0.5f}, {1.2f, 0.3f, 1.8f},
             {0.98f, 0.82f, 0.15f, 1});
    BuildParkingGate(*marker);
}

// The waiting figures stand along the platform and look at the doors.
void BuildWaitingPassengers(GameObject& stop, const StopDef& sd, const Spline& sp, glm::vec3 side,
                            float walkSpeed) {
    // Figures are placed by distance along the spline, not along a straight line, so on a bend the
    // queue follows the track.
    const float d = sd.at.distance;
    std::vector<glm::vec3> spots;
    for (size_t k = 0; k < sd.waiting.size(); ++k) {
        // Spreads the figures evenly from 20 to 4 before the stop: five stand at -20, -16, -12, -8
        // and -4. A single figure stands at -20, the maximum with 1 keeping the division valid.
        const float along =
            -20.0f + 16.0f * float(k) / float(std::max<size_t>(1, sd.waiting.size() - 1));
        // Half a unit nearer the track than the platform's centre, at the height of its top.
        spots.push_back(sp.EvaluatePosition(d + along) + side * (kPlatformOffset - 0.5f) +
                        glm::vec3(0, 1.0f, 0));
    }
    GameObject* waiting = stop.AddChild("WaitingPassengers");
    BuildPassengerGroup(*waiting, sd.waiting, spots, true, walkSpeed);
    // The point the figures turn to lies on the track 12 before the stop, the middle of the range
    // they stand in.
    GameObject* look = stop.AddChild("Doors");
    look->transform().SetPosition(sp.EvaluatePosition(d - 12.0f) + glm::vec3(0, 1, 0));
    waiting->GetComponent<PassengersController>()->lookAtDirection = look;
}

void BuildStops(GameObject& env, const EnvironmentDef& def, const EnvBuild& out, float walkSpeed,
                BusStopManager& manager) {
    GameObject* stops = env.AddChild("BusStops");
    for (size_t i = 0; i < def.stops.size(); ++i) {
        const StopDef& sd = def.stops[i];
        const Spline& sp = *out.splines.at(sd.at.spline);
        const float d = sd.at.distance;
        const glm::vec3 pos = sp.EvaluatePosition(d);
        const glm::vec3 tan = sp.EvaluateTangent(d);
        const glm::vec3 side = sd.side < 0 ? RightOf(tan) : -RightOf(tan);
        GameObject* stop = stops->AddChild("BusStop" + std::to_string(i + 1));
        stop->transform().SetPosition(pos);
        stop->transform().SetEulerAngles({0, YawOf(tan), 0});
        // The stop faces along the track, so the right of the track is its +x.
        BuildPlatform(*stop, pos, side, sd.side < 0 ? 1.0f : -1.0f, sd.name);
        BuildParkingMarker(*stop, pos);
        AddZone(*stop, "AlertBefore", sp, d - kAlertDistance, {8, 6, 30}, "Alert");
        AddZone(*stop, "AlertAfter", sp, d + kAlertDistance, {8, 6, 30}, "Alert");
        BuildWaitingPassengers(*stop, sd, sp, side, walkSpeed);
        manager.busStops.push_back(stop);
    }
}

void BuildJunctions(GameObject& env, const EnvironmentDef& def, const EnvBuild& out,
                    BusStopManager& manager) {
    GameObject* junctions = env.AddChild("Junctions");
    for (size_t i = 0; i < def.junctions.size(); ++i) {
        const JunctionDef& jd = def.junctions[i];
        const Spline& sp = *out.splines.at(jd.at.spline);
        GameObject* group = junctions->AddChild("Turn" + std::to_string(i) + "Group");
        GameObject* zone = AddZone(*group, "Turn" + std::to_string(i), sp, jd.at.distance,
                                   {40, 8, 90}, "Junction");
        auto* jt = zone->AddComponent<JunctionType>();
        jt->m_junctionProperties.turn_index = jd.turnIndex;
        jt->m_junctionProperties.m_turnDirection = ToDirection(jd.direction);
        AddZone(*zone, "Indicator", sp, jd.at.distance - jd.promptBefore, {10, 8, 12},
                "TurnIndicator");
        // The signal stands where the line divides, so the prompt, promptBefore earlier, comes
        // before the marker the driver sees, not beside it.
        const glm::vec3 tan = sp.EvaluateTangent(jd.at.distance);
        Renderer* post = AddShape(*zone, "Signal", Shape::Box, {0, 0, 0}, {0.4f, 4.5f, 0.4f},
                                  {0.2f, 0.2f, 0.22f, 1});
        post->gameObject().transform().SetPosition(sp.EvaluatePosition(jd.at.distance) +
                                                   RightOf(tan) * -3.5f + glm::vec3(0, 2.25f, 0));
        AddShape(post->gameObject(), "Lamp", Shape::Sphere, {0, 2.4f, 0}, glm::vec3(0.8f),
                 jd.direction == Turn::Left ? kBlue : kAccent);
        manager.Turns.push_back(zone);
    }
}

void BuildTurnChecks(GameObject& env, const EnvironmentDef& def, const EnvBuild& out,
                     BusStopManager& manager) {
    GameObject* checks = env.AddChild("TurnChecks");
    for (size_t i = 0; i < def.simpleTurns.size(); ++i) {
        const SimpleTurnDef& td = def.simpleTurns[i];
        const Spline& sp = *out.splines.at(td.at.spline);
        GameObject* group = checks->AddChild("Check" + std::to_string(i) + "Group");
        GameObject* zone = AddZone(*group, "Check" + std::to_string(i), sp, td.at.distance,
                                   {12, 8, 6}, "TurnCheck");
        zone->AddComponent<TurnType>()->m_turnDirection = ToDirection(td.expect);
        if (td.prompt || td.promptBefore > 0.0f) {
            const float at = td.at.distance + (td.reverse ? td.promptBefore : -td.promptBefore);
            const Spline& psp = td.prompt ? *out.splines.at(td.prompt->spline) : sp;
            AddZone(*zone, "Prompt", psp, td.prompt ? td.prompt->distance : at, {10, 8, 12},
                    "SimpleTurn");
            // The board marks the turn itself; its prompt comes earlier.
            AddShape(*zone, "Board", Shape::Box, {3.5f, 1.5f, 0}, {0.3f, 2.0f, 2.0f},
                     td.expect == Turn::Left ? kBlue : kAccent);
        }
        (td.reverse ? manager.SimpleTurnsReverse : manager.SimpleTurnsForward).push_back(zone);
    }
}

// The ground's top: the ground plane lies just under the tracks' level.
constexpr float kGroundY = -0.05f;

// What stands on the ground casts a soft shadow there: upright shapes whose foot is at the
// ground and that are tall enough to stand (not a flat field or a pier), round ones as an
// ellipse a little inside their outline, boxes as a rectangle a little beyond their walls.
void AddGroundShadow(GameObject& go, glm::vec3 size, glm::vec3 centre, Shape shape) {
    const float foot = centre.y - size.y * 0.5f;
    if (shape == Shape::Plane || size.y < 1.0f || std::abs(foot - kGroundY) > 0.5f) {
        return;
    }
    const bool round = shape != Shape::Box;
    const glm::vec2 across(size.x, size.z);
    AddContactShadow(go, round ? across * 1.05f : across + glm::vec2(3.0f), kGroundY - centre.y,
                     round);
}

void AddGroundShadow(GameObject& go, const SceneryDef& s) {
    if (s.roll == 0.0f && s.spin == 0.0f && go.parent() != nullptr &&
        go.parent()->name() == "Scenery") {
        AddGroundShadow(go, s.size, s.position, ShapeOf(s.shape));
    }
}

// A scenery shape with the shapes it carries; a turning one (sails) carries its parts round.
void BuildFeature(GameObject& parent, std::string name, const SceneryDef& s) {
    Renderer* r = AddShape(parent, name, ShapeOf(s.shape), s.position, s.size, s.color, s.yaw);
    GameObject& go = r->gameObject();
    go.transform().SetLocalEulerAngles({0, s.yaw, s.roll});
    if (s.spin != 0.0f) {
        go.AddComponent<Spin>()->degreesPerSecond = s.spin;
    }
    AddGroundShadow(go, s);
    for (size_t k = 0; k < s.parts.size(); ++k) {
        BuildFeature(go, name + "_" + std::to_string(k), s.parts[k]);
    }
}

void BuildScenery(GameObject& env, const EnvironmentDef& def, const EnvBuild& out) {
    GameObject* scenery = env.AddChild("Scenery");
    for (size_t i = 0; i < def.scenery.size(); ++i) {
        BuildFeature(*scenery, "Feature" + std::to_string(i), def.scenery[i]);
    }
    for (size_t r = 0; r < def.rows.size(); ++r) {
        const auto& row = def.rows[r];
        const Spline& sp = *out.splines.at(row.spline);
        int k = 0;
        for (float d = row.from; d <= std::min(row.to, sp.Length()); d += row.every, ++k) {
            const glm::vec3 tan = sp.EvaluateTangent(d);
            // Deterministic variety: a fixed pattern of heights per row.
            const float vary =
                1.0f + row.sizeJitter * (float((k * 37 + int(r) * 11) % 10) / 10.0f - 0.5f);
            glm::vec3 size = row.size * glm::vec3(1, vary, 1);
            const FacadeStyle* facade = FindFacade(row.facade);
            if (facade != nullptr) {
                size.y = float(WholeStoreys(size.y, *facade)) * facade->storey;
            }
            const glm::vec3 at =
                sp.EvaluatePosition(d) - RightOf(tan) * row.offset + glm::vec3(0, size.y * 0.5f, 0);
            const glm::vec4 color = row.colors[size_t(k) % row.colors.size()];
            Renderer* building =
                AddShape(*scenery, "Row" + std::to_string(r) + "_" + std::to_string(k),
                         ShapeOf(row.shape), at, size, color, YawOf(tan));
            AddGroundShadow(building->gameObject(), size, at, ShapeOf(row.shape));
            if (facade != nullptr) {
                building->SetSharedMaterial(MakeMaterial(
                    building->gameObject().name(),
                    std::string(kFacadeTexturePrefix) + std::string(facade->name), color));
            }
        }
    }
}

void BuildWater(GameObject& env, const EnvironmentDef& def) {
    for (size_t i = 0; i < def.water.size(); ++i) {
        const auto& w = def.water[i];
        Renderer* r =
            AddShape(env, "Water" + std::to_string(i), Shape::Plane, w.position, w.size, w.color);
        // The shape is switched to a water material of its own, still tinted with the definition's
        // colour, so two sheets can differ.
        r->SetSharedMaterial(MakeMaterial("Water", "water", w.color));
        r->gameObject().AddComponent<WaterMovement>()->scrollSpeed = w.scrollSpeed;
    }
}

void BuildAssembly(GameObject& env, const AssemblyDef& a, const EnvBuild& out, int number) {
    GameObject* root = env.AddChild(a.name);
    auto* rotate = root->AddComponent<RotateObjects>();
    rotate->environmentNumber = number;
    Spline* route = out.splines.at(a.spline);
    for (size_t k = 0; k < a.followerDistances.size(); ++k) {
        // The first child is the deck the turned parts are attached to.
        GameObject* hull = root->AddChild(k == 0 ? "Deck" : "Hull" + std::to_string(k));
        auto* f = hull->AddComponent<SplineFollower>();
        f->spline = route;
        f->SetPosition(a.followerDistances[k]);
        f->speed = a.speed;
        AddShape(*hull, "Body", Shape::Box, {0, 1.5f, 0}, {8, 3, 20}, {0.9f, 0.9f, 0.92f, 1});
    }
    GameObject* parts = root->AddChild("Parts");
    for (size_t k = 0; k < a.parts.size(); ++k) {
        Renderer* part = AddShape(*parts, "Part" + std::to_string(k), ShapeOf(a.parts[k].shape),
                                  a.parts[k].position + route->EvaluatePosition(0.0f),
                                  a.parts[k].size, a.parts[k].color, 30.0f);
        rotate->ObjectsToRotate.push_back(&part->gameObject());
    }
}

// --- Train sections -----------------------------------------------------------------------------

// The front carries the colliders that meet the track's markers.
void BuildFrontSensors(GameObject& front) {
    front.AddComponent<BoxCollider>()->size = {3.0f, 4.0f, 3.0f};
    front.GetComponent<BoxCollider>()->center = {0, 2, 0};
    GameObject* sensor = front.AddChild("StopSensor");
    sensor->transform().SetLocalPosition({0, 2, 0});
    sensor->AddComponent<BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
    sensor->AddComponent<TriggerController>();
    GameObject* inside = front.AddChild("InsideTrigger");
    inside->SetTag("InsideTrigger");
    inside->transform().SetLocalPosition({0, 2, -12.5f});
    inside->AddComponent<BoxCollider>()->size = {3.4f, 4.0f, 50.0f};
    // The cab's top lamp, on the body's front face (the headlamps are the cab's own).
    AddShape(front, "Headlight", Shape::Sphere, {0, kBodyBottom + kBodyHeight - 0.3f, -0.25f},
             glm::vec3(0.32f), {1.0f, 0.95f, 0.7f, 1});
}

// The riders sit in the leading carriage, hidden until they walk out along the door path.
void BuildRiders(GameObject& front, const TrainDef& td) {
    // Riders move with the train, so their spots, door path and look-at point are set in local
    // coordinates, unlike the waiting figures at a stop.
    GameObject* riders = front.AddChild("Riders");
    std::vector<glm::vec3> spots;
    for (size_t r = 0; r < td.riders.size(); ++r) {
        // Riders sit one behind another, 3 apart, alternating between two columns: the first three
        // are at (0, 0.8, -3), (0.6, 0.8, -6) and (0, 0.8, -9).
        spots.push_back(glm::vec3(0.6f * float(r % 2), 0.8f, -3.0f - 3.0f * float(r)));
    }
    // No spots are passed, because the group would treat them as world positions. The holders are
    // placed in the loop below.
    BuildPassengerGroup(*riders, td.riders, {}, false, td.walkSpeed);
    auto* pc = riders->GetComponent<PassengersController>();
    GameObject* holders = riders->FindChild("Passengers");
    // The group made one holder per rider in the same order, so the holder's index is also valid
    // for the spots.
    for (int h = 0; h < holders->childCount(); ++h) {
        holders->GetChild(h)->transform().SetLocalPosition(spots[size_t(h)]);
    }
    GameObject* doorPath = riders->AddChild("DoorPath");
    for (size_t w = 0; w < td.doorWaypoints.size(); ++w) {
        // Waypoints are written relative to the first rider's spot: (2, 0, 0) in the train's
        // definition becomes (2, 0.8, -3) under the carriage.
        doorPath->AddChild("Waypoint" + std::to_string(w))
            ->transform()
            .SetLocalPosition(td.doorWaypoints[w] + glm::vec3(0, 0.8f, -3.0f));
    }
    pc->DoorParent = doorPath;
    GameObject* look = riders->AddChild("LookAt");
    look->transform().SetLocalPosition({6, 0.8f, -3});
    pc->lookAtDirection = look;
    // The group is hidden as well as the single figures, so both have to be activated before a
    // rider shows.
    riders->SetActive(false);
}

// At a stop the camera stands on the platform and looks back at the doors.
void BuildPlatformView(GameObject& front, TrainInputController& drive) {
    GameObject* fp = front.AddChild("PlatformView");
    // Lies 12 behind the front, matching the point 12 before a stop that the waiting figures face.
    // The yaw of -90 looks sideways across the train.
    fp->transform().SetLocalPosition({2, 2.0f, -12});
    fp->transform().SetLocalEulerAngles({0, -90, 0});
    auto* framing = fp->AddComponent<CameraFraming>();
    framing->distance = 17.0f;
    framing->height = 4.0f;
    drive.platformFPView = fp;
}

GameObject* BuildFollower(GameObject& train, int k, const TrainDef& td,
                          const PlayerController& player, TrainInputController& drive) {
    GameObject* f = train.AddChild("Follower" + std::to_string(k));
    auto* sf = f->AddComponent<SplineFollower>();
    sf->Pause();
    f->AddComponent<JunctionController>();
    f->AddComponent<SimpleTurnController>();
    f->AddComponent<Rigidbody>();
    drive.m_SplineControllers.push_back(sf);
    // The body lies between this follower and the point one spacing behind; the short gap
    // left between bodies is the couplers' and is bridged by a gangway.
    const float chord = TrainInputController::kFollowerSpacing;
    GameObject* car = f->AddChild("Carriage");
    car->transform().SetLocalPosition({0, 0, -chord * 0.5f});
    // The cabs: at the front of the leading carriage and the rear of the trailing one.
    AddCarriage(*car, player.TrainMaterial, td.carriageLength, k == 0 ? kCabFront : kCabRear);
    AddTrainShadows(*f);
    auto* align = car->AddComponent<CarriageAlignment>();
    align->front = sf;
    align->chord = chord;
    if (k == 0) {
        BuildFrontSensors(*f);
        BuildRiders(*f, td);
        BuildPlatformView(*f, drive);
    }
    return f;
}

// View points: each a rotation point on a follower with look-at points under it.
void BuildTrainViews(GameObject& train, GameObject* const (&followers)[2]) {
    // The array parameter is a reference to exactly two followers, so passing another number does
    // not compile. The result is two rotation points and three look-at points.
    GameObject* viewGo = train.AddChild("ViewConfig");
    auto* view = viewGo->AddComponent<VehicleViewConfig>();
    for (int k = 0; k < 2; ++k) {
        GameObject* pivot = followers[k]->AddChild("ViewPivot" + std::to_string(k));
        view->rotationPoints.push_back(pivot);
        GameObject* look = pivot->AddChild("LookAt" + std::to_string(k));
        // Framed from behind and above, the whole train and the track ahead are in view.
        look->transform().SetLocalPosition({k == 0 ? -5.0f : 5.0f, 3, k == 0 ? 12.0f : -12.0f});
        view->lookAtPoints.push_back(look);
    }
    // The third look-at point shares the first pivot, so the two lists differ in length and must
    // not be walked with one index.
    GameObject* high = view->rotationPoints.front()->AddChild("LookAtHigh");
    high->transform().SetLocalPosition({0, 12, -10});
    view->lookAtPoints.push_back(high);
}

// --- Interface sections -------------------------------------------------------------------------

// The speed slider, the brake and the turn slider.
void BuildDrivingControls(GameObject& hud, LevelsUIManager& ui, const TrainDef& td,
                          TrainInputController* drive) {
    MakePanel(hud, "SpeedBack", {1195, 400}, {110, 470}, kPanel);
    MakeLabel(hud, "SpeedTitle", "SPEED", {1195, 190}, {110, 30}, 20, kAccent);
    Slider* speed =
        MakeSlider(hud, names::kSpeedSlider, {1195, 410}, {70, 400}, 0, td.speedMax, 0, true);
    ui.speedSlider = speed;
    // Right of the banner ad (x 320..960 from y 656), left of the speed slider's panel.
    Button* brake =
        MakeButton(hud, names::kBrakeButton, "BRAKE", {1052, 620}, {160, 120}, kStop, nullptr, 34);
    Ref<TrainInputController> driveRef(drive);
    brake->onPointerDown.Subscribe([driveRef] {
        if (auto* d = driveRef.Get()) {
            d->ApplyBrake(true);
        }
    });
    brake->onPointerUp.Subscribe([driveRef] {
        if (auto* d = driveRef.Get()) {
            d->ApplyBrake(false);
        }
    });
    // Left of the banner ad, its title on its panel; below the window's controls card.
    MakePanel(hud, "TurnBack", {165, 640}, {290, 100}, kPanel);
    // The knob at either end stays clear of the L and R beside the slider.
    MakeLabel(hud, "TurnLeftLabel", "L", {38, 652}, {30, 40}, 30, kBlue);
    MakeLabel(hud, "TurnRightLabel", "R", {292, 652}, {30, 40}, 30, kAccent);
    Slider* turn = MakeSlider(hud, names::kTurnSlider, {165, 652}, {160, 48}, -1, 1, 0);
    turn->wholeNumbers = true;
    ui.turnSlider = turn;
    MakeLabel(hud, "TurnTitle", "TURN", {165, 606}, {200, 24}, 20, kAccent);
}

// The speed read-out and the countdown.
Timer* BuildReadouts(GameObject& canvas, LevelsUIManager& ui) {
    GameObject* speedUi = MakeGroup(canvas, "YourSpeedUI", {1080, 60}, {260, 90});
    MakePanel(*speedUi, "Back", {1080, 60}, {260, 90}, kPanel);
    MakeLabel(*speedUi, "Speed", "0", {1050, 60}, {160, 70}, 54, kText, TextAlign::Right);
    // The read-out is ten times the follower's speed, the game's own scale, not km/h (at "100" the
    // train covers 10 m/s): it is labelled as what it is, a speed, with no unit.
    MakeLabel(*speedUi, "Unit", "speed", {1170, 72}, {80, 30}, 22, kAccent);
    ui.YourSpeedUI = speedUi;

    // The backdrop sits on the timer's own object, so it is drawn under child 0, the countdown.
    GameObject* timerGo = MakeGroup(canvas, "Timer", {640, 50}, {200, 70});
    timerGo->AddComponent<Image>("panel", kPanel);
    auto* timer = timerGo->AddComponent<Timer>();
    MakeLabel(*timerGo, "Countdown", "0:00", {640, 50}, {200, 60}, 44);
    ui._timerScript = timer;
    return timer;
}

// Pause and camera buttons, the door buttons, and the turn and slow-down prompts.
void BuildHudButtonsAndPrompts(GameObject& canvas, LevelsUIManager* ui) {
    MakeButton(canvas, names::kPauseButton, "II", {60, 50}, {80, 70}, kGrey,
               Bind(ui, &LevelsUIManager::Pause), 32);
    ui->CameraButton = &MakeButton(canvas, names::kCameraButton, "CAM", {160, 50}, {100, 70}, kGrey,
                                   Bind(ui, &LevelsUIManager::ChangeCamera), 26)
                            ->gameObject();

    // Above the banner ad (from y 656).
    Button* open = MakeButton(canvas, names::kOpenDoorButton, "OPEN DOORS", {640, 600}, {320, 90},
                              kGo, Bind(ui, &LevelsUIManager::OpenTrainDoor), 34);
    open->gameObject().SetActive(false);
    ui->OpenDoorButton = &open->gameObject();
    Button* close = MakeButton(canvas, names::kCloseDoorButton, "CLOSE DOORS", {640, 600},
                               {320, 90}, kAccent, Bind(ui, &LevelsUIManager::CloseTrainDoor), 34);
    close->gameObject().SetActive(false);
    ui->CloseDoorButton = &close->gameObject();

    GameObject* turnAhead = MakeGroup(canvas, "TurnAheadUI", {640, 190}, {360, 120});
    MakePanel(*turnAhead, "Back", {640, 190}, {360, 120}, kPanel);
    MakeLabel(*turnAhead, "Text", "TURN AHEAD", {640, 160}, {340, 40}, 28, kAccent);
    ui->LeftTurnImage =
        &MakePanel(*turnAhead, "LeftArrow", {640, 215}, {90, 50}, kBlue, "arrow_left")
             ->gameObject();
    ui->RightTurnImage =
        &MakePanel(*turnAhead, "RightArrow", {640, 215}, {90, 50}, kAccent, "arrow_right")
             ->gameObject();
    ui->TurnAheadUI = turnAhead;
    // Right of the centre, where the track ahead and the stop come into view, and clear of the
    // turn prompt, the speed read-out and the speed slider.
    const glm::vec2 slowAt{984, 200}, slowSize{300, 56};
    GameObject* slow = MakeGroup(canvas, "SlowDownUI", slowAt, slowSize);
    MakePanel(*slow, "Back", slowAt, slowSize, {0.8f, 0.2f, 0.18f, 0.9f});
    MakeLabel(*slow, "Text", "SLOW DOWN - STOP AHEAD", slowAt, slowSize - glm::vec2(8, 8), 22);
    slow->SetActive(false);
    ui->SlowDownUI = slow;
}

// --- Screen sections ----------------------------------------------------------------------------

// What every dialog screen shares: the shade, the card, the title, the best-time line and the
// buttons that leave the level.
struct ScreenKit {
    // Held by reference, so the HUD's build result must outlive the kit. BuildScreens creates the
    // kit for the length of one call.
    const HudBuild& hud;

    GameObject* Screen(ScreenName name, const char* objectName, const char* title,
                       glm::vec4 color) const {
        GameObject* go = MakeGroup(*hud.canvas, objectName);
        MakePanel(*go, "Shade", {640, 360}, {1280, 720}, kShade);
        MakePanel(*go, "Card", {640, 360}, {640, 480}, kPanel);
        MakeLabel(*go, "Title", title, {640, 165}, {600, 70}, 48, color);
        go->SetActive(false);
        hud.ui->Screens.push_back({name, go, false});
        return go;
    }
    void TimeText(GameObject& screenGo, float y) const {
        MakeLabel(screenGo, "BestTimeLabel", "Best:", {545, y}, {200, 40}, 24, kText,
                  TextAlign::Right);
        // The timer writes the first text below this object: it holds the time alone.
        GameObject* t = MakeGroup(screenGo, "TimeText", {735, y}, {140, 40});
        MakeLabel(*t, "Time", kNoTimeText, {735, y}, {140, 40}, 30, kAccent, TextAlign::Left);
        hud.timer->LevelCompletelevelTime.push_back(t);
    }
    void LeaveButtons(GameObject& s, float y) const {
        MakeButton(s, "RestartButton", "Restart", {520, y}, {200, 64}, kBlue,
                   Bind(hud.ui, &LevelsUIManager::Restart));
        MakeButton(s, "MenuButton", "Menu", {760, y}, {200, 64}, kGrey,
                   Bind(hud.ui, &LevelsUIManager::GotoMainMenu));
    }
};

void BuildPauseScreen(const ScreenKit& kit) {
    GameObject* pauseScreen = kit.Screen(ScreenName::PauseScreen, "PauseScreen", "Paused", kText);
    MakeButton(*pauseScreen, names::kResumeButton, "Resume", {640, 300}, {300, 76}, kGo,
               Bind(kit.hud.ui, &LevelsUIManager::Resume), 34);
    kit.LeaveButtons(*pauseScreen, 420);
    MakeButton(*pauseScreen, names::kSettingsButton, "Settings", {640, 520}, {300, 64}, kBlue,
               Bind(kit.hud.ui, &LevelsUIManager::OpenSettings));
    pauseScreen->AddComponent<Banner>()->isBanner = true;

    // The same settings as the main menu's, in place of the pause screen; Back returns to it.
    GameObject* settings = BuildSettingsScreen(*kit.hud.canvas, "Back",
                                               Bind(kit.hud.ui, &LevelsUIManager::CloseSettings))
                               .screen;
    settings->SetActive(false);
    kit.hud.ui->Screens.push_back({ScreenName::SettingsScreen, settings, false});
}

// The level-complete screen with its star row (returned) and the last level's screen.
GameObject* BuildCompleteScreens(const ScreenKit& kit) {
    // Two endings share this function. The last level's screen has no star row and no button for a
    // next level, since there is none.
    GameObject* complete = kit.Screen(ScreenName::LevelCompleteScreen, "LevelCompleteScreen",
                                      "Level complete!", kAccent);
    GameObject* starRow = MakeGroup(*complete, "StarRow", {640, 250}, {360, 100});
    starRow->AddComponent<Animator>();
    starRow->AddComponent<StarRowAnimation>();
    for (int k = 0; k < 3; ++k) {
        // The slots lie at 540, 640 and 740, which centres the row on the 1280 wide canvas.
        const glm::vec2 c{540.0f + 100.0f * float(k), 250.0f};
        GameObject* slot = MakeGroup(*starRow, "Slot" + std::to_string(k), c, {90, 90});
        // The star must be the slot's first child, because the next line and its animator refer to
        // child 0. The faint empty star comes second.
        MakePanel(*slot, "StarImage", c, {84, 84}, kAccent, "star");
        slot->GetChild(0)->AddComponent<Animator>()->AddState({"StarAnim", 0.4f, false, {}});
        MakePanel(*slot, "Empty", c, {84, 84}, {1, 1, 1, 0.15f}, "star");
    }
    MakeLabel(*complete, "Reward", "+5000 cash", {640, 330}, {400, 40}, 30, kGo);
    kit.TimeText(*complete, 380);
    MakeButton(*complete, names::kNextLevelButton, "Next level", {640, 460}, {320, 76}, kGo,
               Bind(kit.hud.ui, &LevelsUIManager::GotoNextLevel), 32);
    kit.LeaveButtons(*complete, 550);
    complete->AddComponent<ShowAds>()->index = 1;

    GameObject* last = kit.Screen(ScreenName::LastLevelCompleteScreen, "LastLevelCompleteScreen",
                                  "Line complete!", kAccent);
    MakeLabel(*last, "Text", "You have driven every level. +5000 cash", {640, 280}, {600, 40}, 26);
    kit.TimeText(*last, 360);
    kit.LeaveButtons(*last, 480);
    return starRow;
}

void BuildRateScreen(const ScreenKit& kit) {
    // Has neither a time nor the usual leave buttons; the player goes on through one of its two
    // choices.
    GameObject* rate =
        kit.Screen(ScreenName::RateUsScreen, "RateUsScreen", "Enjoying the ride?", kText);
    MakeLabel(*rate, "Text", "Rate Commuter Line in the store.", {640, 280}, {600, 40}, 26);
    MakeButton(*rate, "RateButton", "Rate now", {640, 380}, {300, 72}, kAccent,
               Bind(kit.hud.ui, &LevelsUIManager::RateUsLikeIt), 30);
    MakeButton(*rate, names::kRateLater, "Later", {640, 480}, {240, 64}, kGrey,
               Bind(kit.hud.ui, &LevelsUIManager::RateUsDismiss));
}

// Time's up and game over.
void BuildFailScreens(const ScreenKit& kit) {
    GameObject* timesUp =
        kit.Screen(ScreenName::TimesUpScreen, "TimesUpScreen", "Time's up", kStop);
    kit.TimeText(*timesUp, 300);
    kit.LeaveButtons(*timesUp, 450);

    GameObject* over = kit.Screen(ScreenName::GameOverScreen, "GameOverScreen", "Game over", kStop);
    // The text starts empty and sits on the group itself, whose object is handed to the manager so
    // the reason can be filled in when the game ends.
    GameObject* reason = MakeGroup(*over, "GameOverText", {640, 260}, {600, 50});
    reason->AddComponent<Text>("")->fontSize = 30;
    kit.hud.ui->GameOverText = reason;
    kit.TimeText(*over, 330);
    kit.LeaveButtons(*over, 450);
    over->AddComponent<ShowAds>()->index = 1;
}

// The rewarded-video offers (more time, carry on) and the screen shown when no video is ready.
void BuildOfferScreens(const ScreenKit& kit) {
    // The two offers look alike but use different handlers for accepting and for declining, so the
    // manager can tell them apart.
    LevelsUIManager* ui = kit.hud.ui;
    GameObject* timeOffer = kit.Screen(ScreenName::TimeRewardedVideoScreen,
                                       "TimeRewardedVideoScreen", "Out of time!", kAccent);
    MakeLabel(*timeOffer, "Text", "Watch a video for 75 more seconds?", {640, 270}, {600, 40}, 26);
    MakeButton(*timeOffer, names::kWatchTimeVideo, "Watch video", {640, 370}, {320, 76}, kGo,
               Bind(ui, &LevelsUIManager::WatchVideo), 30);
    MakeButton(*timeOffer, names::kDeclineTimeVideo, "No thanks", {640, 470}, {260, 64}, kGrey,
               Bind(ui, &LevelsUIManager::DismissRewardedVideoScreen));

    GameObject* continueOffer = kit.Screen(ScreenName::BulletRewardedVideoScreen,
                                           "BulletRewardedVideoScreen", "Continue?", kAccent);
    MakeLabel(*continueOffer, "Text", "Watch a video to carry on.", {640, 270}, {600, 40}, 26);
    MakeButton(*continueOffer, "WatchContinueVideo", "Watch video", {640, 370}, {320, 76}, kGo,
               Bind(ui, &LevelsUIManager::WatchHealthVideo), 30);
    MakeButton(*continueOffer, "DeclineContinueVideo", "No thanks", {640, 470}, {260, 64}, kGrey,
               Bind(ui, &LevelsUIManager::DismissHealthRewardedVideoScreen));

    GameObject* noVideo = kit.Screen(ScreenName::VideoNotAvailableScreen, "VideoNotAvailableScreen",
                                     "No video", kText);
    MakeLabel(*noVideo, "Text", "No video is available right now.", {640, 300}, {600, 40}, 26);
    // Closing this notice runs the same handler as declining the time offer, so changing that
    // handler affects both screens.
    MakeButton(*noVideo, "CloseNoVideo", "OK", {640, 420}, {200, 64}, kBlue,
               Bind(ui, &LevelsUIManager::DismissRewardedVideoScreen));
}

// --- Sequencer and objective sections -----------------------------------------------------------

void BuildStep(GameObject& levelGo, const StepDef& step, const EnvBuild& env, int& drives,
               int& stops) {
    // A character step becomes a bare inactive object without a PlayerConfig. A blank name falls
    // back to "Character".
    if (step.kind == StepKind::Character) {
        levelGo.AddChild(step.name.empty() ? "Character" : step.name)->SetActive(false);
        return;
    }
    const bool driving = step.kind == StepKind::Driving;
    // The two kinds are numbered separately and from 1: drive, stop, drive gives DrivingTask1,
    // PickingTask1 and DrivingTask2. The counters belong to the caller and last for one level.
    GameObject* s = levelGo.AddChild(driving ? "DrivingTask" + std::to_string(++drives)
                                             : "PickingTask" + std::to_string(++stops));
    auto* config = s->AddComponent<PlayerConfig>();
    // A blank name leaves newSpline unset. An unknown one makes at() throw, so the content should
    // have been validated first.
    if (!step.spline.empty()) {
        config->newSpline = env.splines.at(step.spline);
    }
    // The flag tells a step that starts at 0 from one that gives no start, since both store 0 as
    // the position.
    config->hasPlayerStartingPoint = step.start.has_value();
    config->trainPosition = step.start.value_or(0.0f);
    config->destBusTopNumber = step.destination;
    config->shouldHideOtherBusStops = step.hideOtherStops;
    config->shouldReverse = step.reverse;
    config->followDirection = step.followDirection;
    if (driving) {
        s->AddComponent<DrivingTaskController>()->turnsActive = step.turns;
    } else {
        s->AddComponent<PickingTaskController>();
    }
    // A step starts when the sequencer activates its object, never before.
    s->SetActive(false);
}

void BuildObjectiveCards(GameObject& objectiveUi, ObjectiveManager* objectives,
                         const Content& content) {
    // Makes one card per level at the same place on the canvas, named by the level's number, so
    // only the current level's card should be visible.
    for (size_t i = 0; i < content.levels.size(); ++i) {
        GameObject* panel = MakeGroup(objectiveUi, "Objective" + std::to_string(i + 1));
        MakePanel(*panel, "Card", {640, 330}, {700, 300}, kPanel);
        MakeLabel(*panel, "Title", "Level " + std::to_string(i + 1), {640, 220}, {600, 60}, 44,
                  kAccent);
        MakeLabel(*panel, "Text", content.levels[i].objective, {640, 300}, {660, 80}, 26);
        Ref<GameObject> ui2(&objectiveUi);
        Ref<ObjectiveManager> om(objectives);
        // The button hides the whole objective display and then tells the manager. Each target is
        // checked by itself, so a missing display does not keep the manager from being told.
        MakeButton(
            *panel, names::kObjectiveOk, "GO", {640, 410}, {220, 76}, kGo,
            [ui2, om] {
                if (GameObject* o = ui2.Get()) {
                    o->SetActive(false);
                }
                if (ObjectiveManager* m = om.Get()) {
                    m->ok();
                }
            },
            36);
    }
}

GameObject* BuildTips(GameObject& tipCanvas) {
    GameObject* tips = MakeGroup(tipCanvas, "LoadingScreenUI");
    const char* tipTexts[] = {"Tip: lower the speed slider early; the train needs room to stop.",
                              "Tip: hold the turn slider before every turn marker.",
                              "Tip: the stars fall as the clock runs; a quick run earns three."};
    // Below the turn prompt and the read-out column, clear of the route strip at the top.
    constexpr float kTipY = 340.0f;
    for (int k = 0; k < 3; ++k) {
        GameObject* tip = MakeGroup(*tips, "Tip" + std::to_string(k + 1), {640, kTipY}, {900, 50});
        tip->AddComponent<AutoHide>()->seconds = 8.0f;
        MakePanel(*tip, "Back", {640, kTipY}, {900, 50}, kPanel);
        // The text ends left of the close button, which keeps clear of the tip's edge.
        MakeLabel(*tip, "Text", tipTexts[k], {620, kTipY}, {840, 44}, 22);
        Ref<GameObject> tipsRef(tips);
        MakeButton(*tip, "CloseTip", "x", {1062, kTipY}, {40, 40}, kGrey, [tipsRef] {
            if (GameObject* t = tipsRef.Get()) {
                t->SetActive(false);
            }
        });
    }
    return tips;
}

}  // namespace

EnvBuild BuildEnvironment(Scene& scene, const EnvironmentDef& def, int number, float walkSpeed) {
    EnvBuild out;
    GameObject* env = scene.CreateRoot("Environment" + std::to_string(number));
    out.root = env;
    auto* manager = env->AddComponent<BusStopManager>();
    Renderer* ground = AddShape(*env, "Ground", Shape::Plane, {0, kGroundY, 0},
                                {def.groundSize, 0.1f, def.groundSize}, def.groundColor);
    if (!def.surface.empty()) {
        ground->SetSharedMaterial(MakeMaterial("Ground", "ground_" + def.surface, def.groundColor));
    }
    BuildTracks(*env, def, out);
    BuildStops(*env, def, out, walkSpeed, *manager);
    BuildJunctions(*env, def, out, *manager);
    BuildTurnChecks(*env, def, out, *manager);
    BuildScenery(*env, def, out);
    BuildWater(*env, def);
    if (def.assembly) {
        BuildAssembly(*env, *def.assembly, out, number);
    }
    env->SetActive(false);
    return out;
}

TrainBuild BuildTrain(Scene& scene, const Content& content) {
    const TrainDef& td = content.train;
    TrainBuild out;
    GameObject* train = scene.CreateRoot("Train");
    out.root = train;
    auto* player = train->AddComponent<PlayerController>();
    out.player = player;
    player->m_player = train;
    // Must exist before the followers are built, because both carriages are given this one
    // material. It starts with the first catalogue train's livery, so the catalogue must not be
    // empty.
    player->TrainMaterial =
        MakeMaterial("TrainBody", content.catalogue.trains.front().livery, glm::vec4(1.0f));
    // Kept in catalogue order, so a train's index in the catalogue also finds its livery here.
    for (const auto& t : content.catalogue.trains) {
        player->TrainTextures.push_back(t.livery);
    }
    auto* drive = train->AddComponent<TrainInputController>();
    out.drive = drive;
    auto* doors = train->AddComponent<Animator>();
    doors->AddBoolBlend("ShouldOpen", "DoorOpen", 0.6f);
    GameObject* followers[2] = {};
    for (int k = 0; k < 2; ++k) {
        followers[k] = BuildFollower(*train, k, td, *player, *drive);
    }
    followers[1]->transform().SetLocalPosition({0, 0, -td.followerSpacing});
    // The leading body reaches back to the trailing follower, which the gangway joins it to.
    GameObject* lead = followers[0]->FindChild("Carriage");
    lead->GetComponent<CarriageAlignment>()->rear = followers[1]->GetComponent<SplineFollower>();
    // The gangway is 0.6 longer than the gap, so it can reach into both bodies: a gap of 1 gives a
    // length of 1.6. When the bodies leave no gap, it keeps the bare 0.6.
    const float gap = TrainInputController::kFollowerSpacing - td.carriageLength;
    AddShape(*lead, "Gangway", Shape::Box,
             {0, 2.0f, -TrainInputController::kFollowerSpacing * 0.5f},
             {2.6f, 3.0f, std::max(gap, 0.0f) + 0.6f}, {0.12f, 0.12f, 0.13f, 1});
    BuildTrainViews(*train, followers);
    return out;
}

// Needs the finished train as its target, and gives the game controller both the player and the
// camera.
void BuildLevelCamera(Scene& scene, const TrainBuild& train, GameController& game) {
    GameObject* cameraGo = scene.CreateRoot("Main Camera");
    cameraGo->SetTag("MainCamera");
    cameraGo->AddComponent<Camera>();
    auto* vcam = cameraGo->AddComponent<VehicleCamera>();
    vcam->viewIndex = -1;
    // Starts with the default shot; BuildLevel attaches each environment's own distance and height
    // to that environment's root.
    vcam->distance = CameraShotDef{}.distance;
    vcam->height = CameraShotDef{}.height;
    vcam->target = train.root;
    game.m_playerController = train.player;
    game.m_VehicleCameraController = vcam;
}

HudBuild BuildHud(Scene& scene, const TrainDef& train, TrainInputController* drive) {
    HudBuild out;
    GameObject* uiGo = scene.CreateRoot("LevelsUIManager");
    out.ui = uiGo->AddComponent<LevelsUIManager>();
    out.canvas = MakeCanvas(scene, "Canvas");
    out.ui->Canvases.push_back(out.canvas);

    // Holds only the driving controls, so they can be hidden together while the read-outs and
    // buttons, which sit directly on the canvas, stay.
    GameObject* hud = MakeGroup(*out.canvas, "PlayerUI");
    out.ui->PlayerUI = hud;
    BuildDrivingControls(*hud, *out.ui, train, drive);
    out.timer = BuildReadouts(*out.canvas, *out.ui);
    BuildHudButtonsAndPrompts(*out.canvas, out.ui);
    return out;
}

// Returns the star row so that BuildLevel can connect it to the star controller, which does not
// exist yet at this point.
GameObject* BuildScreens(const HudBuild& hud) {
    const ScreenKit kit{hud};
    BuildPauseScreen(kit);
    GameObject* starRow = BuildCompleteScreens(kit);
    BuildRateScreen(kit);
    BuildFailScreens(kit);
    BuildOfferScreens(kit);
    return starRow;
}

void BuildSequencer(GameObject& hub, const Content& content, const std::vector<EnvBuild>& envs,
                    Timer* timer) {
    GameObject* seqGo = hub.AddChild("LevelsController");
    auto* seq = seqGo->AddComponent<LevelsController>();
    seq->_timerScript = timer;
    // Environment numbers, times and level objects are added once per level in the same order, so
    // index i means the same level in all three. Skipping a level in one of them would shift the
    // rest.
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const LevelDef& level = content.levels[i];
        seq->EnvNoForEachLevel.push_back(level.environment);
        seq->levelTime.push_back(level.time);
        GameObject* levelGo = seqGo->AddChild("Level" + std::to_string(i + 1));
        // Environment numbers start at 1, so number 1 is entry 0. An unchecked number would read
        // outside the list.
        const EnvBuild& env = envs[size_t(level.environment - 1)];
        int drives = 0, stops = 0;
        for (const StepDef& step : level.steps) {
            BuildStep(*levelGo, step, env, drives, stops);
        }
        levelGo->SetActive(false);
    }
    if (auto* game = hub.GetComponent<GameController>()) {
        game->m_levelController = seq;  // also found in Awake; set here so the scene reads plainly
    }
}

void BuildObjectives(Scene& scene, const Content& content) {
    GameObject* objectiveGo = scene.CreateRoot("ObjectiveManager");
    auto* objectives = objectiveGo->AddComponent<ObjectiveManager>();
    GameObject* objectiveCanvas = MakeCanvas(scene, "ObjectiveCanvas", 5);
    GameObject* objectiveUi = MakeGroup(*objectiveCanvas, "ObjectiveUI");
    BuildObjectiveCards(*objectiveUi, objectives, content);
    objectives->ObjectiveUI = objectiveUi;
    objectives->CardCanvas = objectiveCanvas;
    // The tips have a canvas of their own under the level's canvas, so a pause or end screen
    // covers them and their close button while it is up.
    GameObject* tipCanvas = MakeCanvas(scene, "TipCanvas", kTipCanvasOrder);
    objectives->LoadingScreenUI = BuildTips(*tipCanvas);
}

SoundManager* BuildSound(Scene& scene, const TrainDef& train) {
    GameObject* soundGo = scene.CreateRoot("SoundManager");
    auto* sound = soundGo->AddComponent<SoundManager>();
    AudioSource* effects = AddSource(*soundGo, "Effects", "achievement", 1, false);
    AudioSource* engineSrc = AddSource(*soundGo, "Engine", "engine", 2, true);
    AudioSource* brakeSrc = AddSource(*soundGo, "Brake", "brake", 0.6f, false);
    AudioSource* traffic = AddSource(*soundGo, "Traffic", "traffic", 8, true);
    // The ambience and the music are set to play from the start; the engine source loops as well
    // but is not set to start by itself here.
    traffic->playOnAwake = true;
    AudioSource* music = AddSource(*soundGo, "Music", "music", 32, true);
    music->playOnAwake = true;
    sound->_AudioSources = {{effects, 1.0f}, {engineSrc, 0.7f}, {brakeSrc, 0.8f}, {traffic, 0.5f}};
    // Music has a list to itself, while the ambience is listed with the effects, so whatever acts
    // on one list leaves the other alone.
    sound->_MusicAudioSources = {{music, 0.35f}};
    sound->SoundAudioSource = effects;
    sound->MusicAudioSource = music;
    sound->PressureBrakeAudioSource = brakeSrc;
    sound->TrainEngineAudioSource = engineSrc;
    // BuildLevel reads this member to silence the ambience in some environments, so it must be set
    // before this function returns.
    sound->TrafficAmbiance = traffic;
    sound->AchievementSound = Clip("achievement");
    sound->LevelCompleteClip = Clip("complete");
    sound->LevelFailClip = Clip("fail");
    sound->TimesUpClip = Clip("timesup");
    sound->PressureBrakeClip = Clip("brake");
    sound->isPressureBrake = train.pressureBrake;
    return sound;
}

namespace {

// The sky's colour is what it shows from above; the ground's, kept with it, is the light the
// ground throws back up.
MaterialPtr SkyOf(std::string name, const EnvironmentDef& e) {
    MaterialPtr sky = MakeMaterial(std::move(name), "", e.skyTop);
    sky->SetColor("_GroundColor", e.groundColor);
    if (e.sun) {
        // Towards the sun; w marks that the sky shows its glow.
        const float azimuth = glm::radians(e.sun->x);
        const float elevation = glm::radians(e.sun->y);
        sky->SetColor("_SunDirection",
                      {std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                       std::cos(azimuth) * std::cos(elevation), 1.0f});
    }
    if (e.cloudCover > 0.0f) {
        sky->SetColor("_Clouds", {e.cloudCover, 0.0f, 0.0f, 0.0f});
    }
    return sky;
}

// The sounds of the running train and of each environment, under the sound manager as its
// effects. Added after everything else, so the objects the game already had keep their order.
void BuildRunningSounds(SoundManager& sound, TrainInputController* drive,
                        const std::vector<EnvBuild>& envs, const Content& content) {
    GameObject& soundGo = sound.gameObject();
    AudioSource* joints = AddSource(soundGo, "RailJoints", "joint", 0.18f, false);
    AudioSource* squeal = AddSource(soundGo, "BrakeSqueal", "squeal", 2.0f, true);
    squeal->playOnAwake = true;
    AudioSource* doors = AddSource(soundGo, "Doors", "chime", 1.6f, false);
    sound._AudioSources.push_back({joints, 1.0f});
    sound._AudioSources.push_back({squeal, 0.35f, 0.0f});
    sound._AudioSources.push_back({doors, 0.7f});
    auto* train = soundGo.AddChild("TrainSounds")->AddComponent<TrainSounds>();
    train->drive = drive;
    train->sound = &sound;
    train->joints = joints;
    train->squeal = squeal;
    train->doors = doors;
    train->jointClip = Clip("joint");
    train->chimeClip = Clip("chime");
    train->doorOpenClip = Clip("dooropen");
    train->doorCloseClip = Clip("doorclose");
    for (size_t i = 0; i < envs.size() && i < content.environments.size(); ++i) {
        const std::string& kind = content.environments[i].ambience;
        if (kind == "none") {
            continue;
        }
        AudioSource* bed =
            AddSource(soundGo, "Ambience" + content.environments[i].name, kind, 8.0f, true);
        bed->playOnAwake = true;
        sound._AudioSources.push_back({bed, 0.45f, 0.0f});  // silent until its environment shows
        auto* switcher = envs[i].root->AddComponent<EnvironmentAmbience>();
        switcher->sound = &sound;
        switcher->ambience = bed;
    }
}

}  // namespace

void BuildLevel(Scene& scene, const Content& content) {
    const EnvironmentDef& firstEnv = content.environments.front();
    scene.skybox = SkyOf("Sky", firstEnv);
    scene.fogColor = firstEnv.fogColor;

    GameObject* hub = scene.CreateRoot("GameController");
    auto* game = hub->AddComponent<GameController>();
    std::vector<EnvBuild> envs;
    for (size_t i = 0; i < content.environments.size(); ++i) {
        const auto& e = content.environments[i];
        envs.push_back(BuildEnvironment(scene, e, int(i + 1), content.train.walkSpeed));
        game->GameEnvironments.push_back(envs.back().root);
        game->GameSkyboxes.push_back(SkyOf("Sky" + e.name, e));
    }

    const TrainBuild train = BuildTrain(scene, content);
    BuildLevelCamera(scene, train, *game);
    for (size_t i = 0; i < envs.size(); ++i) {
        auto* shot = envs[i].root->AddComponent<EnvironmentShot>();
        shot->camera = game->m_VehicleCameraController;
        shot->distance = content.environments[i].camera.distance;
        shot->height = content.environments[i].camera.height;
    }
    const HudBuild hud = BuildHud(scene, content.train, train.drive);
    GameObject* starRow = BuildScreens(hud);
    BuildSequencer(*hub, content, envs, hud.timer);
    GameObject* starsGo = hub->AddChild("StarController");
    starsGo->AddComponent<StarController>()->LevelCompleteStarUI = starRow;
    BuildObjectives(scene, content);
    SoundManager* sound = BuildSound(scene, content.train);
    ConnectSettingsSound(*hud.canvas, sound);

    // An environment without traffic keeps the ambience silent while it shows.
    for (size_t i = 0; i < content.environments.size(); ++i) {
        if (!content.environments[i].traffic) {
            envs[i].root->AddComponent<QuietAmbience>()->ambience = sound->TrafficAmbiance;
        }
    }
    BuildHudParts(scene, content);
    HandScreens(scene, *hud.ui);
    BuildRunningSounds(*sound, train.drive, envs, content);
}

void HandScreens(Scene& scene, LevelsUIManager& ui) {
    for (int i = 0; i < scene.rootCount(); ++i) {
        GameObject& root = *scene.GetRoot(i);
        for (auto* drive : root.GetComponentsInChildren<TrainInputController>(true)) {
            drive->screens = &ui;
            drive->controls = {ui.speedSlider, ui.turnSlider, ui.YourSpeedUI};
        }
        for (auto* junction : root.GetComponentsInChildren<JunctionController>(true)) {
            junction->screens = &ui;
            junction->turnSlider = ui.turnSlider;
        }
        for (auto* turn : root.GetComponentsInChildren<SimpleTurnController>(true)) {
            turn->screens = &ui;
            turn->turnSlider = ui.turnSlider;
        }
        for (auto* sensor : root.GetComponentsInChildren<TriggerController>(true)) {
            sensor->m_levelsUIManager = &ui;
            sensor->slowDownWarning = ui.SlowDownUI;
        }
        for (auto* group : root.GetComponentsInChildren<PassengersController>(true)) {
            group->screens = &ui;
        }
        for (auto* drive : root.GetComponentsInChildren<DrivingTaskController>(true)) {
            drive->m_LevelsUIManager = &ui;
        }
        for (auto* stop : root.GetComponentsInChildren<PickingTaskController>(true)) {
            stop->m_LevelsUIManager = &ui;
        }
        for (auto* levels : root.GetComponentsInChildren<LevelsController>(true)) {
            levels->screens = &ui;
            ui.m_levelController = levels;  // the level keeps its end; the screens show it
        }
        for (auto* timer : root.GetComponentsInChildren<Timer>(true)) {
            timer->screens = &ui;
        }
    }
}

}  // namespace cl::content
