#pragma once
// What the renderer draws, worked out on the CPU so it is testable without a GPU:
//
//   ObjectDraw     one Renderer as the renderer sees it: shape mesh, texture, world matrix (with
//                  the shape's size), material colour, texture tiling and offset, bounds
//   static scenery objects that carry nothing but a renderer, under no parent that is animated,
//                  physical or follows a spline; they are merged, per texture, into
//                  world-space meshes cut into chunks along the line. The renderer still checks
//                  them every frame and draws one that changed on its own from then on.
//   ranges         pieces of one index buffer; neighbouring pieces drawn together become one draw

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gl/Meshes.h"
#include "gl/ProceduralTextures.h"

namespace cl {
class ContactShadow;
class Renderer;
class GameObject;
}  // namespace cl

namespace cl::content {
struct FacadeStyle;
}  // namespace cl::content

namespace cl::frontend {

// Which unit mesh a Renderer uses: shape, capsule proportions in tenths, livery uv layout.
[[nodiscard]] uint64_t ShapeMeshKey(Shape shape, float capsuleAspect, bool liveryUv);

struct ObjectDraw {
    uint64_t id = 0;  // the Renderer's instance id
    uint64_t meshKey = 0;
    Shape shape = Shape::Box;
    float capsuleAspect = 1.0f;
    bool liveryUv = false;
    const std::string* texture = nullptr;  // the material's (or an empty name); lives as long as it
    TextureInfo textureInfo;
    glm::mat4 model{1.0f};     // unit shape to world
    glm::vec4 color{1.0f};     // the material's colour
    glm::vec4 uv{1, 1, 0, 0};  // scale xy, offset zw
    glm::vec3 centre{0.0f};
    float radius = 0.0f;  // of a sphere around the whole shape
    // How far the round outline reaches from the centre, for its detail: a sphere's largest
    // half-extent, the half width across of a cylinder, capsule or cone; 0 for the others.
    float roundRadius = 0.0f;

    [[nodiscard]] bool seeThrough() const { return color.a < 0.999f; }
    // Same mesh, texture, place and look: a merged copy of it is still right.
    [[nodiscard]] bool SameLook(const ObjectDraw& o) const;
};

// The ObjectDraw of a renderer; false when it has nothing to draw (a zero size). `info` gives a
// texture name's use and tiling.
using TextureInfoOf = std::function<TextureInfo(const std::string& texture)>;
[[nodiscard]] bool DescribeObject(const Renderer& r, const TextureInfoOf& info, ObjectDraw& out);

// The coarsest detail level (see MakeShapeMesh) at which a round outline `roundRadius` across,
// `distance` from the eye and seen `cosOffAxis` (the cosine of its angle) off the view axis
// still steps within half a pixel of the true curve. `focal` is pixels per unit at unit
// distance on the axis. Off the axis the picture stretches the outline by 1 / cos² outwards.
[[nodiscard]] int RoundDetail(float roundRadius, float distance, float cosOffAxis, float focal);

// The parts of a track chunk drawn with its nearest point `distance` from the eye and its centre
// seen `cosOffAxis` off the view axis (`focal` as for RoundDetail): rails and sleepers out to
// where they are about a pixel across; the coarse ballast where its stray from the curve
// (`coarseStray`, see TrackChunk) is within a quarter pixel, else the fine.
struct TrackParts {
    bool detail = true;
    bool coarseBallast = false;
};
constexpr float kTrackDetailDistance = 160.0f;
[[nodiscard]] TrackParts TrackPartsAt(float distance, float cosOffAxis, float focal,
                                      float coarseStray);

// True when the object carries only its renderer and no parent of it is animated, physical or
// follows a spline: scenery that stays where it was built.
[[nodiscard]] bool IsStaticScenery(const GameObject& go);

// Where an object belongs along the line: the index of the nearest of `anchors` (chunk centres
// in the order they run along the tracks), 0 when there are none.
[[nodiscard]] int NearestAnchor(glm::vec3 centre, const std::vector<glm::vec3>& anchors);

// A piece of a merged mesh that is culled as one.
struct MeshChunk {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    int key = 0;  // the objects' `chunkOf`
};

// The uv of a unit box's vertex on a building `size` large in a facade style: on the walls it
// counts the style's bays across (a whole number, each the nearest to the style's bay width the
// wall's own width allows) and its storeys up, so no window is cut at a corner; on the roof and
// the floor it runs from 0 to 1 across the face.
[[nodiscard]] glm::vec2 FacadeUv(glm::vec3 unitPosition, glm::vec3 unitNormal, glm::vec3 size,
                                 const content::FacadeStyle& style);

// Objects of one texture merged into one world-space mesh: vertex colours carry the material
// colour, uvs the tiling and offset (a facade's, per face: FacadeUv), normals are turned into world
// space. Triangles wind as the unit meshes do (see OrientTriangles) also for mirrored objects, and
// planes have theirs both ways round, so the mesh can be drawn with back faces culled. Objects come
// in chunks by `chunkOf` (objects with the same value together, chunks in ascending order), one
// MeshChunk each. `unitMesh(key)` gives a unit shape's MeshData.
struct MergedMesh {
    MeshData mesh;
    std::vector<MeshChunk> chunks;
};
using UnitMeshOf = std::function<const MeshData&(const ObjectDraw& object)>;
[[nodiscard]] MergedMesh MergeObjects(const std::vector<const ObjectDraw*>& objects,
                                      const std::vector<int>& chunkOf, const UnitMeshOf& unitMesh);

// An index range [first, first + count).
struct IndexRange {
    uint32_t first = 0;
    uint32_t count = 0;
};
// Joins ranges that follow on from each other, in the order given (ranges come in ascending
// order of `first`).
void CoalesceRanges(std::vector<IndexRange>& ranges);

// A track mesh by part and chunk: the ballast of every chunk first, then the rails and sleepers
// of every chunk, then the coarse ballast of every chunk, each part in chunk order. A frame
// copies the ranges it needs into one draw (SceneRenderer::DrawTrack).
struct TrackLayout {
    MeshData mesh;
    std::vector<IndexRange> base;    // per chunk: ballast
    std::vector<IndexRange> detail;  // per chunk: rails and sleepers
    std::vector<IndexRange> coarse;  // per chunk: the ballast in longer segments
    std::vector<glm::vec3> centres;
    std::vector<float> radii;
    float coarseStray = 0.0f;  // the largest of the chunks'
    // Per triangle of the detail, in order from detail[0].first: the plane it lies in, its normal
    // pointing out of the box it bounds, as (n, n . corner).
    std::vector<glm::vec4> detailPlanes;
};
[[nodiscard]] TrackLayout LayOutTrack(TrackMesh track);

// Appends the triangles of `range` (of `layout.detail`) that face `eye`. The rest would be culled
// as back faces: a sleeper shows two or three of its five faces, a rail two of its three, so
// leaving them out before drawing spares their vertices and triangle setup.
void AppendFacingDetail(const TrackLayout& layout, IndexRange range, glm::vec3 eye,
                        std::vector<uint32_t>& out);

// A contact shadow as drawn: a level blob on the surface under its object, a little above it so
// the surface does not fight it for depth.
struct BlobDraw {
    glm::vec3 centre{0.0f};
    glm::vec3 across{0.5f, 0, 0};  // half the footprint's width, along the object's x
    glm::vec3 along{0, 0, 0.5f};   // half its length, along the object's z
    float strength = 0.5f;
    bool round = false;
};
constexpr float kBlobLift = 0.03f;
[[nodiscard]] BlobDraw DescribeShadow(const ContactShadow& shadow);
// True when the shadow's object and every parent of it stand still (nothing animated, physical
// or following a spline): its blob is built once into the merged shadows.
[[nodiscard]] bool IsStaticShadow(const ContactShadow& shadow);

// A blob's corner: the corner's place on the blob (-1 to 1 across and along) and its look
// (strength, 1 when round), from which the shader works out the soft edge.
struct BlobVertex {
    glm::vec3 position;
    glm::vec2 corner;
    glm::vec2 look;
};
// Appends a blob's four corners; quad i is vertices 4i to 4i + 3, two triangles by BlobIndices.
void AppendBlob(const BlobDraw& blob, std::vector<BlobVertex>& out);
// The indices of `quads` blobs' triangles, facing up.
[[nodiscard]] std::vector<uint32_t> BlobIndices(size_t quads);

}  // namespace cl::frontend
