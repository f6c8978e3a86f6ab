#pragma once
// The game's data as loaded from content/: environments, the train, the levels and the catalogue.
// docs/CONTENT.md is the schema. Loading validates everything the game relies on and reports each
// fault as file, JSON path and what is wrong; bad content is refused before anything is built.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl::content {

enum class Turn { Left = 0, Right = 1, None = 2 };

// A point along a spline: the spline's name and the distance from its first control point.
struct TrackPlace {
    std::string spline;
    float distance = 0.0f;
};

struct SplineDef {
    std::string name;
    std::vector<glm::vec3> points;
};

struct ConnectionPoint {
    std::string spline;
    int index = 0;
};
struct ConnectionDef {
    std::vector<ConnectionPoint> points;  // in this order the follower lists the others
};

struct StopDef {
    std::string name;
    TrackPlace at;
    float side = 1.0f;  // +1: platform on the left of the spline's direction, -1: on the right
    std::vector<std::string> waiting;  // figure names ("Granny", "Child", "Man", ...)
};

struct JunctionDef {
    TrackPlace at;  // the junction zone; the prompt lies promptBefore units earlier
    Turn direction = Turn::None;
    int turnIndex = -1;
    float promptBefore = 70.0f;
};

struct SimpleTurnDef {
    TrackPlace at;
    Turn expect = Turn::None;
    bool reverse = false;  // applies when travelling in reverse
    float promptBefore = 70.0f;
    std::optional<TrackPlace> prompt;  // where the prompt stands, when not promptBefore earlier
};

struct SceneryDef {
    std::string shape = "box";  // box, cylinder, sphere, cone, plane
    glm::vec3 position{0.0f};
    glm::vec3 size{1.0f};
    float yaw = 0.0f;
    float roll = 0.0f;  // degrees about the shape's own forward axis, after the yaw
    glm::vec4 color{1.0f};
    float spin = 0.0f;  // degrees per second it keeps turning about its forward axis (sails)
    std::vector<SceneryDef> parts;  // shapes it carries, placed in its own frame; they turn with it
};

// Scenery repeated along a spline at a fixed side offset.
struct SceneryRowDef {
    std::string spline;
    float from = 0.0f, to = 0.0f, every = 50.0f, offset = 30.0f;
    std::string shape = "box";
    glm::vec3 size{10.0f};
    std::vector<glm::vec4> colors;
    float sizeJitter = 0.0f;  // fraction of height varied per item, deterministic
    std::string facade;       // empty, or a style of content/Facades.h for a row of boxes
};

struct WaterDef {
    glm::vec3 position{0.0f};
    glm::vec3 size{100.0f, 0.2f, 100.0f};
    float scrollSpeed = 0.5f;
    glm::vec4 color{0.1f, 0.4f, 0.7f, 1.0f};
};

// An assembly carried by its own followers (a ferry, a carousel); in environment 2 its listed
// parts are turned half round and re-attached.
struct AssemblyDef {
    std::string name;
    std::string spline;
    std::vector<float> followerDistances;
    float speed = 2.0f;
    std::vector<SceneryDef> parts;  // the parts that are turned
};

// How the level's camera frames the train while an environment shows: behind and above it.
struct CameraShotDef {
    float distance = 52.0f;
    float height = 15.0f;
};

struct EnvironmentDef {
    std::string file;
    std::string name;
    glm::vec4 skyTop{0.4f, 0.6f, 0.9f, 1.0f};
    glm::vec4 skyHorizon{0.8f, 0.9f, 1.0f, 1.0f};
    glm::vec4 groundColor{0.3f, 0.5f, 0.3f, 1.0f};
    glm::vec4 fogColor{0.8f, 0.85f, 0.9f, 1.0f};
    float groundSize = 3000.0f;
    bool traffic = true;
    std::string ambience = "none";  // one of kAmbienceKinds: the environment's background sound
    CameraShotDef camera;
    std::vector<SplineDef> splines;
    std::vector<ConnectionDef> connections;
    std::vector<StopDef> stops;
    std::vector<JunctionDef> junctions;
    std::vector<SimpleTurnDef> simpleTurns;
    std::vector<SceneryDef> scenery;
    std::vector<SceneryRowDef> rows;
    std::vector<WaterDef> water;
    std::optional<AssemblyDef> assembly;

    [[nodiscard]] const SplineDef* FindSpline(const std::string& name) const;
};

enum class StepKind { Driving, Picking, Character };

struct StepDef {
    StepKind kind = StepKind::Driving;
    std::string name;    // the step object's name; the kind is read from it
    std::string spline;  // empty: keep the train's track
    std::optional<float> start;
    int destination = 1;
    bool hideOtherStops = true;
    bool reverse = false;
    bool followDirection = false;
    std::vector<int> turns;
};

struct LevelDef {
    int environment = 1;
    float time = 180.0f;
    std::string objective;
    std::vector<StepDef> steps;
};

struct TrainDef {
    float followerSpacing = 25.0f;
    float carriageLength = 22.0f;
    float speedMax = 15.0f;
    float walkSpeed = 4.0f;
    std::vector<std::string> riders;
    std::vector<glm::vec3> doorWaypoints;  // in the leading carriage's local space
    bool pressureBrake = true;
};

struct TrainModelDef {
    std::string name;
    int price = 0;
    std::string livery;
    glm::vec4 color{1.0f};
    float acceleration = 0.0f, power = 0.0f, braking = 0.0f, suspension = 0.0f;
};

struct BikeDef {
    std::string name;
    int price = 0;
    glm::vec4 color{1.0f};
};

struct CatalogueDef {
    std::vector<TrainModelDef> trains;
    std::vector<BikeDef> bikes;
    std::vector<std::string> otherGames;  // three store pages
    std::string privacyPolicy;
    std::string rateUs;
    std::string moreGames;
};

struct Content {
    std::string levelsFile = "levels.json";
    std::string trainFile = "train.json";
    std::string catalogueFile = "catalogue.json";
    std::vector<EnvironmentDef> environments;
    std::vector<LevelDef> levels;
    TrainDef train;
    CatalogueDef catalogue;
};

struct ContentError {
    std::string file;
    std::string path;  // JSON pointer, e.g. /levels/3/steps/1/destination
    std::string message;
};

[[nodiscard]] std::string FormatError(const ContentError& e);

struct LoadResult {
    Content content;
    std::vector<ContentError> errors;
    [[nodiscard]] bool ok() const { return errors.empty(); }
};

// Reads and validates the content folder. Never throws; every fault is in errors.
[[nodiscard]] LoadResult LoadContent(const std::string& dir);
// The checks alone, on content already in memory.
void ValidateContent(const Content& content, std::vector<ContentError>& errors);
// The content folder shipped with the game: $COMMUTER_CONTENT, else the folder next to the binary's
// source tree (set at build time), else ./content.
[[nodiscard]] std::string DefaultContentDir();

// The polyline length of a spline's control points: a lower bound of its curve length.
[[nodiscard]] float PolylineLength(const SplineDef& s);

inline constexpr int kDampingTableSize = 16;

// An environment's background sounds; each but "none" is also the name of its clip.
inline constexpr std::string_view kAmbienceKinds[] = {"none", "city", "sea", "birds"};

// Bounds that keep loading and play finite. A content file is a few kilobytes; one of megabytes is
// not content. Scenery objects count with every part they carry, and parts nest only so deep.
inline constexpr size_t kMaxContentFileBytes = size_t(4) << 20;
inline constexpr int kMaxSceneryItems = 10000;
inline constexpr int kMaxPartDepth = 8;
// Far beyond any track (the shipped ones lie within 2 km of the origin), far below where float
// positions lose the precision a train moving centimetres a frame needs.
inline constexpr float kMaxCoordinate = 100000.0f;
// The figures a passenger can be drawn as.
inline constexpr const char* kFigureNames[] = {"Man", "Woman", "Granny", "Child"};

}  // namespace cl::content
