#include "gl/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/spline/Spline.h"

namespace cl::frontend {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around round shapes, at full detail
constexpr int kRings = 12;     // per hemisphere, at full detail

void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n,
             glm::vec2 ua, glm::vec2 ub, glm::vec2 uc, glm::vec2 ud, glm::vec4 color) {
    const auto base = uint32_t(m.vertices.size());
    m.vertices.push_back({a, n, ua, color});
    m.vertices.push_back({b, n, ub, color});
    m.vertices.push_back({c, n, uc, color});
    m.vertices.push_back({d, n, ud, color});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n,
             glm::vec4 color) {
    AddQuad(m, a, b, c, d, n, {0, 0}, {1, 0}, {1, 1}, {0, 1}, color);
}

MeshData MakeBox(BoxUv boxUv) {
    MeshData m;
    struct Face {
        glm::vec3 n, u, v;
        bool side;  // one of the long sides (+x, -x), which carry a livery
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, true},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, true},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, false},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, false}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, false},
    };
    for (const Face& f : faces) {
        const glm::vec3 c = f.n * 0.5f;
        const glm::vec3 u = f.u * 0.5f;
        const glm::vec3 v = f.v * 0.5f;
        if (boxUv == BoxUv::SidesOnly && !f.side) {
            const glm::vec2 body{0.5f, 0.2f};  // a plain body texel of a livery
            AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, f.n, body, body, body, body,
                    glm::vec4(1.0f));
        } else {
            AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, f.n, glm::vec4(1.0f));
        }
    }
    return m;
}

MeshData MakePlane() {
    MeshData m;
    AddQuad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0},
            glm::vec4(1.0f));
    return m;
}

// A disc at height y facing up (+1) or down (-1).
void AddCap(MeshData& m, float y, float facing, int segments) {
    const auto centre = uint32_t(m.vertices.size());
    const glm::vec3 n{0, facing, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * float(i) / segments;
        m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)},
                              n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int i = 0; i < segments; ++i) {
        m.indices.insert(m.indices.end(),
                         {centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i)});
    }
}

// Joins consecutive rings of (segments + 1) vertices each, starting at `first`.
void StitchRings(MeshData& m, uint32_t first, int rings, int segments) {
    const uint32_t stride = uint32_t(segments) + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            const uint32_t a = first + uint32_t(r) * stride + i;
            const uint32_t b = a + stride;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
}

MeshData MakeCylinder(int segments) {
    MeshData m;
    const auto first = uint32_t(m.vertices.size());
    for (int r = 0; r < 2; ++r) {
        const float y = r == 0 ? -0.5f : 0.5f;
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * float(i) / segments;
            const glm::vec3 n{std::cos(a), 0, std::sin(a)};
            m.vertices.push_back({{0.5f * n.x, y, 0.5f * n.z}, n, {float(i) / segments, y + 0.5f}});
        }
    }
    StitchRings(m, first, 2, segments);
    AddCap(m, 0.5f, 1.0f, segments);
    AddCap(m, -0.5f, -1.0f, segments);
    return m;
}

// A sphere-like surface: rings from the bottom pole to the top pole. The cap radius in y is
// `ry`; the two hemispheres are pulled apart by `halfGap` (0 for a sphere, so a capsule is the
// same code with a straight middle).
MeshData MakeRounded(float ry, float halfGap, int segments, int ringsPerHalf) {
    MeshData m;
    const auto first = uint32_t(m.vertices.size());
    int rings = 0;
    for (int hemisphere = 0; hemisphere < 2; ++hemisphere) {
        for (int j = 0; j <= ringsPerHalf; ++j) {
            // Bottom hemisphere runs latitudes -90..0, the top one 0..90.
            const float lat =
                (float(j) / ringsPerHalf - (hemisphere == 0 ? 1.0f : 0.0f)) * 0.5f * kPi;
            const float c = std::cos(lat);
            const float s = std::sin(lat);
            const float y = s * ry + (hemisphere == 0 ? -halfGap : halfGap);
            for (int i = 0; i <= segments; ++i) {
                const float a = 2.0f * kPi * float(i) / segments;
                const glm::vec3 p{0.5f * c * std::cos(a), y, 0.5f * c * std::sin(a)};
                // Normal of the ellipsoid x²/0.25 + y²/ry² + z²/0.25 = 1 at this point.
                const glm::vec3 n = glm::normalize(glm::vec3(
                    c * std::cos(a) / 0.5f, s / std::max(ry, 1e-4f), c * std::sin(a) / 0.5f));
                m.vertices.push_back({p, n, {float(i) / segments, y + 0.5f}});
            }
            ++rings;
        }
    }
    StitchRings(m, first, rings, segments);
    return m;
}

MeshData MakeCone(int segments) {
    MeshData m;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * float(i) / segments;
        const float a1 = 2.0f * kPi * float(i + 1) / segments;
        const float am = 0.5f * (a0 + a1);
        auto normal = [](float a) {
            return glm::normalize(glm::vec3(std::cos(a), 0.5f, std::sin(a)));
        };
        const auto base = uint32_t(m.vertices.size());
        m.vertices.push_back({{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)},
                              normal(a0),
                              {float(i) / segments, 0}});
        m.vertices.push_back({{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)},
                              normal(a1),
                              {float(i + 1) / segments, 0}});
        m.vertices.push_back({{0, 0.5f, 0}, normal(am), {(float(i) + 0.5f) / segments, 1}});
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
    }
    AddCap(m, -0.5f, -1.0f, segments);
    return m;
}

// Pushes a box given by its centre, its three half-axes (world directions times half sizes),
// leaving out the bottom face, which lies on what carries it.
void AddTrackBox(MeshData& m, glm::vec3 c, glm::vec3 hx, glm::vec3 hy, glm::vec3 hz,
                 glm::vec4 color) {
    const glm::vec3 nx = glm::normalize(hx), ny = glm::normalize(hy), nz = glm::normalize(hz);
    AddQuad(m, c + hy - hx - hz, c + hy + hx - hz, c + hy + hx + hz, c + hy - hx + hz, ny, color);
    AddQuad(m, c + hx - hy - hz, c + hx + hy - hz, c + hx + hy + hz, c + hx - hy + hz, nx, color);
    AddQuad(m, c - hx - hy + hz, c - hx + hy + hz, c - hx + hy - hz, c - hx - hy - hz, -nx, color);
    AddQuad(m, c + hz - hx - hy, c + hz + hx - hy, c + hz + hx + hy, c + hz - hx + hy, nz, color);
    AddQuad(m, c - hz + hx - hy, c - hz - hx - hy, c - hz - hx + hy, c - hz + hx + hy, -nz, color);
}

struct Frame {
    glm::vec3 p, t, r;  // position, tangent, right (horizontal)
};

Frame FrameAt(const Spline& s, float d) {
    Frame f;
    f.p = s.EvaluatePosition(d);
    f.t = s.EvaluateTangent(d);
    glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), f.t);
    if (glm::length(r) < 1e-4f) {
        r = {1, 0, 0};  // a vertical tangent: any horizontal right will do
    }
    f.r = glm::normalize(r);
    return f;
}

glm::vec3 At(const Frame& f, float lateral, float height) {
    return f.p + f.r * lateral + glm::vec3(0, height, 0);
}

// The ballast between two frames: a flat top and two sloping sides.
void AddBallast(MeshData& m, const Frame& a, const Frame& b, const TrackStyle& st) {
    const glm::vec3 up{0, 1, 0};
    const float top = st.ballastTopWidth * 0.5f, bottom = st.ballastBottomWidth * 0.5f;
    const glm::vec4 bc = st.ballastColor;
    AddQuad(m, At(a, -top, st.ballastTop), At(a, top, st.ballastTop), At(b, top, st.ballastTop),
            At(b, -top, st.ballastTop), up, bc);
    const glm::vec3 slopeR = glm::normalize(a.r * st.ballastTop + up * (bottom - top));
    const glm::vec3 slopeL = glm::normalize(-a.r * st.ballastTop + up * (bottom - top));
    AddQuad(m, At(a, top, st.ballastTop), At(a, bottom, 0), At(b, bottom, 0),
            At(b, top, st.ballastTop), slopeR, bc);
    AddQuad(m, At(a, -bottom, 0), At(a, -top, st.ballastTop), At(b, -top, st.ballastTop),
            At(b, -bottom, 0), slopeL, bc);
    if (st.vergeWidth > 0.0f) {
        // Flat at the ballast's foot, a little above the ground so the two do not fight over
        // depth far away; darker by the ballast, where it is trodden and shaded.
        const glm::vec4 inner(glm::vec3(st.vergeColor) * 0.8f, st.vergeColor.a);
        const float outer = bottom + st.vergeWidth;
        for (const float side : {-1.0f, 1.0f}) {
            const auto base = uint32_t(m.vertices.size());
            m.vertices.push_back({At(a, side * bottom, 0), up, {0, 0}, inner});
            m.vertices.push_back({At(a, side * outer, 0), up, {1, 0}, st.vergeColor});
            m.vertices.push_back({At(b, side * outer, 0), up, {1, 1}, st.vergeColor});
            m.vertices.push_back({At(b, side * bottom, 0), up, {0, 1}, inner});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
}

float DistanceToSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float along = glm::dot(ab, ab) > 0.0f ? glm::dot(p - a, ab) / glm::dot(ab, ab) : 0.0f;
    return glm::length(p - (a + ab * std::clamp(along, 0.0f, 1.0f)));
}

// How far the frames between `from` and `to` lie from straight lines between those two, at the
// centre and `halfWidth` either side. Between those the stray grows and shrinks evenly, so the
// three lines stand for every part in that width.
float Stray(const std::vector<Frame>& frames, size_t from, size_t to, float halfWidth) {
    float stray = 0.0f;
    for (size_t k = from + 1; k < to; ++k) {
        for (const float w : {-halfWidth, 0.0f, halfWidth}) {
            stray = std::max(stray, DistanceToSegment(At(frames[k], w, 0), At(frames[from], w, 0),
                                                      At(frames[to], w, 0)));
        }
    }
    return stray;
}

// The frames a part runs straight between: the first and the last, and between them as few as
// keep it within `tolerance` of the others, each piece at least `minSteps` frames long (but
// the last).
std::vector<size_t> Joints(const std::vector<Frame>& frames, float halfWidth, float tolerance,
                           size_t minSteps) {
    std::vector<size_t> joints{0};
    const size_t last = frames.size() - 1;
    for (size_t i = 0; i < last;) {
        size_t j = std::min(i + std::max<size_t>(minSteps, 1), last);
        while (j < last && Stray(frames, i, j + 1, halfWidth) <= tolerance) {
            ++j;
        }
        joints.push_back(j);
        i = j;
    }
    return joints;
}

// The chunk's ballast again in long segments (see TrackStyle::coarseSteps), its vertices added
// to the mesh and its indices to `out.coarse`.
void AddCoarseBallast(TrackMesh& out, const std::vector<Frame>& frames, TrackChunk& chunk,
                      const TrackStyle& st) {
    MeshData piece;
    const std::vector<size_t> joints =
        Joints(frames, st.ballastBottomWidth * 0.5f, st.coarseTolerance, size_t(st.coarseSteps));
    chunk.coarseStray = 0.0f;
    for (size_t i = 1; i < joints.size(); ++i) {
        AddBallast(piece, frames[joints[i - 1]], frames[joints[i]], st);
        chunk.coarseStray = std::max(chunk.coarseStray, Stray(frames, joints[i - 1], joints[i],
                                                              st.ballastBottomWidth * 0.5f));
    }
    const auto base = uint32_t(out.mesh.vertices.size());
    out.mesh.vertices.insert(out.mesh.vertices.end(), piece.vertices.begin(), piece.vertices.end());
    chunk.coarseFirst = uint32_t(out.coarse.size());
    for (const uint32_t i : piece.indices) {
        out.coarse.push_back(base + i);
    }
    chunk.coarseCount = uint32_t(piece.indices.size());
}

// Both rails between two frames: the top and both sides of a thin bar on each side.
void AddRails(MeshData& m, const Frame& a, const Frame& b, const TrackStyle& st) {
    const glm::vec3 up{0, 1, 0};
    const glm::vec4 rc = st.railColor;
    for (float side : {-1.0f, 1.0f}) {
        const float c = side * st.gauge * 0.5f;
        const float w = st.railWidth * 0.5f;
        const float lo = st.sleeperTop, hi = st.railTop;
        AddQuad(m, At(a, c - w, hi), At(a, c + w, hi), At(b, c + w, hi), At(b, c - w, hi), up, rc);
        AddQuad(m, At(a, c + w, hi), At(a, c + w, lo), At(b, c + w, lo), At(b, c + w, hi), a.r, rc);
        AddQuad(m, At(a, c - w, lo), At(a, c - w, hi), At(b, c - w, hi), At(b, c - w, lo), -a.r,
                rc);
    }
}

MeshData MakeUnoriented(Shape shape, float capsuleAspect, BoxUv boxUv, int detail) {
    const int segments = RoundSegments(detail);
    const int rings = RoundRings(detail);
    switch (shape) {
        case Shape::Box:
            return MakeBox(boxUv);
        case Shape::Plane:
            return MakePlane();
        case Shape::Cylinder:
            return MakeCylinder(segments);
        case Shape::Sphere:
            return MakeRounded(0.5f, 0.0f, segments, rings);
        case Shape::Capsule: {
            // Caps are half the diameter tall once scaled: in unit space 0.5 / aspect.
            const float ry = 0.5f / std::max(capsuleAspect, 1.0f);
            return MakeRounded(ry, 0.5f - ry, segments, rings);
        }
        case Shape::Cone:
            return MakeCone(segments);
    }
    return MakeBox(boxUv);
}

}  // namespace

void OrientTriangles(MeshData& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) {
            std::swap(m.indices[t + 1], m.indices[t + 2]);
        }
    }
}

void DropDegenerateTriangles(MeshData& m) {
    // A triangle whose area is this small next to its longest edge squared covers no pixel: a
    // pole's fan of coincident corners, or the flat band between a sphere's two hemispheres.
    constexpr float kFlat = 1e-5f;
    std::vector<uint32_t> kept;
    kept.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].position;
        const glm::vec3 b = m.vertices[m.indices[t + 1]].position;
        const glm::vec3 c = m.vertices[m.indices[t + 2]].position;
        const float longest =
            std::max({glm::dot(b - a, b - a), glm::dot(c - b, c - b), glm::dot(a - c, a - c)});
        if (glm::length(glm::cross(b - a, c - a)) > kFlat * longest) {
            kept.insert(kept.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
        }
    }
    // Vertices equal in every attribute become one (the rings either side of that band), and
    // vertices no triangle uses go, so none is shaded for nothing.
    using Key = std::array<float, 12>;
    std::map<Key, uint32_t> seen;
    std::vector<uint32_t> remap(m.vertices.size(), UINT32_MAX);
    std::vector<Vertex> vertices;
    for (uint32_t& i : kept) {
        if (remap[i] == UINT32_MAX) {
            const Vertex& v = m.vertices[i];
            const Key key{v.position.x, v.position.y, v.position.z, v.normal.x,
                          v.normal.y,   v.normal.z,   v.uv.x,       v.uv.y,
                          v.color.r,    v.color.g,    v.color.b,    v.color.a};
            const auto [it, added] = seen.emplace(key, uint32_t(vertices.size()));
            if (added) {
                vertices.push_back(v);
            }
            remap[i] = it->second;
        }
        i = remap[i];
    }
    m.vertices = std::move(vertices);
    m.indices = std::move(kept);
}

namespace {

struct RoundStep {
    int segments, rings;
};
// Level 0 keeps finer rings for large objects; from level 1 on the rings step as the segments.
constexpr RoundStep kRoundSteps[kDetailLevels] = {
    {kSegments, kRings}, {kSegments, kRings / 2}, {16, 4}, {12, 3}, {6, 2}};

}  // namespace

int RoundSegments(int detail) {
    return kRoundSteps[std::clamp(detail, 0, kDetailLevels - 1)].segments;
}

int RoundRings(int detail) {
    return kRoundSteps[std::clamp(detail, 0, kDetailLevels - 1)].rings;
}

int SameMeshDetail(Shape shape, int detail) {
    int level = std::clamp(detail, 0, kDetailLevels - 1);
    if (!HasDetailLevels(shape)) {
        return 0;
    }
    const bool ringed = shape == Shape::Sphere || shape == Shape::Capsule;
    while (level > 0 && RoundSegments(level - 1) == RoundSegments(level) &&
           (!ringed || RoundRings(level - 1) == RoundRings(level))) {
        --level;
    }
    return level;
}

bool HasDetailLevels(Shape shape) {
    return shape == Shape::Cylinder || shape == Shape::Sphere || shape == Shape::Capsule ||
           shape == Shape::Cone;
}

MeshData MakeShapeMesh(Shape shape, float capsuleAspect, BoxUv boxUv, int detail) {
    MeshData m =
        MakeUnoriented(shape, capsuleAspect, boxUv, std::clamp(detail, 0, kDetailLevels - 1));
    DropDegenerateTriangles(m);
    OrientTriangles(m);
    return m;
}

TrackMesh BuildTrackMesh(const Spline& spline, const TrackStyle& st) {
    TrackMesh out;
    const float length = spline.Length();
    if (!(length >= st.sampleStep) || st.sampleStep <= 0.0f) {
        return out;
    }
    MeshData& m = out.mesh;
    const int chunks = std::max(1, int(std::ceil(length / st.chunkLength)));
    float nextSleeper = st.sleeperSpacing * 0.5f;
    std::vector<Frame> frames;
    for (int c = 0; c < chunks; ++c) {
        const float from = float(c) * st.chunkLength;
        const float to = std::min(length, from + st.chunkLength);
        TrackChunk chunk;
        chunk.firstIndex = uint32_t(m.indices.size());
        const auto firstVertex = m.vertices.size();
        const int steps = std::max(1, int(std::ceil((to - from) / st.sampleStep)));
        frames.clear();
        for (int i = 0; i <= steps; ++i) {
            frames.push_back(FrameAt(spline, from + (to - from) * float(i) / float(steps)));
        }
        for (size_t i = 1; i < frames.size(); ++i) {
            AddBallast(m, frames[i - 1], frames[i], st);
        }
        AddCoarseBallast(out, frames, chunk, st);
        chunk.railsFirst = uint32_t(m.indices.size());
        const std::vector<size_t> joints =
            Joints(frames, (st.gauge + st.railWidth) * 0.5f, st.railTolerance, 1);
        for (size_t i = 1; i < joints.size(); ++i) {
            AddRails(m, frames[joints[i - 1]], frames[joints[i]], st);
        }
        chunk.sleepersFirst = uint32_t(m.indices.size());
        for (; nextSleeper < to; nextSleeper += st.sleeperSpacing) {
            const Frame f = FrameAt(spline, nextSleeper);
            const float h = (st.sleeperTop - st.ballastTop) * 0.5f;
            const glm::vec3 centre = f.p + glm::vec3(0, st.ballastTop + h, 0);
            AddTrackBox(m, centre, f.r * (st.sleeperLength * 0.5f), glm::vec3(0, h, 0),
                        f.t * (st.sleeperWidth * 0.5f), st.sleeperColor);
        }
        chunk.indexCount = uint32_t(m.indices.size()) - chunk.firstIndex;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (size_t v = firstVertex; v < m.vertices.size(); ++v) {
            lo = glm::min(lo, m.vertices[v].position);
            hi = glm::max(hi, m.vertices[v].position);
        }
        chunk.centre = (lo + hi) * 0.5f;
        chunk.radius = glm::length(hi - lo) * 0.5f;
        out.chunks.push_back(chunk);
    }
    OrientTriangles(m);
    MeshData coarse{std::move(m.vertices), std::move(out.coarse)};
    OrientTriangles(coarse);
    m.vertices = std::move(coarse.vertices);
    out.coarse = std::move(coarse.indices);
    return out;
}

TrackStyle TrackStyleOf(const Spline& spline) {
    TrackStyle style;
    if (const auto* verge = spline.gameObject().GetComponent<TrackVerge>()) {
        style.vergeWidth = verge->width;
        style.vergeColor = verge->color;
    }
    return style;
}

}  // namespace cl::frontend
