#include "gl/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "content/Facades.h"
#include "gl/CameraRig.h"
#include "gl/SceneWalk.h"
#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"
#include "play/Session.h"
#include "support/EngineFixture.h"
#include "train/DoorLeaf.h"

namespace cl::frontend {
namespace {

TextureInfo Info(const std::string& name) {
    return DescribeTexture(name);
}

// Level 1 as the window gets it: booted by the game's own session, one step in.
class LevelDrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.level = 1;
        session = std::make_unique<play::Session>(so);
        std::string error;
        ASSERT_TRUE(session->Boot(error)) << error;
        session->engine().Step(1.0f / 60.0f);
        walk.Collect(session->engine());
        ASSERT_FALSE(walk.renderers.empty());
    }
    const Renderer* Named(const std::string& name) const {
        for (const Renderer* r : walk.renderers) {
            if (r->gameObject().name() == name) {
                return r;
            }
        }
        return nullptr;
    }
    testing::TempDir dir;
    std::unique_ptr<play::Session> session;
    SceneWalk walk;
};

// A level booted by the game's own session, one step in, and what the window walks of it.
struct BootedLevel {
    explicit BootedLevel(int level) {
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.level = level;
        session = std::make_unique<play::Session>(so);
        std::string error;
        ok = session->Boot(error);
        EXPECT_TRUE(ok) << error;
        if (ok) {
            session->engine().Step(1.0f / 60.0f);
            walk.Collect(session->engine());
        }
    }
    testing::TempDir dir;
    std::unique_ptr<play::Session> session;
    SceneWalk walk;
    bool ok = false;
};

// The top of a box-shaped renderer, and whether a point lies over it.
struct BoxTop {
    float y;
    glm::mat4 model;
    [[nodiscard]] bool Over(glm::vec3 p) const {
        const glm::vec3 local = glm::inverse(model) * glm::vec4(p, 1.0f);
        return std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f;
    }
};

TEST(ContactShadows, EachLiesOnTheSurfaceItsObjectStandsOn) {
    // The train's on the ballast it runs over (a blob at the ground's height would be buried in
    // it), a waiting passenger's on the platform, a tree's and a building's on the ground.
    for (const int level : {1, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        BootedLevel b(level);
        ASSERT_TRUE(b.ok);
        std::vector<BoxTop> platforms;
        float groundY = NAN;
        for (const Renderer* r : b.walk.renderers) {
            ObjectDraw d;
            if (!DescribeObject(*r, Info, d)) {
                continue;
            }
            if (r->gameObject().name() == "Platform") {
                platforms.push_back(
                    {d.centre.y + 0.5f * glm::length(glm::vec3(d.model[1])), d.model});
            } else if (r->gameObject().name() == "Ground") {
                groundY = d.centre.y;
            }
        }
        ASSERT_FALSE(platforms.empty());
        ASSERT_FALSE(std::isnan(groundY));
        // The ballast's top as the track mesh lays it.
        std::vector<glm::vec3> ballastTop;
        const TrackStyle style;
        for (Spline* s : b.walk.splines) {
            for (const Vertex& v : BuildTrackMesh(*s, TrackStyleOf(*s)).mesh.vertices) {
                if (v.normal.y > 0.999f && v.color == style.ballastColor) {
                    ballastTop.push_back(v.position);
                }
            }
        }
        ASSERT_FALSE(ballastTop.empty());
        int carriages = 0, passengers = 0, grounded = 0;
        for (const ContactShadow* c : b.walk.shadows) {
            const BlobDraw blob = DescribeShadow(*c);
            const GameObject& go = c->gameObject();
            const float lifted = blob.centre.y - kBlobLift;
            if (go.name() == "Carriage") {
                ++carriages;
                EXPECT_FALSE(IsStaticShadow(*c));
                glm::vec3 nearest(1e9f);
                for (const glm::vec3& v : ballastTop) {
                    const glm::vec2 d(v.x - blob.centre.x, v.z - blob.centre.z);
                    const glm::vec2 n(nearest.x - blob.centre.x, nearest.z - blob.centre.z);
                    if (glm::dot(d, d) < glm::dot(n, n)) {
                        nearest = v;
                    }
                }
                EXPECT_NEAR(lifted, nearest.y, 1e-4f);
                EXPECT_GT(lifted, groundY + 0.1f) << "above the ground, on the ballast";
                // Long along the carriage, narrow across it.
                const glm::vec3 axis =
                    glm::normalize(glm::vec3(go.transform().localToWorldMatrix()[2]));
                EXPECT_GT(std::abs(glm::dot(glm::normalize(blob.along), axis)), 0.999f);
                EXPECT_GT(glm::length(blob.along), 3.0f * glm::length(blob.across));
            } else if (go.GetComponent<Animator>() != nullptr) {
                ++passengers;
                EXPECT_FALSE(IsStaticShadow(*c));
                const BoxTop* under = nullptr;
                for (const BoxTop& p : platforms) {
                    under = p.Over(blob.centre) ? &p : under;
                }
                ASSERT_NE(under, nullptr) << go.name() << " waits on no platform";
                EXPECT_NEAR(lifted, under->y, 1e-4f) << go.name();
            } else {
                ++grounded;
                EXPECT_TRUE(IsStaticShadow(*c)) << go.name();
                EXPECT_NEAR(lifted, groundY, 1e-4f) << go.name();
            }
        }
        EXPECT_EQ(carriages, 2);
        EXPECT_GE(passengers, 2);
        EXPECT_GE(grounded, 10);
    }
}

TEST(ContactShadows, TreesCastRoundShadowsAndBuildingsSquareOnesTheSameEveryRun) {
    auto blobs = [](BootedLevel& b, std::vector<BlobVertex>& out, int& round, int& square) {
        for (const ContactShadow* c : b.walk.shadows) {
            if (IsStaticShadow(*c)) {
                const BlobDraw blob = DescribeShadow(*c);
                AppendBlob(blob, out);
                const Renderer* r = c->gameObject().GetComponent<Renderer>();
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(blob.round, r->shape != Shape::Box) << c->gameObject().name();
                (blob.round ? round : square) += 1;
            }
        }
    };
    BootedLevel first(9), second(9);
    ASSERT_TRUE(first.ok && second.ok);
    std::vector<BlobVertex> a, b;
    int round = 0, square = 0, round2 = 0, square2 = 0;
    blobs(first, a, round, square);
    blobs(second, b, round2, square2);
    EXPECT_GT(round, 5);
    EXPECT_GT(square, 0);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(BlobVertex)), 0);
    // Four corners a blob, two triangles over them.
    EXPECT_EQ(a.size() % 4, 0u);
    const std::vector<uint32_t> indices = BlobIndices(a.size() / 4);
    EXPECT_EQ(indices.size(), a.size() / 4 * 6);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), uint32_t(a.size() - 1));
}

TEST_F(LevelDrawListTest, TheSkyAndTheGroundAreTheEnvironmentsOwn) {
    // Level 1 is in the city: its sun at azimuth 135, elevation 52, a third of the sky clouded,
    // paved ground and a verge along the line.
    const Scene& scene = session->engine().ActiveScene();
    ASSERT_NE(scene.skybox, nullptr);
    const glm::vec4 sun = scene.skybox->GetColor("_SunDirection", glm::vec4(0.0f));
    EXPECT_EQ(sun.w, 1.0f);
    EXPECT_NEAR(glm::degrees(std::asin(sun.y)), 52.0f, 1e-3f);
    EXPECT_NEAR(glm::degrees(std::atan2(sun.x, sun.z)), 135.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::vec3(sun)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(scene.skybox->GetColor("_Clouds", glm::vec4(0.0f)).x, 0.35f);
    const Renderer* ground = Named("Ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->drawnMaterial(), nullptr);
    EXPECT_EQ(ground->drawnMaterial()->mainTexture, "ground_paving");
    EXPECT_TRUE(IsStaticScenery(ground->gameObject()));

    ASSERT_FALSE(walk.splines.empty());
    const Spline& main = *walk.splines.front();
    const TrackStyle verge = TrackStyleOf(main);
    EXPECT_GT(verge.vergeWidth, 0.0f);
    EXPECT_NEAR(verge.vergeColor.r, float(0x6f) / 255.0f, 1e-6f);
    // Along the line's first 150 m, the verge reaches its width beyond the ballast's foot; a
    // track without one ends at the foot. Lateral distances are taken from the nearest of
    // close samples of the line.
    std::vector<std::pair<glm::vec3, glm::vec3>> samples;  // position, right
    for (float d = 0.0f; d < 170.0f; d += 0.1f) {
        const glm::vec3 t = main.EvaluateTangent(d);
        samples.emplace_back(main.EvaluatePosition(d),
                             glm::normalize(glm::cross(glm::vec3(0, 1, 0), t)));
    }
    auto reach = [&](const TrackStyle& style) {
        float widest = 0.0f;
        for (const Vertex& v : BuildTrackMesh(main, style).mesh.vertices) {
            const auto& nearest = *std::min_element(
                samples.begin(), samples.end(), [&](const auto& a, const auto& b) {
                    return glm::length(a.first - v.position) < glm::length(b.first - v.position);
                });
            if (glm::length(nearest.first - v.position) < 10.0f &&
                glm::length(nearest.first - samples.front().first) > 10.0f &&
                glm::length(nearest.first - samples.back().first) > 10.0f) {
                widest = std::max(widest,
                                  std::abs(glm::dot(v.position - nearest.first, nearest.second)));
            }
        }
        return widest;
    };
    const float foot = verge.ballastBottomWidth * 0.5f;
    EXPECT_NEAR(reach(verge), foot + verge.vergeWidth, 0.01f);
    EXPECT_NEAR(reach(TrackStyle{}), foot, 0.01f);
}

TEST_F(LevelDrawListTest, SceneryIsStaticWhileTheTrainIsNot) {
    const struct {
        const char* name;
        bool isStatic;
    } cases[] = {
        {"Ground", true},  // under an environment whose manager moves nothing
        {"Body", false},   // a carriage: under the animated, driven train
        {"DoorFront", false}, {"Wheel", false},
        {"CanopyRoof", true},  // a station: under its stop, which only shows and hides
        {"Sign", true},       {"LegLeft", false},  // a figure: animated
    };
    for (const auto& c : cases) {
        const Renderer* r = Named(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(IsStaticScenery(r->gameObject()), c.isStatic) << c.name;
    }
    // Most of an environment is scenery that is merged; the train and the figures, many parts
    // each, stay apart.
    int statics = 0, scenery = 0, staticScenery = 0;
    for (const Renderer* r : walk.renderers) {
        const bool isStatic = IsStaticScenery(r->gameObject());
        statics += isStatic ? 1 : 0;
        const GameObject* root = &r->gameObject();
        bool figure = false;
        while (root->parent() != nullptr) {
            figure = figure || root->GetComponent<Animator>() != nullptr;
            root = root->parent();
        }
        if (root->name().rfind("Environment", 0) == 0 && !figure) {
            ++scenery;
            staticScenery += isStatic ? 1 : 0;
        }
    }
    EXPECT_GT(scenery, 0);
    EXPECT_GT(staticScenery, scenery / 2);
    EXPECT_LT(statics, int(walk.renderers.size()));
}

TEST_F(LevelDrawListTest, DoorLeavesSlideApartAlongTheirCarriageAsTheDoorsOpen) {
    // Where each leaf is drawn, in its own carriage-aligned frame: 0 while closed.
    const auto slides = [&] {
        std::vector<std::pair<const DoorLeaf*, glm::vec3>> out;
        walk.Collect(session->engine());
        for (const Renderer* r : walk.renderers) {
            const auto* leaf = r->gameObject().GetComponent<DoorLeaf>();
            ObjectDraw d;
            if (leaf != nullptr && DescribeObject(*r, Info, d)) {
                const glm::mat4 placed = d.model * glm::scale(glm::mat4(1), 1.0f / r->size);
                out.emplace_back(
                    leaf, glm::vec3(glm::inverse(r->transform().localToWorldMatrix()) * placed[3]));
            }
        }
        return out;
    };
    const auto closed = slides();
    ASSERT_GE(closed.size(), 8u) << "two carriages, two sides, two leaves each";
    for (const auto& [leaf, at] : closed) {
        EXPECT_LT(glm::length(at), 1e-4f);
    }
    Animator* doors = closed.front().first->gameObject().GetComponentInParent<Animator>(true);
    ASSERT_NE(doors, nullptr);
    doors->SetBool("ShouldOpen", true);
    for (int i = 0; i < 60; ++i) {  // the door blend takes 0.6 s
        session->engine().Step(1.0f / 60.0f);
    }
    int front = 0, rear = 0;
    for (const auto& [leaf, at] : slides()) {
        const bool isFront = leaf->gameObject().name() == "DoorFront";
        (isFront ? front : rear) += 1;
        // Leaves slide along the carriage (their local z), each towards its own end.
        EXPECT_NEAR(at.z, isFront ? 1.3f : -1.3f, 1e-3f) << leaf->gameObject().name();
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    }
    EXPECT_EQ(front, rear);
    EXPECT_GT(front, 0);
}

TEST_F(LevelDrawListTest, MergedSceneryIsEveryObjectInWorldSpaceChunkedAlongTheLine) {
    std::vector<glm::vec3> anchors;
    for (Spline* s : walk.splines) {
        for (const TrackChunk& c : BuildTrackMesh(*s).chunks) {
            anchors.push_back(c.centre);
        }
    }
    ASSERT_FALSE(anchors.empty());
    std::vector<ObjectDraw> draws;
    for (const Renderer* r : walk.renderers) {
        ObjectDraw d;
        if (IsStaticScenery(r->gameObject()) && DescribeObject(*r, Info, d) && d.texture->empty()) {
            draws.push_back(d);
        }
    }
    ASSERT_GT(draws.size(), 10u);
    std::vector<const ObjectDraw*> objects;
    std::vector<int> chunkOf;
    for (const ObjectDraw& d : draws) {
        objects.push_back(&d);
        chunkOf.push_back(NearestAnchor(d.centre, anchors) / 3);
    }
    std::map<uint64_t, MeshData> units;
    const MergedMesh merged = MergeObjects(
        objects, chunkOf, [&](const ObjectDraw& o) -> auto& {
            auto it = units.find(o.meshKey);
            if (it == units.end()) {
                it = units.emplace(o.meshKey, MakeShapeMesh(o.shape, o.capsuleAspect)).first;
            }
            return it->second;
        });
    std::map<int, int> distinct;
    for (int c : chunkOf) {
        ++distinct[c];
    }
    ASSERT_EQ(merged.chunks.size(), distinct.size());
    EXPECT_GT(merged.chunks.size(), 1u) << "a level's scenery spreads along the line";
    // Chunks follow on from each other and cover the whole index list.
    uint32_t next = 0;
    for (const MeshChunk& c : merged.chunks) {
        EXPECT_EQ(c.firstIndex, next);
        next += c.indexCount;
        for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
            const glm::vec3 p = merged.mesh.vertices[merged.mesh.indices[i]].position;
            ASSERT_LE(glm::length(p - c.centre), c.radius * 1.0001f + 1e-3f);
        }
    }
    EXPECT_EQ(next, merged.mesh.indices.size());
    // Each object's unit vertices land where its model matrix puts them, in its colour.
    size_t vertices = 0;
    for (const ObjectDraw& d : draws) {
        vertices += units.at(d.meshKey).vertices.size();
    }
    ASSERT_EQ(merged.mesh.vertices.size(), vertices);
    const ObjectDraw* first = nullptr;
    for (const ObjectDraw& d : draws) {
        if (first == nullptr ||
            chunkOf[size_t(&d - draws.data())] < chunkOf[size_t(first - draws.data())]) {
            first = &d;
        }
    }
    const MeshData& unit = units.at(first->meshKey);
    bool found = false;
    for (size_t v = 0; v + unit.vertices.size() <= merged.mesh.vertices.size() && !found; ++v) {
        found = true;
        for (size_t k = 0; k < unit.vertices.size() && found; ++k) {
            const glm::vec3 want =
                glm::vec3(first->model * glm::vec4(unit.vertices[k].position, 1));
            found = glm::length(merged.mesh.vertices[v + k].position - want) < 1e-3f &&
                    merged.mesh.vertices[v + k].color == first->color;
        }
    }
    EXPECT_TRUE(found) << "the first chunk's object is not in the merged mesh as placed";
}

// Merged meshes are drawn with back faces culled: a mirrored box must still wind outwards in
// world space, and a plane must have every triangle both ways round.
TEST(DrawListTest, MergedTrianglesFaceOutwardsAndPlanesBothWays) {
    const MeshData box = MakeShapeMesh(Shape::Box);
    const MeshData plane = MakeShapeMesh(Shape::Plane);
    const std::string none;
    ObjectDraw mirrored, flat;
    mirrored.shape = Shape::Box;
    mirrored.texture = &none;
    mirrored.model = glm::scale(glm::translate(glm::mat4(1), {5, 0, 0}), {-2, 1, 3});
    flat.shape = Shape::Plane;
    flat.texture = &none;
    flat.model = glm::scale(glm::mat4(1), {10, 1, 10});
    const MergedMesh merged =
        MergeObjects({&mirrored, &flat}, {0, 0}, [&](const ObjectDraw& o) -> const MeshData& {
            return o.shape == Shape::Box ? box : plane;
        });
    const auto& v = merged.mesh.vertices;
    const auto& idx = merged.mesh.indices;
    ASSERT_EQ(idx.size(), box.indices.size() + 2 * plane.indices.size());
    for (size_t t = 0; t < box.indices.size(); t += 3) {
        const Vertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::dot(face, a.normal), 0.0f) << "mirrored box triangle " << t / 3;
    }
    int up = 0, down = 0;
    for (size_t t = box.indices.size(); t < idx.size(); t += 3) {
        const Vertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        const float facing = glm::cross(b.position - a.position, c.position - a.position).y;
        (facing > 0.0f ? up : down) += 1;
    }
    EXPECT_EQ(up, int(plane.indices.size() / 3));
    EXPECT_EQ(down, int(plane.indices.size() / 3));
}

TEST(DrawListTest, NeighbouringRangesBecomeOneDraw) {
    struct Case {
        const char* name;
        std::vector<IndexRange> in, out;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {{6, 3}}, {{6, 3}}},
        {"neighbours", {{0, 6}, {6, 3}, {9, 3}}, {{0, 12}}},
        {"a gap", {{0, 6}, {9, 3}, {12, 6}}, {{0, 6}, {9, 9}}},
        {"empty pieces vanish", {{0, 0}, {3, 3}, {6, 0}, {6, 3}}, {{3, 6}}},
    };
    for (const Case& c : cases) {
        std::vector<IndexRange> r = c.in;
        CoalesceRanges(r);
        ASSERT_EQ(r.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].first, c.out[i].first) << c.name;
            EXPECT_EQ(r[i].count, c.out[i].count) << c.name;
        }
    }
}

class RoundDetailTest : public testing::EngineTest {};

TEST_F(RoundDetailTest, RoundOutlinesReachTheirLargestHalfExtent) {
    struct Case {
        const char* name;
        Shape shape;
        glm::vec3 size;
        float parentScale;
        float expected;
    };
    const Case cases[] = {
        {"a bush, a little taller than wide", Shape::Sphere, {14, 15, 14}, 1.0f, 7.5f},
        {"a ball under a scaled parent", Shape::Sphere, {2, 2, 2}, 3.0f, 3.0f},
        {"a silo, deeper than wide", Shape::Cylinder, {4, 10, 6}, 1.0f, 3.0f},
        {"a tree's crown", Shape::Cone, {12, 26, 12}, 1.0f, 6.0f},
        {"a figure", Shape::Capsule, {0.6f, 1.8f, 0.6f}, 1.0f, 0.3f},
        {"a flat capsule: all of it is caps", Shape::Capsule, {4, 6, 2}, 1.0f, 2.0f},
        {"a box has none", Shape::Box, {3, 3, 3}, 1.0f, 0.0f},
    };
    std::vector<const Renderer*> renderers;
    engine.LoadSceneNow("round", [&](Scene& s) {
        for (const Case& c : cases) {
            GameObject* parent = s.CreateRoot("Parent");
            parent->transform().SetLocalScale(glm::vec3(c.parentScale));
            parent->transform().SetLocalEulerAngles({0, 35, 0});
            auto* r = parent->AddChild(c.name)->AddComponent<Renderer>();
            r->shape = c.shape;
            r->size = c.size;
            renderers.push_back(r);
        }
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        ObjectDraw d;
        ASSERT_TRUE(DescribeObject(*renderers[i], Info, d)) << cases[i].name;
        EXPECT_NEAR(d.roundRadius, cases[i].expected, 1e-4f) << cases[i].name;
        // Never more than the sphere the object is culled by.
        EXPECT_LE(d.roundRadius, d.radius + 1e-4f) << cases[i].name;
    }
}

// How far the sphere mesh's outline falls inside the true one, as a share of the radius: the
// largest gap at the middle of an edge along a ring or a meridian.
float OutlineGap(int detail) {
    const MeshData m = MakeShapeMesh(Shape::Sphere, 1.0f, BoxUv::AllFaces, detail);
    float gap = 0.0f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = m.vertices[m.indices[t + size_t(k)]].position;
            const glm::vec3 b = m.vertices[m.indices[t + size_t((k + 1) % 3)]].position;
            const bool ring = std::abs(a.y - b.y) < 1e-6f;
            const bool meridian =
                std::abs(a.x * b.z - a.z * b.x) < 1e-6f && a.x * b.x + a.z * b.z >= 0;
            if (ring || meridian) {
                gap = std::max(gap, 1.0f - glm::length(a + b));  // |mid| is 0.5 on the sphere
            }
        }
    }
    return gap;
}

TEST(RoundDetailChoiceTest, TheCoarsestLevelWhoseOutlineStaysWithinHalfAPixel) {
    // The picture of 1280 x 720 at 60 degrees high; spheres on and off the view axis, near and
    // far, the outline's size on screen worked out by projecting its edges.
    const float focal = 360.0f / std::tan(glm::radians(30.0f));
    float gaps[kDetailLevels];
    for (int level = 0; level < kDetailLevels; ++level) {
        gaps[level] = OutlineGap(level);
    }
    for (int level = 1; level < kDetailLevels; ++level) {
        ASSERT_GE(gaps[level], gaps[level - 1]) << "each level is coarser";
    }
    int levelsSeen[kDetailLevels] = {};
    for (const float radius : {0.3f, 2.0f, 7.0f}) {
        for (float distance = 2.0f * radius; distance < 1500.0f; distance *= 1.3f) {
            for (const float degrees : {0.0f, 20.0f, 40.0f}) {
                const float off = glm::radians(degrees);
                const float spans = std::asin(radius / distance);
                const float pixels =
                    focal * 0.5f * (std::tan(off + spans) - std::tan(off - spans)) / radius;
                const int level = RoundDetail(radius, distance, std::cos(off), focal);
                ASSERT_GE(level, 0);
                ASSERT_LT(level, kDetailLevels);
                ++levelsSeen[level];
                SCOPED_TRACE(::testing::Message() << "radius " << radius << " at " << distance
                                                  << " off " << degrees << " level " << level);
                // Within half a pixel (and a little for the small-angle estimate), unless
                // it is the full mesh, the finest there is...
                if (level > 0) {
                    EXPECT_LE(gaps[level] * radius * pixels, 0.5f * 1.02f);
                }
                // ...and one level coarser would not be.
                if (level + 1 < kDetailLevels) {
                    EXPECT_GT(gaps[level + 1] * radius * pixels, 0.5f * 0.98f);
                }
            }
        }
    }
    for (int level = 0; level < kDetailLevels; ++level) {
        EXPECT_GT(levelsSeen[level], 0) << "level " << level << " is never chosen";
    }
    EXPECT_EQ(RoundDetail(7.0f, 5.0f, 1.0f, focal), 0) << "the eye inside it";
}

TEST(TrackPartsTest, CoarseBallastWhereItsStrayIsUnderAQuarterPixel) {
    const float focal = 360.0f / std::tan(glm::radians(30.0f));  // 720 pixels high, 60 degrees
    const float stray = 0.02f;
    // Where that stray from the curve is a quarter pixel, on the axis.
    const float edge = stray * focal / 0.25f;
    ASSERT_LT(edge, kTrackDetailDistance);
    struct Case {
        const char* name;
        float distance, degreesOff;
        bool detail, coarse;
    };
    const Case cases[] = {
        {"under the eye", -5.0f, 0.0f, true, false},
        {"near", 0.5f * edge, 0.0f, true, false},
        {"just short of the edge", 0.99f * edge, 0.0f, true, false},
        {"just past it", 1.01f * edge, 0.0f, true, true},
        {"past it, but off to the side, where the picture stretches", 1.01f * edge, 40.0f, true,
         false},
        {"far off to the side", 2.0f * edge, 40.0f, true, true},
        {"beyond the rails and sleepers", kTrackDetailDistance + 1.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        const TrackParts parts =
            TrackPartsAt(c.distance, std::cos(glm::radians(c.degreesOff)), focal, stray);
        EXPECT_EQ(parts.detail, c.detail) << c.name;
        EXPECT_EQ(parts.coarseBallast, c.coarse) << c.name;
    }
    // A sharper picture, or a track whose coarse ballast strays further, keeps the fine ballast
    // further out; a straight one can have the coarse right in front.
    EXPECT_FALSE(TrackPartsAt(1.01f * edge, 1.0f, 2.0f * focal, stray).coarseBallast);
    EXPECT_FALSE(TrackPartsAt(1.01f * edge, 1.0f, focal, 2.0f * stray).coarseBallast);
    EXPECT_TRUE(TrackPartsAt(1.0f, 1.0f, focal, 0.0f).coarseBallast);
}

class TrackLayoutTest : public testing::EngineTest {};

TEST_F(TrackLayoutTest, BallastOfAllChunksThenTheirDetailSameTriangles) {
    Spline* spline = nullptr;
    engine.LoadSceneNow("track", [&](Scene& s) {
        spline = s.CreateRoot("Track")->AddComponent<Spline>();
        spline->SetControlPoints({{0, 0, 0}, {0, 0, 100}, {50, 0, 180}});
    });
    const TrackStyle style;
    const TrackMesh track = BuildTrackMesh(*spline, style);
    ASSERT_GT(track.chunks.size(), 2u);
    const TrackLayout l = LayOutTrack(track);
    ASSERT_EQ(l.base.size(), track.chunks.size());
    ASSERT_EQ(l.detail.size(), track.chunks.size());
    ASSERT_EQ(l.coarse.size(), track.chunks.size());
    EXPECT_EQ(l.mesh.indices.size(), track.mesh.indices.size() + track.coarse.size());
    for (size_t c = 0; c < track.chunks.size(); ++c) {
        const TrackChunk& tc = track.chunks[c];
        // The same triangles, moved: ballast first, detail in the second half.
        for (uint32_t i = 0; i < l.base[c].count; ++i) {
            ASSERT_EQ(l.mesh.indices[l.base[c].first + i], track.mesh.indices[tc.firstIndex + i]);
            ASSERT_EQ(l.mesh.vertices[l.mesh.indices[l.base[c].first + i]].color,
                      style.ballastColor);
        }
        for (uint32_t i = 0; i < l.detail[c].count; ++i) {
            ASSERT_EQ(l.mesh.indices[l.detail[c].first + i], track.mesh.indices[tc.railsFirst + i]);
            ASSERT_NE(l.mesh.vertices[l.mesh.indices[l.detail[c].first + i]].color,
                      style.ballastColor);
        }
        EXPECT_EQ(l.base[c].count + l.detail[c].count, tc.indexCount);
        // The coarse ballast: fewer triangles, every corner one of the fine ballast's.
        ASSERT_GT(l.coarse[c].count, 0u);
        EXPECT_LE(l.coarse[c].count * uint32_t(style.coarseSteps), l.base[c].count + 18u);
        for (uint32_t i = 0; i < l.coarse[c].count; ++i) {
            const Vertex& v = l.mesh.vertices[l.mesh.indices[l.coarse[c].first + i]];
            ASSERT_EQ(v.color, style.ballastColor);
            bool onFine = false;
            for (uint32_t k = 0; k < l.base[c].count && !onFine; ++k) {
                const Vertex& f = l.mesh.vertices[l.mesh.indices[l.base[c].first + k]];
                onFine = glm::length(f.position - v.position) < 1e-4f;
            }
            ASSERT_TRUE(onFine) << "chunk " << c << " coarse index " << i;
        }
    }
    // All the ballast is one run, and so is all the detail and all the coarse ballast.
    std::vector<IndexRange> base = l.base, detail = l.detail, coarse = l.coarse;
    CoalesceRanges(base);
    CoalesceRanges(detail);
    CoalesceRanges(coarse);
    EXPECT_EQ(base.size(), 1u);
    EXPECT_EQ(detail.size(), 1u);
    EXPECT_EQ(coarse.size(), 1u);
}

TEST_F(TrackLayoutTest, OnlyTheDetailsFacesTurnedToTheEyeAreDrawn) {
    Spline* spline = nullptr;
    engine.LoadSceneNow("track", [&](Scene& s) {
        spline = s.CreateRoot("Track")->AddComponent<Spline>();
        spline->SetControlPoints({{0, 0, 0}, {0, 0, 100}, {50, 0, 180}});
    });
    const TrackLayout l = LayOutTrack(BuildTrackMesh(*spline));
    ASSERT_EQ(l.detailPlanes.size() * 3,
              l.detail.back().first + l.detail.back().count - l.detail.front().first);
    // Each eye looks at a point of the track; what the GPU would cull is worked out from the
    // winding on screen, as GL does it (clockwise is the front in the view's terms).
    struct Case {
        const char* name;
        glm::vec3 eye, at;
    };
    const Case cases[] = {
        {"a driver's eye over the line", {0, 2.8f, 10}, {0, 0, 60}},
        {"low, beside the line", {4, 0.25f, 50}, {0, 0, 45}},
        {"above the curve, looking back", {30, 6, 170}, {0, 0, 90}},
        {"between the rails, at sleeper height", {0, 0.2f, 30}, {0, 0.2f, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view;
        view.eye = c.eye;
        view.forward = glm::normalize(c.at - c.eye);
        const glm::mat4 viewProj = view.Projection(16.0f / 9.0f) * view.ViewMatrix();
        std::vector<uint32_t> kept;
        size_t all = 0, front = 0;
        for (const IndexRange& r : l.detail) {
            const size_t before = kept.size();
            AppendFacingDetail(l, r, c.eye, kept);
            std::multiset<std::array<uint32_t, 3>> chosen;
            for (size_t k = before; k < kept.size(); k += 3) {
                chosen.insert({kept[k], kept[k + 1], kept[k + 2]});
            }
            for (uint32_t t = r.first; t < r.first + r.count; t += 3, ++all) {
                const std::array<uint32_t, 3> tri{l.mesh.indices[t], l.mesh.indices[t + 1],
                                                  l.mesh.indices[t + 2]};
                glm::vec2 screen[3];
                bool inFront = true;
                for (int k = 0; k < 3; ++k) {
                    const glm::vec4 p = viewProj * glm::vec4(l.mesh.vertices[tri[k]].position, 1);
                    inFront = inFront && p.w > 0.01f;
                    screen[k] = glm::vec2(p) / p.w;
                }
                const glm::vec2 e1 = screen[1] - screen[0], e2 = screen[2] - screen[0];
                const float area = e1.x * e2.y - e1.y * e2.x;  // > 0: anticlockwise
                if (!inFront || std::abs(area) < 1e-9f) {
                    continue;  // behind the eye or edge on: no pixels either way
                }
                EXPECT_EQ(chosen.count(tri), area < 0.0f ? 1u : 0u)
                    << "triangle at " << t << ", area " << area;
                front += area < 0.0f;
            }
        }
        // Something to see, and something left out.
        EXPECT_GT(front, 100u);
        EXPECT_LT(kept.size() / 3, all * 3 / 4);
    }
}

TEST_F(LevelDrawListTest, FacadesHaveWholeWindowsOnEveryWallAndWholeStoreysUpIt) {
    // Level 1's buildings as the renderer merges them: every wall's uvs run from 0 to a whole
    // number of bays across and of storeys up, the bay nearest the style's width the wall's own
    // width allows; the roof runs 0 to 1.
    int buildings = 0;
    for (const Renderer* r : walk.renderers) {
        ObjectDraw d;
        if (!DescribeObject(*r, Info, d) || d.textureInfo.use != TextureUse::Facade) {
            continue;
        }
        ++buildings;
        SCOPED_TRACE(r->gameObject().name());
        ASSERT_TRUE(IsStaticScenery(r->gameObject()));
        const content::FacadeStyle* style =
            content::FindFacade(d.texture->substr(content::kFacadeTexturePrefix.size()));
        ASSERT_NE(style, nullptr) << *d.texture;
        const float storeys = r->size.y / style->storey;
        EXPECT_NEAR(storeys, std::round(storeys), 1e-3f) << "heights are whole storeys";
        const MeshData unit = MakeShapeMesh(d.shape, d.capsuleAspect);
        const MergedMesh merged =
            MergeObjects({&d}, {0}, [&](const ObjectDraw&) -> const MeshData& { return unit; });
        // Per face (the unit box has four vertices to a face): the uv's extent.
        for (size_t f = 0; f + 3 < merged.mesh.vertices.size(); f += 4) {
            glm::vec2 lo(INFINITY), hi(-INFINITY);
            for (size_t k = f; k < f + 4; ++k) {
                lo = glm::min(lo, merged.mesh.vertices[k].uv);
                hi = glm::max(hi, merged.mesh.vertices[k].uv);
            }
            const glm::vec3 n = unit.vertices[f].normal;  // in the building's own frame
            EXPECT_EQ(lo, glm::vec2(0.0f));
            if (std::abs(n.y) > 0.5f) {
                EXPECT_EQ(hi, glm::vec2(1.0f));
                continue;
            }
            const float width = std::abs(n.x) > std::abs(n.z) ? r->size.z : r->size.x;
            EXPECT_EQ(hi.x, std::round(hi.x));
            EXPECT_LE(std::abs(width / hi.x - style->bay), style->bay * 0.5f / hi.x + 1e-4f)
                << "wall " << width << " wide in " << hi.x << " bays";
            EXPECT_NEAR(hi.y, std::round(storeys), 1e-4f);
        }
    }
    EXPECT_GT(buildings, 20) << "the city's rows have facades";
}

TEST(FacadeUv, WallsCountTheirOwnBaysAndTheBuildingsStoreys) {
    const content::FacadeStyle& office = *content::FindFacade("office");  // 3.6 high, 3 wide
    const glm::vec3 size{26.0f, 36.0f, 30.0f};
    const struct {
        const char* face;
        glm::vec3 corner, normal;
        glm::vec2 uv;
    } cases[] = {
        // Across x: 26 / 3 is nearest 9 bays; across z: 30 / 3 is 10; 36 / 3.6 is 10 storeys.
        {"front, top right", {0.5f, 0.5f, 0.5f}, {0, 0, 1}, {9.0f, 10.0f}},
        {"back, bottom left", {-0.5f, -0.5f, -0.5f}, {0, 0, -1}, {0.0f, 0.0f}},
        {"side, top far", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {10.0f, 10.0f}},
        {"side, half way", {-0.5f, 0.0f, 0.0f}, {-1, 0, 0}, {5.0f, 5.0f}},
        {"roof, far corner", {0.5f, 0.5f, 0.5f}, {0, 1, 0}, {1.0f, 1.0f}},
        {"roof, near corner", {-0.5f, 0.5f, -0.5f}, {0, 1, 0}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FacadeUv(c.corner, c.normal, size, office), c.uv) << c.face;
    }
    // A wall narrower than a bay still has one window; a storey's worth of height at least one.
    EXPECT_EQ(FacadeUv({0.5f, 0.5f, 0.5f}, {0, 0, 1}, {1.0f, 1.0f, 1.0f}, office),
              glm::vec2(1.0f, 1.0f));
}

}  // namespace
}  // namespace cl::frontend
