#include "gl/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "content/SceneParts.h"
#include "gl/ProceduralTextures.h"
#include "platform/spline/Spline.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

TEST(MeshesTest, UnitShapesFillTheUnitBoxWithUnitNormals) {
    struct Case {
        const char* name;
        Shape shape;
        glm::vec3 lo, hi;
    };
    const Case cases[] = {
        {"box", Shape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", Shape::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"cylinder", Shape::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", Shape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", Shape::Capsule, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cone", Shape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const MeshData m = MakeShapeMesh(c.shape, 3.0f);
        ASSERT_FALSE(m.indices.empty()) << c.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const Vertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4) << c.name;
        }
        for (uint32_t i : m.indices) {
            ASSERT_LT(i, m.vertices.size()) << c.name;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.lo[k], 1e-3) << c.name << " axis " << k;
            EXPECT_NEAR(hi[k], c.hi[k], 1e-3) << c.name << " axis " << k;
        }
    }
}

// Triangles whose winding (counter-clockwise, right-handed) faces away from their vertex
// normals: the renderer culls back faces, so each of these would leave a hole.
int InwardTriangles(const MeshData& m) {
    int inward = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) > 1e-7f && glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) {
            ++inward;
        }
    }
    return inward;
}

TEST(MeshesTest, TheDrawnRailsAreTheOnesTheCarriagesWheelsStandOn) {
    // The carriages place their wheels by the content's figures; the window draws the rails.
    const TrackStyle style;
    EXPECT_EQ(style.railTop, content::kRailTop);
    EXPECT_EQ(style.gauge, content::kRailGauge);
}

TEST(MeshesTest, EveryShapeWindsOutwards) {
    const Shape shapes[] = {Shape::Box,    Shape::Plane,   Shape::Cylinder,
                            Shape::Sphere, Shape::Capsule, Shape::Cone};
    for (const Shape shape : shapes) {
        for (const BoxUv uv : {BoxUv::AllFaces, BoxUv::SidesOnly}) {
            const MeshData m = MakeShapeMesh(shape, 3.0f, uv);
            EXPECT_EQ(InwardTriangles(m), 0) << "shape " << int(shape);
        }
    }
    // The function itself: a triangle wound the wrong way round is turned.
    MeshData flipped;
    flipped.vertices = {
        {{0, 0, 0}, {0, 0, 1}, {}}, {{0, 1, 0}, {0, 0, 1}, {}}, {{1, 0, 0}, {0, 0, 1}, {}}};
    flipped.indices = {0, 1, 2};
    ASSERT_EQ(InwardTriangles(flipped), 1);
    OrientTriangles(flipped);
    EXPECT_EQ(InwardTriangles(flipped), 0);
    EXPECT_EQ(flipped.indices[0], 0u);
}

// Every edge of a closed mesh, by its corners' places, is used once each way round: no hole
// where a triangle went missing, none left over.
int UnpairedEdges(const MeshData& m) {
    auto at = [&](uint32_t i) {
        const glm::vec3 p = m.vertices[i].position;
        return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                   std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const auto a = at(m.indices[t + size_t(k)]);
            const auto b = at(m.indices[t + size_t((k + 1) % 3)]);
            if (a != b) {
                ++edges[{a, b}];
                --edges[{b, a}];
            }
        }
    }
    int unpaired = 0;
    for (const auto& [edge, balance] : edges) {
        unpaired += balance != 0 ? 1 : 0;
    }
    return unpaired;
}

TEST(MeshesTest, ClosedShapesHaveNoFlatTrianglesNorIdleVerticesAndNoHoles) {
    const Shape closed[] = {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Capsule,
                            Shape::Cone};
    for (const Shape shape : closed) {
        for (int detail = 0; detail < kDetailLevels; ++detail) {
            SCOPED_TRACE(::testing::Message() << "shape " << int(shape) << " detail " << detail);
            const MeshData m = MakeShapeMesh(shape, 3.0f, BoxUv::AllFaces, detail);
            int flat = 0;
            std::vector<int> uses(m.vertices.size(), 0);
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const glm::vec3 a = m.vertices[m.indices[t]].position;
                const glm::vec3 b = m.vertices[m.indices[t + 1]].position;
                const glm::vec3 c = m.vertices[m.indices[t + 2]].position;
                flat += glm::length(glm::cross(b - a, c - a)) < 1e-6f ? 1 : 0;
                for (int k = 0; k < 3; ++k) {
                    ++uses[m.indices[t + size_t(k)]];
                }
            }
            EXPECT_EQ(flat, 0);
            EXPECT_EQ(std::count(uses.begin(), uses.end(), 0), 0) << "vertices no triangle uses";
            std::set<std::array<float, 8>> distinct;
            for (const Vertex& v : m.vertices) {
                distinct.insert({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                 v.normal.z, v.uv.x, v.uv.y});
            }
            EXPECT_EQ(distinct.size(), m.vertices.size()) << "vertices alike in every attribute";
            EXPECT_EQ(UnpairedEdges(m), 0);
            EXPECT_EQ(InwardTriangles(m), 0);
        }
    }
}

TEST(MeshesTest, UnitShapesAreWhiteInTheirVertices) {
    // Instanced shapes take their colour from the material alone; the shader for them does not
    // read the vertex colour, so a tinted unit vertex would lose its tint.
    const Shape shapes[] = {Shape::Box,    Shape::Plane,   Shape::Cylinder,
                            Shape::Sphere, Shape::Capsule, Shape::Cone};
    for (const Shape shape : shapes) {
        for (const BoxUv uv : {BoxUv::AllFaces, BoxUv::SidesOnly}) {
            for (int detail = 0; detail < kDetailLevels; ++detail) {
                const MeshData m = MakeShapeMesh(shape, 3.0f, uv, detail);
                for (const Vertex& v : m.vertices) {
                    ASSERT_EQ(v.color, glm::vec4(1.0f)) << "shape " << int(shape);
                }
            }
        }
    }
}

TEST(MeshesTest, LevelsWithTheSameMeshShareOne) {
    auto same = [](const MeshData& a, const MeshData& b) {
        if (a.indices != b.indices || a.vertices.size() != b.vertices.size()) {
            return false;
        }
        for (size_t i = 0; i < a.vertices.size(); ++i) {
            if (a.vertices[i].position != b.vertices[i].position ||
                a.vertices[i].normal != b.vertices[i].normal ||
                a.vertices[i].uv != b.vertices[i].uv) {
                return false;
            }
        }
        return true;
    };
    const Shape shapes[] = {Shape::Box,    Shape::Plane,   Shape::Cylinder,
                            Shape::Sphere, Shape::Capsule, Shape::Cone};
    int shared = 0;
    for (const Shape shape : shapes) {
        for (int detail = 0; detail < kDetailLevels; ++detail) {
            SCOPED_TRACE(::testing::Message() << "shape " << int(shape) << " detail " << detail);
            const int to = SameMeshDetail(shape, detail);
            ASSERT_LE(to, detail);
            const MeshData mesh = MakeShapeMesh(shape, 3.0f, BoxUv::AllFaces, detail);
            EXPECT_TRUE(same(MakeShapeMesh(shape, 3.0f, BoxUv::AllFaces, to), mesh));
            // The lowest such level: the one below it is another mesh.
            if (to > 0) {
                EXPECT_FALSE(same(MakeShapeMesh(shape, 3.0f, BoxUv::AllFaces, to - 1), mesh));
            }
            shared += to != detail ? 1 : 0;
        }
    }
    EXPECT_GT(shared, 0);
}

TEST(MeshesTest, DroppingFlatTrianglesKeepsTheRestAndTheirCorners) {
    // A unit square as two triangles, a sliver along its bottom edge, a second copy of one
    // corner and a vertex nothing uses.
    MeshData m;
    const glm::vec3 n{0, 0, 1};
    m.vertices = {{{0, 0, 0}, n, {0, 0}}, {{1, 0, 0}, n, {1, 0}},       {{1, 1, 0}, n, {1, 1}},
                  {{0, 1, 0}, n, {0, 1}}, {{0.5f, 0, 0}, n, {0.5f, 0}}, {{1, 1, 0}, n, {1, 1}},
                  {{7, 7, 7}, n, {0, 0}}};
    m.indices = {0, 1, 2, 0, 4, 1, 0, 5, 3};
    DropDegenerateTriangles(m);
    ASSERT_EQ(m.indices.size(), 6u);
    EXPECT_EQ(m.vertices.size(), 4u);
    std::vector<glm::vec3> corners;
    for (const uint32_t i : m.indices) {
        corners.push_back(m.vertices[i].position);
    }
    const std::vector<glm::vec3> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                             {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(corners, expected);
    // Corners alike in place but not in shading stay apart.
    MeshData hard;
    hard.vertices = {{{0, 0, 0}, {0, 0, 1}, {}}, {{1, 0, 0}, {0, 0, 1}, {}},
                     {{0, 1, 0}, {0, 0, 1}, {}}, {{0, 0, 0}, {0, 1, 0}, {}},
                     {{0, 0, 1}, {0, 1, 0}, {}}, {{1, 0, 0}, {0, 1, 0}, {}}};
    hard.indices = {0, 1, 2, 3, 4, 5};
    DropDegenerateTriangles(hard);
    EXPECT_EQ(hard.vertices.size(), 6u);
    EXPECT_EQ(hard.indices.size(), 6u);
}

TEST(MeshesTest, CapsuleCapsStayRoundOnceScaled) {
    // A capsule 0.6 wide and 1.8 tall (aspect 3): its caps are half the width tall, so the
    // straight middle spans 1.8 - 0.6 = 1.2 once scaled.
    const MeshData m = MakeShapeMesh(Shape::Capsule, 3.0f);
    float straightTop = -1.0f;
    for (const Vertex& v : m.vertices) {
        const float radius = std::hypot(v.position.x, v.position.z);
        if (std::abs(radius - 0.5f) < 1e-4f) {
            straightTop =
                std::max(straightTop, v.position.y);  // widest ring: the end of the middle
        }
    }
    EXPECT_NEAR(straightTop * 1.8f * 2.0f, 1.2f, 1e-3);
}

TEST(MeshesTest, SpheresStepAlikeAroundAndFromPoleToPole) {
    // The outline seen from the side steps by the rings. From level 1 on they step as the
    // segments do around, which the choice of detail goes by: no coarser (the picture), no finer
    // (each extra ring is two triangles per segment); level 0 keeps finer rings for large ones.
    for (int detail = 0; detail < kDetailLevels; ++detail) {
        SCOPED_TRACE(detail);
        const MeshData m = MakeShapeMesh(Shape::Sphere, 2.0f, BoxUv::AllFaces, detail);
        std::vector<float> latitudes;
        for (const Vertex& v : m.vertices) {
            latitudes.push_back(std::asin(std::clamp(v.position.y * 2.0f, -1.0f, 1.0f)));
        }
        std::sort(latitudes.begin(), latitudes.end());
        float widest = 0.0f;
        for (size_t i = 1; i < latitudes.size(); ++i) {
            widest = std::max(widest, latitudes[i] - latitudes[i - 1]);
        }
        const float around = 2.0f * 3.14159265f / float(RoundSegments(detail));
        EXPECT_NEAR(widest, 0.5f * 3.14159265f / float(RoundRings(detail)), 1e-4f);
        EXPECT_LE(widest, around + 1e-4f);
        if (detail > 0 && RoundSegments(detail) % 4 == 0) {
            EXPECT_NEAR(widest, around, 1e-4f);
        }
    }
}

TEST(MeshesTest, LiveriedBoxesShowTheBodyColourOffTheSides) {
    // Only the long sides carry windows and stripes; the roof and ends read a texel where the
    // livery lets the material colour through.
    const MeshData m = MakeShapeMesh(Shape::Box, 1.0f, BoxUv::SidesOnly);
    const TextureImage livery = GenerateTexture("livery_classic");
    ASSERT_EQ(DescribeTexture("livery_classic").use, TextureUse::Livery);
    int sideVertices = 0;
    for (const Vertex& v : m.vertices) {
        if (std::abs(v.normal.x) > 0.5f) {
            ++sideVertices;
            continue;
        }
        const int x = int(v.uv.x * float(livery.width - 1) + 0.5f);
        const int y = int(v.uv.y * float(livery.height - 1) + 0.5f);
        EXPECT_EQ(livery.At(x, y)[3], 255) << "roof and ends must be body colour";
    }
    EXPECT_EQ(sideVertices, 8);
    // The sides do have windows: some texels of the window band let no material colour through.
    int glass = 0;
    for (int x = 0; x < livery.width; ++x) {
        glass += livery.At(x, int(0.65f * float(livery.height)))[3] == 0 ? 1 : 0;
    }
    EXPECT_GT(glass, livery.width / 2);
}

TEST(MeshesTest, TilingTexturesJoinAtTheirEdges) {
    for (const char* name : {"water", "grass", "brick_wall", kCloudTexture}) {
        const TextureImage t = GenerateTexture(name);
        ASSERT_GT(DescribeTexture(name).tileSize, 0.0f) << name;
        // Across the seam the texture changes no more than between the most different
        // neighbouring columns inside it, in both directions.
        auto columnStep = [&](int a, int b) {
            double d = 0.0;
            for (int y = 0; y < t.height; ++y) {
                d += std::abs(int(t.At(a, y)[0]) - int(t.At(b, y)[0]));
            }
            return d;
        };
        auto rowStep = [&](int a, int b) {
            double d = 0.0;
            for (int x = 0; x < t.width; ++x) {
                d += std::abs(int(t.At(x, a)[0]) - int(t.At(x, b)[0]));
            }
            return d;
        };
        double insideX = 0.0, insideY = 0.0;
        for (int x = 0; x + 1 < t.width; ++x) {
            insideX = std::max(insideX, columnStep(x, x + 1));
        }
        for (int y = 0; y + 1 < t.height; ++y) {
            insideY = std::max(insideY, rowStep(y, y + 1));
        }
        EXPECT_LE(columnStep(t.width - 1, 0), insideX) << name;
        EXPECT_LE(rowStep(t.height - 1, 0), insideY) << name;
    }
}

class TrackMeshTest : public testing::EngineTest {};

TEST_F(TrackMeshTest, RailsRunAtHalfTheGaugeEitherSideOfTheSpline) {
    Spline* spline = nullptr;
    engine.LoadSceneNow("t", [&](Scene& s) {
        spline = s.CreateRoot("Track")->AddComponent<Spline>();
        spline->SetControlPoints({{0, 0, 0}, {0, 0, 100}, {50, 0, 180}});
    });
    const TrackStyle style;
    const TrackMesh track = BuildTrackMesh(*spline, style);
    ASSERT_FALSE(track.mesh.indices.empty());
    // Every chunk's range lies inside the index list and together they cover all of it.
    uint32_t covered = 0;
    for (const TrackChunk& c : track.chunks) {
        EXPECT_EQ(c.firstIndex, covered);
        covered += c.indexCount;
        EXPECT_GT(c.radius, 0.0f);
        // Ballast, then rails, then sleepers (distant chunks draw only a prefix), each part only
        // of its own colour.
        ASSERT_LT(c.firstIndex, c.railsFirst);
        ASSERT_LT(c.railsFirst, c.sleepersFirst);
        ASSERT_LT(c.sleepersFirst, c.firstIndex + c.indexCount);
        for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
            const glm::vec4 expected = i < c.railsFirst      ? style.ballastColor
                                       : i < c.sleepersFirst ? style.railColor
                                                             : style.sleeperColor;
            ASSERT_EQ(track.mesh.vertices[track.mesh.indices[i]].color, expected) << "index " << i;
        }
    }
    EXPECT_EQ(covered, track.mesh.indices.size());
    EXPECT_EQ(track.chunks.size(), size_t(std::ceil(spline->Length() / style.chunkLength)));
    // Rail tops sit at the gauge's half from the centre line, wherever the track bends.
    int railTops = 0;
    for (const Vertex& v : track.mesh.vertices) {
        if (std::abs(v.position.y - style.railTop) > 1e-4f || v.color != style.railColor) {
            continue;
        }
        ++railTops;
        float nearest = 1e9f;
        for (float d = 0; d <= spline->Length(); d += 0.25f) {
            const glm::vec3 p = spline->EvaluatePosition(d);
            nearest =
                std::min(nearest, glm::length(glm::vec2(v.position.x - p.x, v.position.z - p.z)));
        }
        const float inner = style.gauge * 0.5f - style.railWidth * 0.5f;
        const float outer = style.gauge * 0.5f + style.railWidth * 0.5f;
        ASSERT_GT(nearest, inner - 0.05f);
        ASSERT_LT(nearest, outer + 0.05f);
    }
    EXPECT_GT(railTops, 100);
    // One sleeper per spacing along the whole length.
    int sleeperTops = 0;
    for (const Vertex& v : track.mesh.vertices) {
        sleeperTops += v.color == style.sleeperColor && v.normal.y > 0.99f ? 1 : 0;
    }
    EXPECT_NEAR(sleeperTops / 4, spline->Length() / style.sleeperSpacing, 1.5);
    // Ballast, rails and sleepers all face outwards, so culling back faces keeps every one.
    EXPECT_EQ(InwardTriangles(track.mesh), 0);
}

// How far a point lies, across the track, from the line `lateral` to the right of the spline's
// centre: the nearest centre point is found to a thousandth of a unit along the track.
float StrayFromLine(const Spline& spline, glm::vec3 p, float lateral) {
    auto across = [&](float d) {
        const glm::vec3 c = spline.EvaluatePosition(d);
        return glm::length(glm::vec2(p.x - c.x, p.z - c.z));
    };
    float best = 0.0f;
    for (float d = 0.0f; d <= spline.Length(); d += 0.5f) {
        best = across(d) < across(best) ? d : best;
    }
    for (float d = std::max(0.0f, best - 0.5f); d <= std::min(spline.Length(), best + 0.5f);
         d += 0.001f) {
        best = across(d) < across(best) ? d : best;
    }
    return std::abs(across(best) - std::abs(lateral));
}

TEST_F(TrackMeshTest, RailsAndDistantBallastFollowTheCurveWithinTheirTolerance) {
    // Straight for the first chunks, then a bend.
    Spline* spline = nullptr;
    engine.LoadSceneNow("t", [&](Scene& s) {
        spline = s.CreateRoot("Track")->AddComponent<Spline>();
        spline->SetControlPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}, {0, 0, 150}, {60, 0, 230}});
    });
    const TrackStyle style;
    const TrackMesh track = BuildTrackMesh(*spline, style);
    ASSERT_GE(track.chunks.size(), 5u);
    const auto& v = track.mesh.vertices;
    // Each quad's edges along the track, at their middle, where they stray furthest from it; the
    // tolerance holds at the samples, and in this bend one sample step's chord strays 2e-3 more.
    auto midEdges = [&](const std::vector<uint32_t>& indices, uint32_t first, uint32_t count,
                        auto&& visit) {
        for (uint32_t q = first; q + 5 < first + count; q += 6) {
            // A quad's four corners follow on in the vertices, in the order it was made,
            // however its two triangles were turned.
            const uint32_t base = *std::min_element(indices.begin() + q, indices.begin() + q + 6);
            visit(v[base].position, v[base + 1].position, v[base + 2].position,
                  v[base + 3].position);
        }
    };
    std::vector<int> railSegments;
    for (const TrackChunk& chunk : track.chunks) {
        int segments = 0;
        midEdges(
            track.mesh.indices, chunk.railsFirst, chunk.sleepersFirst - chunk.railsFirst,
            [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
                const bool top =
                    std::abs(a.y - style.railTop) < 1e-4f && std::abs(c.y - style.railTop) < 1e-4f;
                if (!top) {
                    return;
                }
                ++segments;
                // The top's edges run from a (and b) to d (and c) along the track.
                for (const auto& [from, to] : {std::pair{a, d}, std::pair{b, c}}) {
                    const glm::vec3 mid = (from + to) * 0.5f;
                    const float lateral = StrayFromLine(*spline, from, 0.0f);
                    ASSERT_LT(StrayFromLine(*spline, mid, lateral), style.railTolerance + 2e-3f);
                }
            });
        railSegments.push_back(segments / 2);
    }
    // On the straight a rail is one piece per chunk; in the bend it takes several.
    EXPECT_EQ(railSegments.front(), 1);
    EXPECT_GT(railSegments.back() + railSegments[railSegments.size() - 2], 4);
    // The distant ballast strays from the curve by what its chunk gives (its own, larger
    // tolerance, or more where the bend is too sharp for that in its shortest segments).
    // Straight chunks have one segment and no stray.
    int coarseSegments = 0;
    for (const TrackChunk& chunk : track.chunks) {
        SCOPED_TRACE(::testing::Message() << "chunk from " << chunk.coarseFirst);
        float worst = 0.0f;
        int segments = 0;
        midEdges(track.coarse, chunk.coarseFirst, chunk.coarseCount,
                 [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
                     ++segments;
                     for (const auto& [from, to] : {std::pair{a, d}, std::pair{b, c}}) {
                         const float lateral = StrayFromLine(*spline, from, 0.0f);
                         worst =
                             std::max(worst, StrayFromLine(*spline, (from + to) * 0.5f, lateral));
                     }
                 });
        EXPECT_LT(worst, chunk.coarseStray + 2e-3f);
        EXPECT_GT(worst, chunk.coarseStray - 2e-3f) << "the chunk's stray is no more than it is";
        coarseSegments += segments;
    }
    EXPECT_EQ(track.chunks.front().coarseCount, 18u);
    EXPECT_LT(track.chunks.front().coarseStray, 1e-4f);
    EXPECT_LT(coarseSegments, int(spline->Length() / style.sampleStep) * 3 / style.coarseSteps);
}

TEST_F(TrackMeshTest, ASplineWithoutLengthHasNoTrack) {
    Spline* spline = nullptr;
    engine.LoadSceneNow("t", [&](Scene& s) {
        spline = s.CreateRoot("Track")->AddComponent<Spline>();
        spline->SetControlPoints({{5, 0, 5}});
    });
    const TrackMesh track = BuildTrackMesh(*spline);
    EXPECT_TRUE(track.mesh.vertices.empty());
    EXPECT_TRUE(track.chunks.empty());
}

}  // namespace
}  // namespace cl::frontend
