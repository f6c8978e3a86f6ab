#include "gl/DrawList.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "content/Facades.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/spline/SplineFollower.h"
#include "train/DoorLeaf.h"

namespace cl::frontend {

namespace {

// The facade style an object's texture names, or none.
const content::FacadeStyle* FacadeOf(const ObjectDraw& o) {
    if (o.textureInfo.use != TextureUse::Facade || o.texture == nullptr) {
        return nullptr;
    }
    const content::FacadeStyle* style = content::FindFacade(
        std::string_view(*o.texture).substr(content::kFacadeTexturePrefix.size()));
    return style != nullptr ? style : &content::kFacadeStyles[0];
}

const glm::vec4 kMissingMaterial{0.75f, 0.75f, 0.75f, 1.0f};
const std::string kNoTexture;

}  // namespace

uint64_t ShapeMeshKey(Shape shape, float capsuleAspect, bool liveryUv) {
    // Capsules of similar proportions share a mesh: aspect in tenths.
    const float aspect = shape == Shape::Capsule ? capsuleAspect : 1.0f;
    const auto tenths = uint64_t(std::clamp(aspect, 1.0f, 50.0f) * 10.0f + 0.5f);
    const bool livery = liveryUv && shape == Shape::Box;
    return (uint64_t(shape) << 32) | (tenths << 1) | (livery ? 1u : 0u);
}

bool ObjectDraw::SameLook(const ObjectDraw& o) const {
    return meshKey == o.meshKey && *texture == *o.texture && model == o.model && color == o.color &&
           uv == o.uv;
}

namespace {

// Half the longest of the unit shape's axes once placed, among those its round outline spans.
float RoundRadius(Shape shape, const glm::mat4& model, glm::vec3 size) {
    const float x = glm::length(glm::vec3(model[0]));
    const float y = glm::length(glm::vec3(model[1]));
    const float z = glm::length(glm::vec3(model[2]));
    switch (shape) {
        case Shape::Sphere:
            return 0.5f * std::max({x, y, z});
        case Shape::Capsule: {
            // The caps' height is half the width, as the mesh makes them (or all of a short one).
            const float aspect = std::abs(size.x) > 0 ? std::abs(size.y / size.x) : 1.0f;
            return 0.5f * std::max({x, z, y / std::max(aspect, 1.0f)});
        }
        case Shape::Cylinder:
        case Shape::Cone:
            return 0.5f * std::max(x, z);
        case Shape::Box:
        case Shape::Plane:
            return 0.0f;
    }
    return 0.0f;
}

}  // namespace

bool DescribeObject(const Renderer& r, const TextureInfoOf& info, ObjectDraw& out) {
    glm::vec3 size = r.size;
    if (r.shape == Shape::Plane) {
        size.y = 1.0f;  // a plane has no thickness to scale
    }
    if (!(std::abs(size.x) > 0 && std::abs(size.y) > 0 && std::abs(size.z) > 0)) {
        return false;
    }
    out.id = r.InstanceId();
    glm::mat4 model = r.transform().localToWorldMatrix();
    if (const auto* door = r.gameObject().GetComponent<DoorLeaf>()) {
        if (const float slide = door->OpenOffset(); slide != 0.0f) {
            model = glm::translate(model, glm::vec3(0, 0, slide));
        }
    }
    out.model = model * glm::scale(glm::mat4(1), size);
    out.centre = glm::vec3(out.model[3]);
    out.radius = 0.5f * std::sqrt(glm::dot(glm::vec3(out.model[0]), glm::vec3(out.model[0])) +
                                  glm::dot(glm::vec3(out.model[1]), glm::vec3(out.model[1])) +
                                  glm::dot(glm::vec3(out.model[2]), glm::vec3(out.model[2])));
    out.roundRadius = RoundRadius(r.shape, out.model, r.size);
    const Material* mat = r.drawnMaterial();
    out.texture = mat ? &mat->mainTexture : &kNoTexture;
    out.textureInfo = info(*out.texture);
    out.color = mat ? mat->color : kMissingMaterial;
    out.shape = r.shape;
    out.capsuleAspect = std::abs(r.size.x) > 0 ? std::abs(r.size.y / r.size.x) : 1.0f;
    out.liveryUv = out.textureInfo.use == TextureUse::Livery;
    out.meshKey = ShapeMeshKey(r.shape, out.capsuleAspect, out.liveryUv);
    out.uv = {1, 1, 0, 0};
    if (const float t = out.textureInfo.tileSize; t > 0.0f) {
        const bool plane = r.shape == Shape::Plane;
        out.uv.x =
            (plane ? std::abs(r.size.x) : std::max(std::abs(r.size.x), std::abs(r.size.z))) / t;
        out.uv.y = (plane ? std::abs(r.size.z) : std::abs(r.size.y)) / t;
    }
    if (mat) {
        const glm::vec2 offset = mat->GetTextureOffset("_MainTex");
        out.uv.z = offset.x;
        out.uv.w = offset.y;
    }
    return true;
}

bool IsStaticScenery(const GameObject& go) {
    // A door leaf moves only under a door animation, which the walk up the parents finds.
    const int marks = (go.GetComponent<Renderer>() != nullptr ? 1 : 0) +
                      (go.GetComponent<DoorLeaf>() != nullptr ? 1 : 0) +
                      (go.GetComponent<ContactShadow>() != nullptr ? 1 : 0);
    if (go.componentCount() != marks) {
        return false;  // a behaviour of its own may move it or change its material
    }
    for (const GameObject* g = &go; g != nullptr; g = g->parent()) {
        if (g->GetComponent<Animator>() || g->GetComponent<Rigidbody>() ||
            g->GetComponent<SplineFollower>()) {
            return false;
        }
    }
    return true;
}

int NearestAnchor(glm::vec3 centre, const std::vector<glm::vec3>& anchors) {
    int best = 0;
    float bestDistance = INFINITY;
    for (size_t i = 0; i < anchors.size(); ++i) {
        const glm::vec3 d = anchors[i] - centre;
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

glm::vec2 FacadeUv(glm::vec3 unitPosition, glm::vec3 unitNormal, glm::vec3 size,
                   const content::FacadeStyle& style) {
    const glm::vec3 p = unitPosition + 0.5f;  // 0 to 1 across the box
    const glm::vec3 n = glm::abs(unitNormal);
    if (n.y >= n.x && n.y >= n.z) {
        return {p.x, p.z};
    }
    // A wall along z (facing x) or along x (facing z).
    const bool facingX = n.x >= n.z;
    const float across = facingX ? p.z : p.x;
    const float width = std::abs(facingX ? size.z : size.x);
    const float bays = std::max(1.0f, std::round(width / style.bay));
    return {across * bays, p.y * float(content::WholeStoreys(size.y, style))};
}

MergedMesh MergeObjects(const std::vector<const ObjectDraw*>& objects,
                        const std::vector<int>& chunkOf, const UnitMeshOf& unitMesh) {
    MergedMesh out;
    std::vector<size_t> order(objects.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return chunkOf[a] < chunkOf[b]; });
    MeshData& m = out.mesh;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (size_t k = 0; k < order.size(); ++k) {
        const ObjectDraw& o = *objects[order[k]];
        const bool first = k == 0 || chunkOf[order[k]] != chunkOf[order[k - 1]];
        if (first) {
            out.chunks.push_back({uint32_t(m.indices.size()), 0, {}, 0.0f, chunkOf[order[k]]});
            lo = glm::vec3(INFINITY);
            hi = glm::vec3(-INFINITY);
        }
        const MeshData& unit = unitMesh(o);
        const auto base = uint32_t(m.vertices.size());
        const glm::mat3 linear(o.model);
        const glm::mat3 normalMat = glm::transpose(glm::inverse(linear));
        const content::FacadeStyle* facade = FacadeOf(o);
        const glm::vec3 size(glm::length(linear[0]), glm::length(linear[1]),
                             glm::length(linear[2]));
        for (const Vertex& v : unit.vertices) {
            Vertex w;
            w.position = glm::vec3(o.model * glm::vec4(v.position, 1.0f));
            w.normal = normalMat * v.normal;
            w.uv = facade != nullptr ? FacadeUv(v.position, v.normal, size, *facade)
                                     : v.uv * glm::vec2(o.uv.x, o.uv.y) + glm::vec2(o.uv.z, o.uv.w);
            w.color = v.color * o.color;
            m.vertices.push_back(w);
            lo = glm::min(lo, w.position);
            hi = glm::max(hi, w.position);
        }
        // Back faces are culled: a mirrored object turns its triangles back round, and a plane,
        // seen from both sides, gets each triangle twice, once each way round.
        const bool mirrored = glm::determinant(linear) < 0.0f;
        for (size_t t = 0; t + 2 < unit.indices.size(); t += 3) {
            const uint32_t a = base + unit.indices[t], b = base + unit.indices[t + 1],
                           c = base + unit.indices[t + 2];
            if (mirrored) {
                m.indices.insert(m.indices.end(), {a, c, b});
            } else {
                m.indices.insert(m.indices.end(), {a, b, c});
            }
            if (o.shape == Shape::Plane) {
                if (mirrored) {
                    m.indices.insert(m.indices.end(), {a, b, c});
                } else {
                    m.indices.insert(m.indices.end(), {a, c, b});
                }
            }
        }
        MeshChunk& c = out.chunks.back();
        c.indexCount = uint32_t(m.indices.size()) - c.firstIndex;
        c.centre = (lo + hi) * 0.5f;
        c.radius = glm::length(hi - lo) * 0.5f;
    }
    return out;
}

void CoalesceRanges(std::vector<IndexRange>& ranges) {
    size_t kept = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].count == 0) {
            continue;
        }
        if (kept > 0 && ranges[kept - 1].first + ranges[kept - 1].count == ranges[i].first) {
            ranges[kept - 1].count += ranges[i].count;
        } else {
            ranges[kept++] = ranges[i];
        }
    }
    ranges.resize(kept);
}

TrackLayout LayOutTrack(TrackMesh track) {
    TrackLayout out;
    out.mesh.vertices = std::move(track.mesh.vertices);
    const std::vector<uint32_t>& from = track.mesh.indices;
    out.mesh.indices.reserve(from.size());
    for (const TrackChunk& c : track.chunks) {
        const auto first = uint32_t(out.mesh.indices.size());
        out.mesh.indices.insert(out.mesh.indices.end(), from.begin() + c.firstIndex,
                                from.begin() + c.railsFirst);
        out.base.push_back({first, c.railsFirst - c.firstIndex});
        out.centres.push_back(c.centre);
        out.radii.push_back(c.radius);
        out.coarseStray = std::max(out.coarseStray, c.coarseStray);
    }
    for (const TrackChunk& c : track.chunks) {
        const auto first = uint32_t(out.mesh.indices.size());
        out.mesh.indices.insert(out.mesh.indices.end(), from.begin() + c.railsFirst,
                                from.begin() + c.firstIndex + c.indexCount);
        out.detail.push_back({first, c.firstIndex + c.indexCount - c.railsFirst});
    }
    for (const TrackChunk& c : track.chunks) {
        const auto first = uint32_t(out.mesh.indices.size());
        out.mesh.indices.insert(out.mesh.indices.end(), track.coarse.begin() + c.coarseFirst,
                                track.coarse.begin() + c.coarseFirst + c.coarseCount);
        out.coarse.push_back({first, c.coarseCount});
    }
    if (!out.detail.empty()) {
        const std::vector<uint32_t>& in = out.mesh.indices;
        const IndexRange& last = out.detail.back();
        for (size_t t = out.detail.front().first; t + 2 < last.first + last.count; t += 3) {
            const glm::vec3 a = out.mesh.vertices[in[t]].position;
            const glm::vec3 n = glm::cross(out.mesh.vertices[in[t + 1]].position - a,
                                           out.mesh.vertices[in[t + 2]].position - a);
            out.detailPlanes.emplace_back(n, glm::dot(n, a));
        }
    }
    return out;
}

void AppendFacingDetail(const TrackLayout& layout, IndexRange range, glm::vec3 eye,
                        std::vector<uint32_t>& out) {
    const uint32_t* indices = layout.mesh.indices.data() + range.first;
    const glm::vec4* plane =
        layout.detailPlanes.data() + (range.first - layout.detail.front().first) / 3;
    for (uint32_t t = 0; t + 2 < range.count; t += 3, ++plane) {
        if (glm::dot(glm::vec3(*plane), eye) > plane->w) {
            out.insert(out.end(), indices + t, indices + t + 3);
        }
    }
}

int RoundDetail(float roundRadius, float distance, float cosOffAxis, float focal) {
    if (!(distance > roundRadius)) {
        return 0;  // the eye is at or inside it
    }
    const float c = std::clamp(cosOffAxis, 0.1f, 1.0f);
    // The tangent of the angle the outline spans from the eye, stretched as it is off the axis.
    const float pixels =
        focal * roundRadius / std::sqrt(distance * distance - roundRadius * roundRadius) / (c * c);
    constexpr float kTolerance = 0.5f;  // pixels: at most single pixels along the outline differ
    constexpr float kPi = 3.14159265f;
    for (int level = kDetailLevels - 1; level > 0; --level) {
        // A chord of a step s falls r (1 - cos(s / 2)) short of the circle; the larger of the
        // steps around and from pole to pole counts.
        const float half =
            std::max(kPi / float(RoundSegments(level)), kPi / float(4 * RoundRings(level)));
        if (pixels * (1.0f - std::cos(half)) <= kTolerance) {
            return level;
        }
    }
    return 0;
}

TrackParts TrackPartsAt(float distance, float cosOffAxis, float focal, float coarseStray) {
    TrackParts parts;
    parts.detail = distance < kTrackDetailDistance;
    const float c = std::clamp(cosOffAxis, 0.1f, 1.0f);
    // Off the axis the picture stretches by up to 1 / cos².
    parts.coarseBallast = distance > 0.0f && coarseStray * focal <= 0.25f * distance * c * c;
    return parts;
}

BlobDraw DescribeShadow(const ContactShadow& shadow) {
    const glm::mat4 m = shadow.transform().localToWorldMatrix();
    // The object's own axes laid level: the blob turns with it but never tilts.
    auto level = [](glm::vec3 axis, glm::vec3 fallback) {
        axis.y = 0.0f;
        const float length = glm::length(axis);
        return length > 1e-6f ? axis / length : fallback;
    };
    const glm::vec3 x = level(glm::vec3(m[0]), {1, 0, 0});
    glm::vec3 z = level(glm::vec3(m[2]), {0, 0, 1});
    if (std::abs(glm::dot(x, z)) > 0.999f) {
        z = glm::vec3(-x.z, 0, x.x);
    }
    BlobDraw b;
    b.centre = glm::vec3(m[3]) + glm::vec3(0, shadow.surface + kBlobLift, 0);
    b.across = x * (0.5f * std::abs(shadow.footprint.x));
    b.along = z * (0.5f * std::abs(shadow.footprint.y));
    b.strength = std::clamp(shadow.strength, 0.0f, 1.0f);
    b.round = shadow.round;
    return b;
}

bool IsStaticShadow(const ContactShadow& shadow) {
    for (const GameObject* g = &shadow.gameObject(); g != nullptr; g = g->parent()) {
        if (g->GetComponent<Animator>() || g->GetComponent<Rigidbody>() ||
            g->GetComponent<SplineFollower>()) {
            return false;
        }
    }
    return true;
}

void AppendBlob(const BlobDraw& blob, std::vector<BlobVertex>& out) {
    const glm::vec2 look(blob.strength, blob.round ? 1.0f : 0.0f);
    for (const glm::vec2 c :
         {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        out.push_back({blob.centre + blob.across * c.x + blob.along * c.y, c, look});
    }
}

std::vector<uint32_t> BlobIndices(size_t quads) {
    std::vector<uint32_t> indices;
    indices.reserve(quads * 6);
    for (size_t q = 0; q < quads; ++q) {
        const auto b = uint32_t(q * 4);
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return indices;
}

}  // namespace cl::frontend
