#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "content/Content.h"

namespace cl::content {

namespace {

// Bounds that keep play finite. A level's time is counted down in whole seconds by an int; a day
// is far above any level and far below where that conversion breaks. Scenery counts stay well
// above what the shipped environments place (about 100 objects each) and far below what would
// stall loading a level.
constexpr float kMaxLevelSeconds = 86400.0f;
constexpr float kMaxCameraDistance = 500.0f;
constexpr double kMaxRowItems = 2000.0;

// Scenery objects with every part they carry, counted without recursion (content made in code
// skips the loader's depth bound).
double CountWithParts(const std::vector<SceneryDef>& list) {
    double n = 0.0;
    std::vector<const std::vector<SceneryDef>*> pending{&list};
    while (!pending.empty()) {
        const std::vector<SceneryDef>* l = pending.back();
        pending.pop_back();
        n += double(l->size());
        for (const SceneryDef& s : *l) {
            if (!s.parts.empty()) {
                pending.push_back(&s.parts);
            }
        }
    }
    return n;
}

bool IsFigure(const std::string& name) {
    return std::find(std::begin(kFigureNames), std::end(kFigureNames), name) !=
           std::end(kFigureNames);
}

std::string FigureList() {
    std::string out;
    for (const char* f : kFigureNames) {
        out += (out.empty() ? "" : ", ") + std::string(f);
    }
    return out;
}

// Makes the path of one array element: At("/rows", 3) gives "/rows/3", to which callers add a
// member such as "/every".
std::string At(const char* base, size_t i) {
    return std::string(base) + "/" + std::to_string(i);
}

// Serves stops, junctions, turn checks and their prompts. The path names the place itself, and the
// bad member is added here.
void CheckPlace(const EnvironmentDef& env, const TrackPlace& place, const std::string& path,
                std::vector<ContentError>& errors) {
    const SplineDef* s = env.FindSpline(place.spline);
    // The distance can only be judged against a spline's length, so an unknown spline gives one
    // error and ends the check.
    if (s == nullptr) {
        errors.push_back({env.file, path + "/spline", "names no spline of this environment"});
        return;
    }
    // Written as "not inside" so that a NaN distance, which fails both comparisons, is reported
    // too. Both ends count as inside: on a spline 100 long, 0 and 100 pass and 100.5 does not.
    if (!(place.distance >= 0.0f && place.distance <= PolylineLength(*s))) {
        errors.push_back({env.file, path + "/distance", "lies outside the spline"});
    }
}

// How many objects a row places (the scene builder steps from `from` by `every` up to `to` or
// the spline's end); nothing when its bounds are not usable, which has been reported.
std::optional<double> CheckRow(const EnvironmentDef& env, size_t i,
                               std::vector<ContentError>& errors) {
    const SceneryRowDef& row = env.rows[i];
    const std::string p = At("/rows", i);
    // The scene builder picks a colour by remainder of the palette's size, so an empty palette
    // would divide by zero. The count does not depend on colours, so checking goes on.
    if (row.colors.empty()) {
        errors.push_back({env.file, p + "/colors", "needs at least one colour"});
    }
    const SplineDef* s = env.FindSpline(row.spline);
    if (s == nullptr) {
        errors.push_back({env.file, p + "/spline", "names no spline of this environment"});
        return std::nullopt;
    }
    const float length = PolylineLength(*s);
    // A row may start exactly at the spline's end, where it places one object. The message cuts
    // the length to whole units, so 99.6 reads as 99.
    if (!(row.from >= 0.0f && row.from <= length)) {
        errors.push_back({env.file, p + "/from",
                          "lies outside the spline (0 to " + std::to_string(int(length)) + ")"});
        return std::nullopt;
    }
    // An end beyond the spline is accepted, since it is cut to the length below. An end equal to
    // the start gives a single object.
    if (!(row.to >= row.from)) {
        errors.push_back({env.file, p + "/to", "must not lie before \"from\""});
        return std::nullopt;
    }
    const float end = std::min(row.to, length);
    // A step too small to move a float at the row's end would never get there.
    if (!(row.every > 0.0f) || end + row.every == end) {
        errors.push_back({env.file, p + "/every", "is too small to advance along the spline"});
        return std::nullopt;
    }
    // The object at the start adds the one: from 10 to 50 by 20 gives floor(40 / 20) + 1 = 3
    // objects, at 10, 30 and 50.
    const double count = std::floor((double(end) - double(row.from)) / double(row.every)) + 1.0;
    // An oversized row returns nothing, so it is reported here and does not also push the
    // environment's total over its limit.
    if (count > kMaxRowItems) {
        errors.push_back({env.file, p + "/every",
                          "places " + std::to_string(int64_t(count)) +
                              " objects; a row holds at most " +
                              std::to_string(int(kMaxRowItems))});
        return std::nullopt;
    }
    return count;
}

void ValidateRows(const EnvironmentDef& env, std::vector<ContentError>& errors) {
    double total = CountWithParts(env.scenery);
    for (size_t i = 0; i < env.rows.size(); ++i) {
        total += CheckRow(env, i, errors).value_or(0.0);
    }
    if (total > kMaxSceneryItems) {
        errors.push_back({env.file, "/rows",
                          "the scenery and rows place " + std::to_string(int64_t(total)) +
                              " objects; an environment holds at most " +
                              std::to_string(kMaxSceneryItems)});
    }
}

// The sky's and the ground's look: a cover outside 0..1 or a sun below the horizon would draw a
// sky that is not one, and an unknown surface would silently show plain ground.
void ValidateLook(const EnvironmentDef& env, std::vector<ContentError>& errors) {
    if (!(env.cloudCover >= 0.0f && env.cloudCover <= 1.0f)) {
        errors.push_back({env.file, "/sky/cover", "must be from 0 (clear) to 1 (overcast)"});
    }
    if (env.sun) {
        if (!(std::fabs(env.sun->x) <= 360.0f)) {
            errors.push_back(
                {env.file, "/sky/sun/0", "the azimuth must be from -360 to 360 degrees"});
        }
        if (!(env.sun->y > 0.0f && env.sun->y <= 90.0f)) {
            errors.push_back(
                {env.file, "/sky/sun/1", "the elevation must be above 0 and at most 90 degrees"});
        }
    }
    if (!env.surface.empty() && std::find(std::begin(kGroundSurfaces), std::end(kGroundSurfaces),
                                          env.surface) == std::end(kGroundSurfaces)) {
        std::string list;
        for (const char* s : kGroundSurfaces) {
            list += (list.empty() ? "\"" : ", \"") + std::string(s) + "\"";
        }
        errors.push_back({env.file, "/surface", "must be one of " + list});
    }
}

void ValidateEnvironment(const EnvironmentDef& env, std::vector<ContentError>& errors) {
    ValidateLook(env, errors);
    std::set<std::string> names;
    for (size_t i = 0; i < env.splines.size(); ++i) {
        const auto& s = env.splines[i];
        if (!names.insert(s.name).second) {
            errors.push_back(
                {env.file, At("/splines", i) + "/name", "repeats another spline's name"});
        }
        if (s.points.size() < 2) {
            errors.push_back({env.file, At("/splines", i) + "/points", "needs at least 2 points"});
        }
        for (size_t k = 0; k < s.points.size(); ++k) {
            const glm::vec3& q = s.points[k];
            // A point far out (1e30) ended the level the moment it began; no track needs one
            // beyond kMaxCoordinate.
            if (!(std::fabs(q.x) <= kMaxCoordinate && std::fabs(q.y) <= kMaxCoordinate &&
                  std::fabs(q.z) <= kMaxCoordinate)) {
                errors.push_back({env.file, At("/splines", i) + "/points/" + std::to_string(k),
                                  "lies more than " + std::to_string(int(kMaxCoordinate)) +
                                      " metres from the origin"});
            }
        }
    }
    if (env.splines.empty()) {
        errors.push_back({env.file, "/splines", "needs at least one spline"});
    }
    for (size_t i = 0; i < env.connections.size(); ++i) {
        const auto& c = env.connections[i];
        if (c.points.size() < 2) {
            errors.push_back(
                {env.file, At("/connections", i), "joins fewer than 2 control points"});
        }
        for (size_t k = 0; k < c.points.size(); ++k) {
            const std::string p = At("/connections", i) + "/" + std::to_string(k);
            const SplineDef* s = env.FindSpline(c.points[k].spline);
            if (s == nullptr) {
                errors.push_back({env.file, p + "/spline", "names no spline of this environment"});
            } else if (c.points[k].index < 0 || c.points[k].index >= int(s->points.size())) {
                errors.push_back({env.file, p + "/point", "is not a control point of that spline"});
            }
        }
    }
    if (env.stops.empty()) {
        errors.push_back({env.file, "/stops", "needs at least one bus stop"});
    }
    for (size_t i = 0; i < env.stops.size(); ++i) {
        CheckPlace(env, env.stops[i].at, At("/stops", i) + "/at", errors);
        if (env.stops[i].waiting.empty()) {
            // Boarding completes only when someone boards: an empty platform never offers the
            // close-door button.
            errors.push_back(
                {env.file, At("/stops", i) + "/waiting", "needs at least one passenger"});
        }
        for (size_t k = 0; k < env.stops[i].waiting.size(); ++k) {
            if (!IsFigure(env.stops[i].waiting[k])) {
                errors.push_back({env.file, At("/stops", i) + "/waiting/" + std::to_string(k),
                                  "must be one of " + FigureList()});
            }
        }
    }
    for (size_t i = 0; i < env.junctions.size(); ++i) {
        CheckPlace(env, env.junctions[i].at, At("/junctions", i) + "/at", errors);
    }
    for (size_t i = 0; i < env.simpleTurns.size(); ++i) {
        CheckPlace(env, env.simpleTurns[i].at, At("/turnChecks", i) + "/at", errors);
        if (env.simpleTurns[i].prompt) {
            CheckPlace(env, *env.simpleTurns[i].prompt, At("/turnChecks", i) + "/prompt", errors);
        }
    }
    ValidateRows(env, errors);
    if (env.assembly) {
        const SplineDef* s = env.FindSpline(env.assembly->spline);
        if (s == nullptr) {
            errors.push_back({env.file, "/assembly/spline", "names no spline of this environment"});
        }
        if (env.assembly->parts.empty()) {
            errors.push_back({env.file, "/assembly/parts", "needs at least one part to turn"});
        }
    }
}

// Splines a train starting on `start` can reach through connections.
std::set<std::string> Reachable(const EnvironmentDef& env, const std::string& start) {
    // The starting spline is in the result from the outset, even when no connection touches it.
    std::set<std::string> seen{start};
    bool grew = true;
    // Passes repeat until one adds nothing, because connections may be listed in any order.
    // Starting on A with B-C listed before A-B, the first pass adds B, the second adds C and the
    // third ends the loop.
    while (grew) {
        grew = false;
        for (const auto& c : env.connections) {
            bool touches = false;
            for (const auto& p : c.points) {
                touches = touches || seen.count(p.spline);
            }
            if (!touches) {
                continue;
            }
            for (const auto& p : c.points) {
                // The insert stands on the left of the "or" so that it runs for each point; the
                // other way round it would be skipped once grew is true.
                grew = seen.insert(p.spline).second || grew;
            }
        }
    }
    return seen;
}

// Looks at the whole network reachable from the given spline, whichever direction the train takes,
// and leaves connections outside it alone.
void CheckThreeWayConnections(const EnvironmentDef& env, const std::string& spline,
                              std::vector<ContentError>& errors) {
    const auto reach = Reachable(env, spline);
    for (size_t c = 0; c < env.connections.size(); ++c) {
        bool touches = false;
        for (const auto& cp : env.connections[c].points) {
            touches = touches || reach.count(cp.spline);
        }
        if (touches && env.connections[c].points.size() < 3) {
            errors.push_back({env.file, At("/connections", c),
                              "joins fewer than 3 control points, but level 10 follows "
                              "the second other one"});
        }
    }
}

void ValidateLevelSteps(const Content& content, size_t i, const EnvironmentDef& env,
                        std::vector<ContentError>& errors) {
    const std::string& lf = content.levelsFile;
    const LevelDef& level = content.levels[i];
    const std::string p = At("/levels", i);
    std::string spline;  // the track the train is on when each step starts
    bool placed = false;
    bool anyTask = false;
    bool anyStop = false;
    if (level.steps.empty()) {
        // Nothing to do is done at once: three stars and the pay for nothing.
        errors.push_back({lf, p + "/steps", "needs at least one step"});
        return;
    }
    for (size_t k = 0; k < level.steps.size(); ++k) {
        const StepDef& s = level.steps[k];
        const std::string q = p + "/steps/" + std::to_string(k);
        if (s.kind == StepKind::Character) {
            continue;
        }
        anyTask = true;
        anyStop = anyStop || s.kind == StepKind::Picking;
        if (s.destination < 1 || s.destination > int(env.stops.size())) {
            errors.push_back({lf, q + "/stop",
                              "must be a stop number from 1 to " +
                                  std::to_string(env.stops.size()) + " of " + env.file});
        }
        if (!s.spline.empty()) {
            const SplineDef* sd = env.FindSpline(s.spline);
            if (sd == nullptr) {
                errors.push_back({lf, q + "/spline", "names no spline of " + env.file});
            } else {
                if (spline.empty()) {
                    spline = s.spline;
                }
                if (s.start && !(*s.start >= 0.0f && *s.start <= PolylineLength(*sd))) {
                    errors.push_back({lf, q + "/start", "lies outside the spline"});
                }
            }
        }
        placed = placed || s.start.has_value();
        for (size_t m = 0; m < s.turns.size(); ++m) {
            if (s.turns[m] < 0 || s.turns[m] >= int(env.junctions.size())) {
                errors.push_back({lf, q + "/turns/" + std::to_string(m),
                                  "is not a junction index of " + env.file});
            }
        }
        // Level 10 follows the second other control point at every connection it reaches.
        if (i + 1 == 10 && s.followDirection && !spline.empty()) {
            CheckThreeWayConnections(env, spline, errors);
        }
    }
    if (anyTask && spline.empty()) {
        errors.push_back(
            {lf, p + "/steps/0/spline", "the first step must name the train's spline"});
    }
    if (anyTask && !placed) {
        errors.push_back({lf, p + "/steps/0/start", "the first step must place the train"});
    }
    if (!anyStop) {
        // A level is a run between stops; without one it ends with no passenger carried.
        errors.push_back({lf, p + "/steps", "needs at least one \"stop\" step"});
    }
}

void ValidateLevels(const Content& content, std::vector<ContentError>& errors) {
    const std::string& lf = content.levelsFile;
    if (content.levels.empty()) {
        errors.push_back({lf, "/levels", "needs at least one level"});
    }
    const int envCount = int(content.environments.size());
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const LevelDef& level = content.levels[i];
        const std::string p = At("/levels", i);
        // Environment numbers start at 1. The level is skipped on a bad number, because the lookup
        // below subtracts 1 and uses the result as an index.
        if (level.environment < 1 || level.environment > envCount) {
            errors.push_back(
                {lf, p + "/environment",
                 "must be an environment number from 1 to " + std::to_string(envCount)});
            continue;
        }
        // The negated range also rejects NaN, which would slip through a plain "too low or too
        // high" test.
        if (!(level.time > 0.0f && level.time <= kMaxLevelSeconds)) {
            errors.push_back({lf, p + "/time",
                              "must be above 0 and at most " +
                                  std::to_string(int(kMaxLevelSeconds)) + " seconds"});
        }
        ValidateLevelSteps(content, i, content.environments[size_t(level.environment - 1)], errors);
    }
}

void ValidateTrainAndCatalogue(const Content& content, std::vector<ContentError>& errors) {
    const TrainDef& t = content.train;
    if (!(t.speedMax > 0.0f) || t.speedMax >= float(kDampingTableSize)) {
        errors.push_back({content.trainFile, "/speedMax",
                          "must lie above 0 and below " + std::to_string(kDampingTableSize) +
                              ", the end of the damping table"});
    }
    // Passengers walk at walkSpeed: at 0 or below nobody ever boards.
    if (!(t.walkSpeed > 0.0f)) {
        errors.push_back({content.trainFile, "/walkSpeed", "must be above 0"});
    }
    if (!(t.carriageLength > 0.0f)) {
        errors.push_back({content.trainFile, "/carriageLength", "must be above 0"});
    }
    for (size_t i = 0; i < t.riders.size(); ++i) {
        if (!IsFigure(t.riders[i])) {
            errors.push_back(
                {content.trainFile, At("/riders", i), "must be one of " + FigureList()});
        }
    }
    if (t.doorWaypoints.empty()) {
        errors.push_back({content.trainFile, "/doorWaypoints", "needs at least one waypoint"});
    }
    if (t.riders.empty()) {
        errors.push_back({content.trainFile, "/riders", "needs at least one riding passenger"});
    }
    const CatalogueDef& c = content.catalogue;
    const std::string& cf = content.catalogueFile;
    if (c.trains.empty()) {
        errors.push_back({cf, "/trains", "needs at least one train"});
    }
    for (size_t i = 0; i < c.trains.size(); ++i) {
        if (c.trains[i].price < 0) {
            errors.push_back({cf, At("/trains", i) + "/price", "must not be negative"});
        }
        if (i > 0 && c.trains[i].price < c.trains[i - 1].price) {
            errors.push_back(
                {cf, At("/trains", i) + "/price", "must not be below the previous train's"});
        }
        for (float v : {c.trains[i].acceleration, c.trains[i].power, c.trains[i].braking,
                        c.trains[i].suspension}) {
            if (v < 0.0f || v > 1.0f) {
                errors.push_back({cf, At("/trains", i) + "/specs", "bars must lie from 0 to 1"});
                break;
            }
        }
    }
    if (c.bikes.size() != 4) {
        errors.push_back({cf, "/bikes", "the bicycle screen shows exactly 4 bicycles"});
    }
    if (c.otherGames.size() != 3) {
        errors.push_back({cf, "/links/otherGames", "needs exactly 3 store pages"});
    }
}

// A shot from in front of the train or from under the ground shows nothing of the drive.
void ValidateCameraShot(const EnvironmentDef& env, std::vector<ContentError>& errors) {
    if (!(env.camera.distance > 0.0f && env.camera.distance <= kMaxCameraDistance)) {
        errors.push_back(
            {env.file, "/camera/distance",
             "must be above 0 and at most " + std::to_string(int(kMaxCameraDistance)) + " metres"});
    }
    if (!(env.camera.height > 0.0f && env.camera.height <= kMaxCameraDistance)) {
        errors.push_back(
            {env.file, "/camera/height",
             "must be above 0 and at most " + std::to_string(int(kMaxCameraDistance)) + " metres"});
    }
}

}  // namespace

// Adds to the given list without clearing it, so a caller who wants to read "empty" as "passed"
// must hand in an empty list.
void ValidateContent(const Content& content, std::vector<ContentError>& errors) {
    for (const auto& env : content.environments) {
        ValidateEnvironment(env, errors);
        ValidateCameraShot(env, errors);
    }
    ValidateLevels(content, errors);
    ValidateTrainAndCatalogue(content, errors);
}

}  // namespace cl::content
