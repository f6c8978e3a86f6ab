#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/Facades.h"
#include "platform/core/InputFile.h"

#ifndef COMMUTER_SOURCE_CONTENT_DIR
// Used when the build sets no directory. It is relative to the working directory, so
// DefaultContentDir then ends up with "content" whether or not game.json is found there.
#define COMMUTER_SOURCE_CONTENT_DIR "content"
#endif

namespace cl::content {

using nlohmann::json;

namespace {

// Reads typed fields from one JSON file, recording a fault for each field that is missing or of
// the wrong type, with its JSON path.
class Reader {
public:
    Reader(std::string file, std::vector<ContentError>& errors)
        : file_(std::move(file)), errors_(errors) {}

    // Paths are built by adding "/" and a key to the parent's path, so the root is the empty
    // string. An empty path is reported as "/" to keep the message readable.
    void Fail(const std::string& path, const std::string& message) {
        errors_.push_back({file_, path.empty() ? "/" : path, message});
    }

    // The lookup behind the typed getters. It returns a pointer into the parsed document, valid
    // only while that document lives, or null when there is nothing to read. A non-object parent
    // is a fault even for an optional key, so one misplaced value can be reported once per field
    // asked of it. An explicit JSON null counts as present and is left to the caller's type check.
    const json* Get(const json& obj, const std::string& path, const char* key, bool required) {
        if (!obj.is_object()) {
            Fail(path, "expected an object");
            return nullptr;
        }
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) {
                Fail(path + "/" + key, "is missing");
            }
            return nullptr;
        }
        return &*it;
    }

    // A null from Get needs no further report: the fault is already recorded, or the key was
    // optional. The fallback covers both that case and a wrong type. Note that the key is required
    // unless the caller says otherwise.
    std::string String(const json& obj, const std::string& path, const char* key,
                       bool required = true, std::string fallback = {}) {
        const json* v = Get(obj, path, key, required);
        if (v == nullptr) {
            return fallback;
        }
        if (!v->is_string()) {
            Fail(path + "/" + key, "must be a string");
            return fallback;
        }
        return v->get<std::string>();
    }

    // Whole numbers are accepted too, so 15 and 15.0 both read as 15.0f. Range limits are left to
    // the caller.
    float Number(const json& obj, const std::string& path, const char* key, bool required,
                 float fallback) {
        const json* v = Get(obj, path, key, required);
        if (v == nullptr) {
            return fallback;
        }
        if (!v->is_number()) {
            Fail(path + "/" + key, "must be a number");
            return fallback;
        }
        return v->get<float>();
    }

    int Int(const json& obj, const std::string& path, const char* key, bool required,
            int fallback) {
        const json* v = Get(obj, path, key, required);
        if (v == nullptr) {
            return fallback;
        }
        // This tests how the number is written, not its value: 2.0 parses as floating point and is
        // refused, while 2 is accepted.
        if (!v->is_number_integer()) {
            Fail(path + "/" + key, "must be a whole number");
            return fallback;
        }
        // Read as 64 bits first, so that 3000000000 is still intact when compared with the 32-bit
        // limits. Reading straight into an int would lose the excess before it could be noticed.
        const auto wide = v->get<int64_t>();
        if (wide < INT32_MIN || wide > INT32_MAX) {
            Fail(path + "/" + key, "does not fit a 32-bit integer");
            return fallback;
        }
        return int(wide);
    }

    // Has no required flag: a missing key quietly gives the fallback, and only a value of another
    // type is a fault. 0 and 1 are not taken as booleans.
    bool Bool(const json& obj, const std::string& path, const char* key, bool fallback) {
        const json* v = Get(obj, path, key, false);
        if (v == nullptr) {
            return fallback;
        }
        if (!v->is_boolean()) {
            Fail(path + "/" + key, "must be true or false");
            return fallback;
        }
        return v->get<bool>();
    }

    // Checks a value already in hand, such as an array element, where path names the element
    // itself. A malformed value gives the zero vector, so lists keep one entry per element.
    glm::vec3 Vec3(const json& v, const std::string& path) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
            !v[2].is_number()) {
            Fail(path, "must be [x, y, z]");
            return glm::vec3(0.0f);
        }
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // The fallback serves only a missing key or a non-object parent. A value that is present but
    // malformed gives the zero vector from the overload above, along with its fault.
    glm::vec3 Vec3(const json& obj, const std::string& path, const char* key, bool required,
                   glm::vec3 fallback) {
        const json* v = Get(obj, path, key, required);
        return v ? Vec3(*v, path + "/" + key) : fallback;
    }

    // "#rrggbb" or "#rrggbbaa".
    glm::vec4 Color(const json& v, const std::string& path) {
        // The length and digit tests come before the conversion, so stoi is handed two hex digits
        // each time and has no reason to throw. For "#ff8000", byte(1) is 255/255 = 1.0, byte(3)
        // is 128/255 = about 0.502 and byte(5) is 0, with alpha 1.0 because there are only seven
        // characters.
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto byte = [&](size_t i) {
                    return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
                };
                return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            }
        }
        Fail(path, "must be a colour \"#rrggbb\"");
        return glm::vec4(1.0f);
    }

    // As with Vec3, the fallback is for an absent key; a malformed colour becomes white instead.
    glm::vec4 Color(const json& obj, const std::string& path, const char* key, bool required,
                    glm::vec4 fallback) {
        const json* v = Get(obj, path, key, required);
        return v ? Color(*v, path + "/" + key) : fallback;
    }

    // Null means either absent or not an array, so callers need a single test before looping. An
    // empty array is returned as it is and accepted here.
    const json* Array(const json& obj, const std::string& path, const char* key, bool required) {
        const json* v = Get(obj, path, key, required);
        if (v != nullptr && !v->is_array()) {
            Fail(path + "/" + key, "must be an array");
            return nullptr;
        }
        return v;
    }

    // The key is required, yet its fallback is "none", so a missing key is reported once by String
    // and does not trigger the spelling fault as well. Matching is case-sensitive: "Left" is a
    // fault and gives Turn::None.
    Turn TurnValue(const json& obj, const std::string& path, const char* key) {
        const std::string s = String(obj, path, key, true, "none");
        if (s == "left") {
            return Turn::Left;
        }
        if (s == "right") {
            return Turn::Right;
        }
        if (s != "none") {
            Fail(path + "/" + key, "must be \"left\", \"right\" or \"none\"");
        }
        return Turn::None;
    }

    // The place itself and both of its fields are required. Callers with an optional place must
    // test for the key first, as ReadTurnChecks does. Whether the spline exists and the distance
    // lies on it is not checked here.
    TrackPlace Place(const json& obj, const std::string& path, const char* key) {
        TrackPlace p;
        const json* v = Get(obj, path, key, true);
        if (v == nullptr) {
            return p;
        }
        const std::string sub = path + "/" + key;
        p.spline = String(*v, sub, "spline");
        p.distance = Number(*v, sub, "distance", true, 0.0f);
        return p;
    }

    const std::string& file() const { return file_; }

    // Scenery objects read so far in this file, parts included; past kMaxSceneryItems nothing
    // more is read (one fault says so), so a file of millions of parts costs nothing further.
    bool CountScenery(const std::string& path) {
        if (++sceneryCount_ <= kMaxSceneryItems) {
            return true;
        }
        if (!sceneryFull_) {
            sceneryFull_ = true;
            Fail(path, "the scenery holds more than " + std::to_string(kMaxSceneryItems) +
                           " objects, parts included; an environment holds at most " +
                           std::to_string(kMaxSceneryItems));
        }
        return false;
    }
    [[nodiscard]] int sceneryCount() const { return std::min(sceneryCount_, kMaxSceneryItems); }

private:
    std::string file_;
    std::vector<ContentError>& errors_;
    int sceneryCount_ = 0;
    bool sceneryFull_ = false;
};

// "line L, column C" of a byte offset in the text.
std::string LineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where and why the text is not JSON: "line L, column C: <the parser's reason>", found by a second
// pass that builds nothing. The parser's own text also quotes the last token read, which may be
// megabytes long; the reason alone is kept, and cut.
std::string SyntaxError(const std::string& text) {
    struct Find : json::json_sax_t {
        size_t at = 0;
        std::string why;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&,
                         const json::exception& e) override {
            at = position;
            why = e.what();
            return false;
        }
    } find;
    json::sax_parse(text, &find);
    std::string why = find.why;
    if (const auto colon = why.find(": ", why.find("parse error")); colon != std::string::npos) {
        why = why.substr(colon + 2);  // after "[json.exception...] parse error at line L, column C"
    }
    why = why.substr(0, why.find("; last read"));
    if (why.size() > 160) {
        why = why.substr(0, 160) + "...";
    }
    // The parser counts the byte it stopped at from 1.
    return LineAndColumn(text, find.at == 0 ? 0 : find.at - 1) + (why.empty() ? "" : ": " + why);
}

std::optional<json> ReadJson(const std::filesystem::path& path, const std::string& name,
                             std::vector<ContentError>& errors) {
    // A FIFO or a device named here would block or never end; a directory is not a file.
    const InputFile file = ReadInputFile(path, kMaxContentFileBytes);
    if (!file.ok()) {
        errors.push_back({name, "/", "cannot be read: " + file.problem()});
        return std::nullopt;
    }
    json j = json::parse(file.bytes, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        errors.push_back({name, "/", "is not valid JSON: " + SyntaxError(file.bytes)});
        return std::nullopt;
    }
    return j;
}

SceneryDef ReadScenery(Reader& r, const json& v, const std::string& p, int depth = 0) {
    SceneryDef s;
    s.shape = r.String(v, p, "shape", false, "box");
    s.position = r.Vec3(v, p, "at", true, glm::vec3(0.0f));
    s.size = r.Vec3(v, p, "size", true, glm::vec3(1.0f));
    s.yaw = r.Number(v, p, "yaw", false, 0.0f);
    s.roll = r.Number(v, p, "roll", false, 0.0f);
    s.color = r.Color(v, p, "color", false, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    s.spin = r.Number(v, p, "spin", false, 0.0f);
    if (const json* parts = r.Array(v, p, "parts", false); parts != nullptr && !parts->empty()) {
        if (depth >= kMaxPartDepth) {
            // Reading recurses once per level; this bound keeps it far from the stack's end.
            r.Fail(p + "/parts",
                   "parts nest deeper than " + std::to_string(kMaxPartDepth) + " levels");
        } else {
            for (size_t k = 0; k < parts->size(); ++k) {
                const std::string q = p + "/parts/" + std::to_string(k);
                if (!r.CountScenery(q)) {
                    break;
                }
                s.parts.push_back(ReadScenery(r, (*parts)[k], q, depth + 1));
            }
        }
    }
    static const std::set<std::string> kShapes{"box", "cylinder", "sphere", "cone", "plane"};
    if (!kShapes.count(s.shape)) {
        r.Fail(p + "/shape", "must be box, cylinder, sphere, cone or plane");
    }
    return s;
}

// "splines" is required, but an empty list or a spline without points passes this stage. A bad
// point is kept as the zero vector, so the indices of the points after it do not shift.
void ReadSplines(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "splines", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/splines/" + std::to_string(i);
            SplineDef s;
            s.name = r.String((*a)[i], p, "name");
            if (const json* pts = r.Array((*a)[i], p, "points", true)) {
                for (size_t k = 0; k < pts->size(); ++k) {
                    s.points.push_back(r.Vec3((*pts)[k], p + "/points/" + std::to_string(k)));
                }
            }
            e.splines.push_back(std::move(s));
        }
    }
}

// Each connection is a bare array of {spline, point} objects, not an object with a key. Point
// order is preserved, because ConnectionDef gives it a meaning.
void ReadConnections(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "connections", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/connections/" + std::to_string(i);
            ConnectionDef c;
            if (!(*a)[i].is_array()) {
                r.Fail(p, "must be an array of {spline, point}");
                // Skipping an entry shifts the ones after it in e.connections. The recorded fault
                // keeps ValidateContent from running on the shortened list.
                continue;
            }
            for (size_t k = 0; k < (*a)[i].size(); ++k) {
                const std::string q = p + "/" + std::to_string(k);
                // Braces evaluate their items left to right, so a fault in "spline" is listed
                // before one in "point" of the same entry.
                c.points.push_back(
                    {r.String((*a)[i][k], q, "spline"), r.Int((*a)[i][k], q, "point", true, 0)});
            }
            e.connections.push_back(std::move(c));
        }
    }
}

// "waiting" is required even at a stop where nobody waits; such a stop gives an empty array.
void ReadStops(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "stops", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/stops/" + std::to_string(i);
            StopDef s;
            s.name = r.String((*a)[i], p, "name");
            s.at = r.Place((*a)[i], p, "at");
            const std::string side = r.String((*a)[i], p, "platform", false, "left");
            if (side != "left" && side != "right") {
                r.Fail(p + "/platform", "must be \"left\" or \"right\"");
            }
            // Maps the word to the sign that StopDef uses: "right" gives -1, and "left" or a
            // missing key gives +1. A misspelt word also gives +1, but its fault is already
            // recorded.
            s.side = side == "right" ? -1.0f : 1.0f;
            if (const json* w = r.Array((*a)[i], p, "waiting", true)) {
                for (size_t k = 0; k < w->size(); ++k) {
                    if (!(*w)[k].is_string()) {
                        r.Fail(p + "/waiting/" + std::to_string(k), "must be a figure name");
                        continue;
                    }
                    s.waiting.push_back((*w)[k].get<std::string>());
                }
            }
            e.stops.push_back(std::move(s));
        }
    }
}

// The fallback for promptBefore is the member's own default, so an entry that leaves it out keeps
// the 70 units set in JunctionDef, and changing that number there is enough. Without "turnIndex"
// the index stays -1.
void ReadJunctions(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "junctions", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/junctions/" + std::to_string(i);
            JunctionDef d;
            d.at = r.Place((*a)[i], p, "at");
            d.direction = r.TurnValue((*a)[i], p, "turn");
            d.turnIndex = r.Int((*a)[i], p, "turnIndex", false, -1);
            d.promptBefore = r.Number((*a)[i], p, "promptBefore", false, d.promptBefore);
            e.junctions.push_back(d);
        }
    }
}

// The JSON key "turnChecks" fills simpleTurns. "travel" must be written out; the fallback
// "forward" only avoids a second fault when it is missing.
void ReadTurnChecks(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "turnChecks", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/turnChecks/" + std::to_string(i);
            SimpleTurnDef d;
            d.at = r.Place((*a)[i], p, "at");
            d.expect = r.TurnValue((*a)[i], p, "expect");
            const std::string dir = r.String((*a)[i], p, "travel", true, "forward");
            if (dir != "forward" && dir != "reverse") {
                r.Fail(p + "/travel", "must be \"forward\" or \"reverse\"");
            }
            d.reverse = dir == "reverse";
            d.promptBefore = r.Number((*a)[i], p, "promptBefore", false, d.promptBefore);
            // Place treats its key as required, so presence is tested first. Without this test
            // each entry lacking a prompt would be a fault, and d.prompt could not stay empty to
            // mean that promptBefore applies.
            if (r.Get((*a)[i], p, "prompt", false)) {
                d.prompt = r.Place((*a)[i], p, "prompt");
            }
            e.simpleTurns.push_back(d);
        }
    }
}

void ReadSceneryList(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "scenery", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/scenery/" + std::to_string(i);
            if (!r.CountScenery(p)) {
                break;
            }
            e.scenery.push_back(ReadScenery(r, (*a)[i], p));
        }
    }
}

void ReadRows(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "rows", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/rows/" + std::to_string(i);
            const json& v = (*a)[i];
            SceneryRowDef row;
            row.spline = r.String(v, p, "spline");
            row.from = r.Number(v, p, "from", true, 0.0f);
            row.to = r.Number(v, p, "to", true, 0.0f);
            row.every = r.Number(v, p, "every", true, 50.0f);
            row.offset = r.Number(v, p, "offset", true, 30.0f);
            row.shape = r.String(v, p, "shape", false, "box");
            row.size = r.Vec3(v, p, "size", true, row.size);
            row.sizeJitter = r.Number(v, p, "jitter", false, 0.0f);
            row.facade = r.String(v, p, "facade", false, "");
            if (!row.facade.empty() && FindFacade(row.facade) == nullptr) {
                std::string names;
                for (const FacadeStyle& style : kFacadeStyles) {
                    names += (names.empty() ? "\"" : ", \"") + std::string(style.name) + "\"";
                }
                r.Fail(p + "/facade", "must be one of " + names);
                row.facade.clear();
            } else if (!row.facade.empty() && row.shape != "box") {
                r.Fail(p + "/facade",
                       "needs a row of boxes (this row's shape is \"" + row.shape + "\")");
                row.facade.clear();
            }
            if (const json* c = r.Array(v, p, "colors", true)) {
                for (size_t k = 0; k < c->size(); ++k) {
                    row.colors.push_back(r.Color((*c)[k], p + "/colors/" + std::to_string(k)));
                }
            }
            if (row.every <= 0.0f) {
                r.Fail(p + "/every", "must be above 0");
                row.every = 50.0f;
            }
            e.rows.push_back(std::move(row));
        }
    }
}

void ReadWater(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* a = r.Array(j, "", "water", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/water/" + std::to_string(i);
            WaterDef w;
            w.position = r.Vec3((*a)[i], p, "at", true, w.position);
            w.size = r.Vec3((*a)[i], p, "size", true, w.size);
            w.scrollSpeed = r.Number((*a)[i], p, "scrollSpeed", false, w.scrollSpeed);
            w.color = r.Color((*a)[i], p, "color", false, w.color);
            e.water.push_back(w);
        }
    }
}

void ReadAssembly(Reader& r, const json& j, EnvironmentDef& e) {
    if (const json* v = r.Get(j, "", "assembly", false)) {
        AssemblyDef as;
        as.name = r.String(*v, "/assembly", "name");
        as.spline = r.String(*v, "/assembly", "spline");
        as.speed = r.Number(*v, "/assembly", "speed", false, as.speed);
        if (const json* d = r.Array(*v, "/assembly", "followers", true)) {
            for (size_t k = 0; k < d->size(); ++k) {
                if (!(*d)[k].is_number()) {
                    r.Fail("/assembly/followers/" + std::to_string(k), "must be a distance");
                    continue;
                }
                as.followerDistances.push_back((*d)[k].get<float>());
            }
        }
        if (const json* parts = r.Array(*v, "/assembly", "parts", true)) {
            for (size_t k = 0; k < parts->size(); ++k) {
                const std::string p = "/assembly/parts/" + std::to_string(k);
                if (!r.CountScenery(p)) {
                    break;
                }
                as.parts.push_back(ReadScenery(r, (*parts)[k], p));
            }
        }
        e.assembly = std::move(as);
    }
}

EnvironmentDef ReadEnvironment(Reader& r, const json& j) {
    EnvironmentDef e;
    e.file = r.file();
    e.name = r.String(j, "", "name");
    if (const json* sky = r.Get(j, "", "sky", true)) {
        e.skyTop = r.Color(*sky, "/sky", "top", true, e.skyTop);
        e.skyHorizon = r.Color(*sky, "/sky", "horizon", true, e.skyHorizon);
    }
    e.groundColor = r.Color(j, "", "ground", true, e.groundColor);
    e.fogColor = r.Color(j, "", "fog", false, e.skyHorizon);
    e.groundSize = r.Number(j, "", "groundSize", false, e.groundSize);
    e.traffic = r.Bool(j, "", "traffic", true);
    e.ambience = r.String(j, "", "ambience", false, "none");
    if (std::find(std::begin(kAmbienceKinds), std::end(kAmbienceKinds), e.ambience) ==
        std::end(kAmbienceKinds)) {
        r.Fail("/ambience", "must be one of \"none\", \"city\", \"sea\", \"birds\"");
        e.ambience = "none";
    }
    if (const json* camera = r.Get(j, "", "camera", false)) {
        e.camera.distance = r.Number(*camera, "/camera", "distance", false, e.camera.distance);
        e.camera.height = r.Number(*camera, "/camera", "height", false, e.camera.height);
    }
    ReadSplines(r, j, e);
    ReadConnections(r, j, e);
    ReadStops(r, j, e);
    ReadJunctions(r, j, e);
    ReadTurnChecks(r, j, e);
    ReadSceneryList(r, j, e);
    ReadRows(r, j, e);
    ReadWater(r, j, e);
    ReadAssembly(r, j, e);
    return e;
}

// Returns an empty list when "levels" is missing or not an array. The environment number is taken
// as written; nothing here compares it with the environments loaded.
std::vector<LevelDef> ReadLevels(Reader& r, const json& j) {
    std::vector<LevelDef> out;
    const json* a = r.Array(j, "", "levels", true);
    if (a == nullptr) {
        return out;
    }
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string p = "/levels/" + std::to_string(i);
        const json& v = (*a)[i];
        LevelDef l;
        l.environment = r.Int(v, p, "environment", true, 1);
        l.time = r.Number(v, p, "time", true, 180.0f);
        l.objective = r.String(v, p, "objective", false, "");
        if (const json* steps = r.Array(v, p, "steps", true)) {
            for (size_t k = 0; k < steps->size(); ++k) {
                const std::string q = p + "/steps/" + std::to_string(k);
                const json& sv = (*steps)[k];
                StepDef s;
                const std::string kind = r.String(sv, q, "kind");
                if (kind == "drive") {
                    s.kind = StepKind::Driving;
                } else if (kind == "stop") {
                    s.kind = StepKind::Picking;
                } else if (kind == "character") {
                    s.kind = StepKind::Character;
                } else {
                    // An unknown kind leaves the step as Driving, the default, so the rest of the
                    // step is still read and its other faults appear in the same run.
                    r.Fail(q + "/kind", "must be \"drive\", \"stop\" or \"character\"");
                }
                s.name = r.String(sv, q, "name", false, "");
                s.spline = r.String(sv, q, "spline", false, "");
                // The presence test keeps a missing "start" apart from a start of 0: the first
                // leaves s.start empty, the second sets it to 0.0f.
                if (r.Get(sv, q, "start", false)) {
                    s.start = r.Number(sv, q, "start", true, 0.0f);
                }
                // Whether "stop" is required depends on s.kind, so the kind must be decided above
                // this line. A drive or stop step without it is a fault; a character step quietly
                // gets 1.
                s.destination = r.Int(sv, q, "stop", s.kind != StepKind::Character, 1);
                s.hideOtherStops = r.Bool(sv, q, "hideOtherStops", true);
                s.reverse = r.Bool(sv, q, "reverse", false);
                s.followDirection = r.Bool(sv, q, "followDirection", false);
                if (const json* t = r.Array(sv, q, "turns", false)) {
                    for (size_t m = 0; m < t->size(); ++m) {
                        if (!(*t)[m].is_number_integer()) {
                            r.Fail(q + "/turns/" + std::to_string(m), "must be a junction index");
                            continue;
                        }
                        s.turns.push_back((*t)[m].get<int>());
                    }
                }
                l.steps.push_back(std::move(s));
            }
        }
        out.push_back(std::move(l));
    }
    return out;
}

// Only speedMax, riders and doorWaypoints are required. The other fields fall back to the defaults
// in TrainDef, apart from pressureBrake, whose fallback of true is written here.
TrainDef ReadTrain(Reader& r, const json& j) {
    TrainDef t;
    t.followerSpacing = r.Number(j, "", "followerSpacing", false, t.followerSpacing);
    t.carriageLength = r.Number(j, "", "carriageLength", false, t.carriageLength);
    t.speedMax = r.Number(j, "", "speedMax", true, t.speedMax);
    t.walkSpeed = r.Number(j, "", "walkSpeed", false, t.walkSpeed);
    t.pressureBrake = r.Bool(j, "", "pressureBrake", true);
    if (const json* a = r.Array(j, "", "riders", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            if (!(*a)[i].is_string()) {
                r.Fail("/riders/" + std::to_string(i), "must be a figure name");
                continue;
            }
            t.riders.push_back((*a)[i].get<std::string>());
        }
    }
    if (const json* a = r.Array(j, "", "doorWaypoints", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            t.doorWaypoints.push_back(r.Vec3((*a)[i], "/doorWaypoints/" + std::to_string(i)));
        }
    }
    return t;
}

// Trains, bikes and links are all required. A bike may omit its colour and stay white, while a
// train must give one.
CatalogueDef ReadCatalogue(Reader& r, const json& j) {
    CatalogueDef c;
    if (const json* a = r.Array(j, "", "trains", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/trains/" + std::to_string(i);
            const json& v = (*a)[i];
            TrainModelDef t;
            t.name = r.String(v, p, "name");
            t.price = r.Int(v, p, "price", true, 0);
            t.livery = r.String(v, p, "livery");
            t.color = r.Color(v, p, "color", true, t.color);
            // When "specs" is missing, one fault covers the block and the four figures stay 0;
            // when it is present, each missing figure is reported on its own.
            if (const json* s = r.Get(v, p, "specs", true)) {
                t.acceleration = r.Number(*s, p + "/specs", "acceleration", true, 0.0f);
                t.power = r.Number(*s, p + "/specs", "power", true, 0.0f);
                t.braking = r.Number(*s, p + "/specs", "braking", true, 0.0f);
                t.suspension = r.Number(*s, p + "/specs", "suspension", true, 0.0f);
            }
            c.trains.push_back(std::move(t));
        }
    }
    if (const json* a = r.Array(j, "", "bikes", true)) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string p = "/bikes/" + std::to_string(i);
            BikeDef b;
            b.name = r.String((*a)[i], p, "name");
            b.price = r.Int((*a)[i], p, "price", true, 0);
            b.color = r.Color((*a)[i], p, "color", false, b.color);
            c.bikes.push_back(std::move(b));
        }
    }
    if (const json* links = r.Get(j, "", "links", true)) {
        c.privacyPolicy = r.String(*links, "/links", "privacyPolicy");
        c.rateUs = r.String(*links, "/links", "rateUs");
        c.moreGames = r.String(*links, "/links", "moreGames");
        if (const json* g = r.Array(*links, "/links", "otherGames", true)) {
            for (size_t i = 0; i < g->size(); ++i) {
                if (!(*g)[i].is_string()) {
                    r.Fail("/links/otherGames/" + std::to_string(i), "must be a link");
                    continue;
                }
                c.otherGames.push_back((*g)[i].get<std::string>());
            }
        }
    }
    return c;
}

}  // namespace

// Gives one line per fault, for example "levels.json: /levels/3/time: must be a number".
std::string FormatError(const ContentError& e) {
    return e.file + ": " + e.path + ": " + e.message;
}

// A linear search with an exact match; the first of two splines sharing a name wins, and null
// means there is none. The pointer refers into splines, so adding to that vector can invalidate
// it.
const SplineDef* EnvironmentDef::FindSpline(const std::string& n) const {
    for (const auto& s : splines) {
        if (s.name == n) {
            return &s;
        }
    }
    return nullptr;
}

// Points (0,0,0), (3,0,4) and (3,0,14) give 5 + 10 = 15. Starting at index 1 means that a spline
// with no points or a single one skips the loop and has length 0.
float PolylineLength(const SplineDef& s) {
    float len = 0.0f;
    for (size_t i = 1; i < s.points.size(); ++i) {
        len += glm::length(s.points[i] - s.points[i - 1]);
    }
    return len;
}

std::string DefaultContentDir() {
    // An environment variable that is set but empty is ignored. A non-empty one wins without a
    // check for game.json, so a wrong folder shows up later as a read fault from LoadContent.
    if (const char* env = std::getenv("COMMUTER_CONTENT"); env && *env) {
        return env;
    }
    if (std::filesystem::exists(std::filesystem::path(COMMUTER_SOURCE_CONTENT_DIR) / "game.json")) {
        return COMMUTER_SOURCE_CONTENT_DIR;
    }
    return "content";
}

LoadResult LoadContent(const std::string& dir) {
    LoadResult result;
    auto& errors = result.errors;
    const std::filesystem::path root(dir);
    auto game = ReadJson(root / "game.json", "game.json", errors);
    if (!game) {
        return result;
    }
    Reader gr("game.json", errors);
    auto fileAt = [&](const char* key) { return gr.String(*game, "", key); };
    if (const json* envs = gr.Array(*game, "", "environments", true)) {
        for (size_t i = 0; i < envs->size(); ++i) {
            if (!(*envs)[i].is_string()) {
                gr.Fail("/environments/" + std::to_string(i), "must be a file name");
                continue;
            }
            const std::string name = (*envs)[i].get<std::string>();
            // Content names files inside its own folder only.
            // An empty name is the folder itself.
            if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') {
                gr.Fail("/environments/" + std::to_string(i), "must name a file inside content/");
                continue;
            }
            if (auto j = ReadJson(root / name, name, errors)) {
                Reader r(name, errors);
                result.content.environments.push_back(ReadEnvironment(r, *j));
            }
        }
    }
    struct Part {
        const char* key;
        std::function<void(Reader&, const json&)> read;
    };
    const Part parts[] = {
        {"levels", [&](Reader& r, const json& j) { result.content.levels = ReadLevels(r, j); }},
        {"train", [&](Reader& r, const json& j) { result.content.train = ReadTrain(r, j); }},
        {"catalogue",
         [&](Reader& r, const json& j) { result.content.catalogue = ReadCatalogue(r, j); }},
    };
    for (const auto& part : parts) {
        const std::string name = fileAt(part.key);
        if (name.empty()) {
            continue;
        }
        if (name.find("..") != std::string::npos || name[0] == '/') {
            gr.Fail(std::string("/") + part.key, "must name a file inside content/");
            continue;
        }
        if (auto j = ReadJson(root / name, name, errors)) {
            Reader r(name, errors);
            part.read(r, *j);
        }
        const std::string key = part.key;
        (key == "levels"  ? result.content.levelsFile
         : key == "train" ? result.content.trainFile
                          : result.content.catalogueFile) = name;
    }
    if (errors.empty()) {
        ValidateContent(result.content, errors);
    }
    return result;
}

}  // namespace cl::content
