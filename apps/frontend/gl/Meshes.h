#pragma once
// Geometry the renderer uploads: the unit primitive shapes a Renderer names, and track meshes
// (ballast, sleepers and two rails) built along a spline. Pure CPU work, so it is testable
// without a GPU.
//
// Unit shapes fit the box [-0.5, 0.5]^3 and are scaled by the Renderer's size: a box of size s is
// s wide, a cylinder, capsule or cone of size (d, h, d) has diameter d and height h, a plane lies
// in x-z facing +y.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Renderer.h"

namespace cl {
class Spline;
}

namespace cl::frontend {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color{1.0f};
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// Liveried boxes (trains) carry their texture on the long sides only; the other faces read the
// texture's plain body texel.
enum class BoxUv { AllFaces, SidesOnly };

// Every triangle of a mesh this file makes winds counter-clockwise (right-handed) seen from the
// side its vertex normals point to, so closed shapes can have their back faces culled. This turns
// the triangles that do not.
void OrientTriangles(MeshData& mesh);
// Leaves out triangles without area, then joins vertices equal in every attribute and drops the
// ones no triangle uses; the surface drawn stays the same.
void DropDegenerateTriangles(MeshData& mesh);

// A unit shape. `capsuleAspect` is height / diameter, so the caps stay round once scaled.
// `detail` 0 is the full mesh. Level 1 halves the rings of spheres and capsules, so they step
// from pole to pole as they do around (a large one seen from the side still needs the finer
// rings); the levels above have fewer segments around round shapes (24, 16, 12, 6) and rings
// that step alike, for objects fewer pixels across.
constexpr int kDetailLevels = 5;
[[nodiscard]] bool HasDetailLevels(Shape shape);
[[nodiscard]] int RoundSegments(int detail);  // around round shapes at that level
[[nodiscard]] int RoundRings(int detail);     // per hemisphere of spheres and capsules
// The lowest level whose mesh of `shape` is the same as that of `detail` (cylinders and cones
// have no rings, so their levels 0 and 1 are alike): one mesh, drawn once for both.
[[nodiscard]] int SameMeshDetail(Shape shape, int detail);
[[nodiscard]] MeshData MakeShapeMesh(Shape shape, float capsuleAspect = 2.0f,
                                     BoxUv boxUv = BoxUv::AllFaces, int detail = 0);

struct TrackStyle {
    float gauge = 1.5f;  // between rail centres
    float railWidth = 0.12f;
    float railTop = 0.30f;
    float sleeperTop = 0.16f;
    float sleeperLength = 2.6f;
    float sleeperWidth = 0.35f;
    float sleeperSpacing = 1.0f;
    float ballastTopWidth = 3.2f;
    float ballastBottomWidth = 4.2f;
    float ballastTop = kTrackBallastTop;
    // A flat strip either side beyond the ballast's foot; none when 0 wide.
    float vergeWidth = 0.0f;
    glm::vec4 vergeColor{0.42f, 0.48f, 0.30f, 1.0f};
    float sampleStep = 1.0f;  // ballast segments, in units along the track
    // Rails run straight from one sample to a later one as long as no sample between strays
    // further than this from them: long segments on the straight, short ones in curves.
    float railTolerance = 0.002f;
    // The distant ballast: at least this many sample steps per segment, more while no sample
    // between strays further than `coarseTolerance` (where the curve is too sharp for even
    // those steps, more: see TrackChunk::coarseStray).
    int coarseSteps = 4;
    float coarseTolerance = 0.02f;
    float chunkLength = 40.0f;  // culling pieces
    glm::vec4 railColor{0.55f, 0.56f, 0.58f, 1.0f};
    glm::vec4 sleeperColor{0.36f, 0.26f, 0.18f, 1.0f};
    glm::vec4 ballastColor{0.45f, 0.42f, 0.38f, 1.0f};
};

// A piece of track that is culled as one: its index range and bounding sphere. Within the range
// the parts come in order ballast, rails, sleepers, so distant chunks can leave out the small
// parts that would be under a pixel anyway.
struct TrackChunk {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t railsFirst = 0;     // index where the rails start
    uint32_t sleepersFirst = 0;  // index where the sleepers start
    // The same ballast in longer segments, for where one segment is a few pixels: a range of
    // TrackMesh::coarse.
    uint32_t coarseFirst = 0;
    uint32_t coarseCount = 0;
    float coarseStray = 0.0f;  // how far the coarse ballast lies off the curve, at most
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

struct TrackMesh {
    MeshData mesh;
    std::vector<TrackChunk> chunks;
    std::vector<uint32_t> coarse;  // indices into mesh.vertices
};

// The track along a spline, in world space, with vertex colours per part. A spline shorter than
// one sample step gives an empty mesh.
[[nodiscard]] TrackMesh BuildTrackMesh(const Spline& spline, const TrackStyle& style = {});
// The style of the track along `spline`: the default, with the verge its object's TrackVerge
// asks for.
[[nodiscard]] TrackStyle TrackStyleOf(const Spline& spline);

}  // namespace cl::frontend
