#include "gl/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "gl/SceneWalk.h"
#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"

namespace cl::desktop {

namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform vec4 uUv;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uUv.xy + uUv.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uTexMode;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 toEye = uEye - vWorld;
    vec3 n = normalize(vNormal);
    // Light the side that faces the eye, so thin planes read the same from both sides.
    if (dot(n, toEye) < 0.0) {
        n = -n;
    }
    vec4 t = texture(uTex, vUv);
    vec3 base;
    float alpha;
    if (uTexMode == 1) {
        base = mix(t.rgb, t.rgb * uColor.rgb, t.a);
        alpha = uColor.a;
    } else {
        base = t.rgb * uColor.rgb;
        alpha = t.a * uColor.a;
    }
    base *= vColor.rgb;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = base * (uAmbient + uLightColor * diffuse);
    float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, f), alpha * vColor.a);
}
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uTop, pow(clamp(h, 0.0, 1.0), 0.6))
                      : uHorizon * mix(1.0, 0.8, clamp(-h * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

const glm::vec3 kLightDir = glm::normalize(glm::vec3(-0.45f, -1.0f, 0.35f));
const glm::vec3 kLightColor{0.72f, 0.70f, 0.64f};
const glm::vec4 kMissingMaterial{0.75f, 0.75f, 0.75f, 1.0f};

uint64_t ShapeKey(int shape, float capsuleAspect, bool livery) {
    // Capsules of similar proportions share a mesh: aspect in tenths.
    const auto aspect = uint64_t(std::clamp(capsuleAspect, 1.0f, 50.0f) * 10.0f + 0.5f);
    return (uint64_t(shape) << 32) | (aspect << 1) | (livery ? 1u : 0u);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (program_ == 0) {
        return;  // never initialised: no context may exist
    }
    for (auto& [key, mesh] : shapes_) {
        Release(mesh);
    }
    for (auto& [id, track] : tracks_) {
        Release(track.mesh);
    }
    for (auto& [name, tex] : textures_) {
        gl::DeleteTextures(1, &tex.id);
    }
    gl::DeleteVertexArrays(1, &emptyVao_);
    gl::DeleteProgram(program_);
    gl::DeleteProgram(skyProgram_);
}

bool SceneRenderer::Init(std::string& error) {
    program_ = gl::BuildProgram(kMeshVertex, kMeshFragment, error);
    if (program_ == 0) {
        return false;
    }
    skyProgram_ = gl::BuildProgram(kSkyVertex, kSkyFragment, error);
    if (skyProgram_ == 0) {
        return false;
    }
    auto loc = [&](GLuint p, const char* name) { return gl::GetUniformLocation(p, name); };
    u_ = {loc(program_, "uModel"),      loc(program_, "uNormalMat"), loc(program_, "uViewProj"),
          loc(program_, "uColor"),      loc(program_, "uUv"),        loc(program_, "uTexMode"),
          loc(program_, "uTex"),        loc(program_, "uEye"),       loc(program_, "uLightDir"),
          loc(program_, "uLightColor"), loc(program_, "uAmbient"),   loc(program_, "uFogColor"),
          loc(program_, "uFog")};
    sky_ = {loc(skyProgram_, "uInvViewProj"), loc(skyProgram_, "uEye"), loc(skyProgram_, "uTop"),
            loc(skyProgram_, "uHorizon")};
    gl::GenVertexArrays(1, &emptyVao_);
    return true;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data) {
    GpuMesh m;
    gl::GenVertexArrays(1, &m.vao);
    gl::BindVertexArray(m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::GenBuffers(1, &m.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(Vertex));
    auto attrib = [&](GLuint index, GLint size, size_t offset) {
        gl::EnableVertexAttribArray(index);
        gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, offsetof(Vertex, position));
    attrib(1, 3, offsetof(Vertex, normal));
    attrib(2, 2, offsetof(Vertex, uv));
    attrib(3, 4, offsetof(Vertex, color));
    gl::BindVertexArray(0);
    m.count = GLsizei(data.indices.size());
    return m;
}

void SceneRenderer::Release(GpuMesh& mesh) {
    gl::DeleteBuffers(1, &mesh.vbo);
    gl::DeleteBuffers(1, &mesh.ibo);
    gl::DeleteVertexArrays(1, &mesh.vao);
    // Clearing the names makes a second Release harmless, and RebuildScenery can call it on a mesh
    // that was not uploaded yet.
    mesh = {};
}

const SceneRenderer::GpuMesh& SceneRenderer::ShapeMesh(int shape, float capsuleAspect,
                                                       bool livery) {
    const bool isBox = Shape(shape) == Shape::Box;
    const uint64_t key =
        ShapeKey(shape, Shape(shape) == Shape::Capsule ? capsuleAspect : 1.0f, livery && isBox);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        const MeshData data = MakeShapeMesh(Shape(shape), capsuleAspect,
                                            livery && isBox ? BoxUv::SidesOnly : BoxUv::AllFaces);
        it = shapes_.emplace(key, Upload(data)).first;
    }
    return it->second;
}

const SceneRenderer::GpuTexture& SceneRenderer::Texture(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        return it->second;
    }
    const TextureImage image = GenerateTexture(name);
    GpuTexture t;
    t.info = DescribeTexture(name);
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image.rgba.data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t.info.tileSize > 0.0f ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return textures_.emplace(name, t).first->second;
}

// A sphere test that may keep something just outside a corner of the frustum but does not reject
// what is inside. The first check drops what lies wholly in full fog: with a cull distance of 850,
// a sphere of radius 30 at 900 starts at 870 and goes. It relies on the eye_, cullDistance_ and
// planes_ set at the start of Draw.
bool SceneRenderer::Visible(glm::vec3 centre, float radius) const {
    if (glm::length(centre - eye_) - radius > cullDistance_) {
        return false;
    }
    for (const glm::vec4& p : planes_) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

void SceneRenderer::DrawItem(const Item& item) {
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(item.model)));
    gl::UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
    gl::UniformMatrix3fv(u_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    gl::Uniform4f(u_.color, item.color.r, item.color.g, item.color.b, item.color.a);
    gl::Uniform4f(u_.uv, item.uv.x, item.uv.y, item.uv.z, item.uv.w);
    gl::Uniform1i(u_.texMode, item.texture->info.use == TextureUse::Livery ? 1 : 0);
    gl::BindTexture(GL_TEXTURE_2D, item.texture->id);
    gl::BindVertexArray(item.mesh->vao);
    gl::DrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

void SceneRenderer::DrawSky(const Scene& scene, const View& view, const glm::mat4& viewProj) {
    const glm::vec3 top =
        scene.skybox ? glm::vec3(scene.skybox->color) : glm::vec3(0.32f, 0.52f, 0.82f);
    const glm::vec3 horizon(scene.fogColor);
    const glm::mat4 inv = glm::inverse(viewProj);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(skyProgram_);
    gl::UniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    gl::Uniform3f(sky_.eye, view.eye.x, view.eye.y, view.eye.z);
    gl::Uniform3f(sky_.top, top.r, top.g, top.b);
    gl::Uniform3f(sky_.horizon, horizon.r, horizon.g, horizon.b);
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
}

void SceneRenderer::DrawTracks(const SceneWalk& walk, const View& /*view*/) {
    for (auto& [id, track] : tracks_) {
        track.seen = false;
    }
    const GpuTexture& white = Texture("");
    for (Spline* spline : walk.splines) {
        auto it = tracks_.find(spline->InstanceId());
        const float length = spline->Length();
        const int points = spline->ControlPointCount();
        if (it != tracks_.end() && (it->second.length != length || it->second.points != points)) {
            Release(it->second.mesh);  // the spline was rebuilt with other points
            tracks_.erase(it);
            it = tracks_.end();
        }
        if (it == tracks_.end()) {
            TrackMesh built = BuildTrackMesh(*spline);
            GpuTrack track;
            track.mesh = Upload(built.mesh);
            track.chunks = std::move(built.chunks);
            track.length = length;
            track.points = points;
            it = tracks_.emplace(spline->InstanceId(), std::move(track)).first;
        }
        GpuTrack& track = it->second;
        track.seen = true;
        if (track.mesh.count == 0) {
            continue;
        }
        const glm::mat4 identity(1.0f);
        const glm::mat3 normalMat(1.0f);
        gl::UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(identity));
        gl::UniformMatrix3fv(u_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        gl::Uniform4f(u_.color, 1, 1, 1, 1);
        gl::Uniform4f(u_.uv, 1, 1, 0, 0);
        gl::Uniform1i(u_.texMode, 0);
        gl::BindTexture(GL_TEXTURE_2D, white.id);
        gl::BindVertexArray(track.mesh.vao);
        for (const TrackChunk& c : track.chunks) {
            if (!Visible(c.centre, c.radius)) {
                ++stats_.culled;
                continue;
            }
            gl::DrawElements(
                GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
    }
    // Tracks whose spline is gone (scene changed) free their buffers.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.seen) {
            Release(it->second.mesh);
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Draw(Engine& engine, const SceneWalk& walk, const View& view, int width,
                         int height) {
    stats_ = {};
    const Scene& scene = engine.ActiveScene();
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const glm::mat4 viewProj = view.Projection(aspect) * view.ViewMatrix();
    eye_ = view.eye;
    const float fogEnd = view.farPlane * 0.85f;
    const float fogStart = view.farPlane * 0.1f;
    cullDistance_ = fogEnd;
    // Frustum planes from the combined matrix (rows of the transposed matrix), normalised.
    const glm::mat4 m = glm::transpose(viewProj);
    const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                 m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
        planes_[i] = planes[i] / glm::length(glm::vec3(planes[i]));
    }

    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_CULL_FACE);  // planes are seen from both sides; shapes are closed anyway
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(scene.fogColor.r, scene.fogColor.g, scene.fogColor.b, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky(scene, view, viewProj);

    gl::UseProgram(program_);
    gl::UniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3f(u_.eye, view.eye.x, view.eye.y, view.eye.z);
    gl::Uniform3f(u_.lightDir, kLightDir.x, kLightDir.y, kLightDir.z);
    gl::Uniform3f(u_.lightColor, kLightColor.r, kLightColor.g, kLightColor.b);
    const glm::vec3 ambient = glm::vec3(0.42f) + glm::vec3(scene.fogColor) * 0.12f;
    gl::Uniform3f(u_.ambient, ambient.r, ambient.g, ambient.b);
    gl::Uniform3f(u_.fogColor, scene.fogColor.r, scene.fogColor.g, scene.fogColor.b);
    gl::Uniform2f(u_.fog, fogStart, fogEnd);
    gl::Uniform1i(u_.tex, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    // Constant white for meshes whose colours come from the material alone.
    gl::VertexAttrib4f(3, 1, 1, 1, 1);

    DrawTracks(walk, view);

    opaque_.clear();
    seeThrough_.clear();
    for (Renderer* r : walk.renderers) {
        glm::vec3 size = r->size;
        if (r->shape == Shape::Plane) {
            size.y = 1.0f;  // a plane has no thickness to scale
        }
        if (!(std::abs(size.x) > 0 && std::abs(size.y) > 0 && std::abs(size.z) > 0)) {
            continue;
        }
        glm::mat4 model = r->transform().localToWorldMatrix();
        // Doors slide open along the carriage as the train's door animation says.
        if (r->gameObject().name().rfind("Door", 0) == 0) {
            if (auto* anim = r->gameObject().GetComponentInParent<Animator>(true)) {
                const float open = std::clamp(anim->GetFloat("DoorOpen"), 0.0f, 1.0f);
                const float way = r->gameObject().name() == "DoorRear" ? -1.0f : 1.0f;
                model = glm::translate(model, glm::vec3(0, 0, way * open * 1.3f));
            }
        }
        model = model * glm::scale(glm::mat4(1), size);
        const glm::vec3 centre(model[3]);
        const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                              glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                              glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
        if (!Visible(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        const Material* mat = r->drawnMaterial();
        static const std::string kNoTexture;
        const std::string& texName = mat ? mat->mainTexture : kNoTexture;
        const GpuTexture& tex = Texture(texName);
        const float aspect = std::abs(r->size.x) > 0 ? std::abs(r->size.y / r->size.x) : 1.0f;
        const GpuMesh& mesh = ShapeMesh(int(r->shape), aspect, tex.info.use == TextureUse::Livery);
        Item item{&mesh,        &tex,
                  model,        mat ? mat->color : kMissingMaterial,
                  {1, 1, 0, 0}, glm::length(centre - view.eye)};
        if (tex.info.tileSize > 0.0f) {
            const float t = tex.info.tileSize;
            item.uv.x =
                (r->shape == Shape::Plane ? std::abs(r->size.x)
                                          : std::max(std::abs(r->size.x), std::abs(r->size.z))) /
                t;
            item.uv.y = (r->shape == Shape::Plane ? std::abs(r->size.z) : std::abs(r->size.y)) / t;
        }
        if (mat) {
            const glm::vec2 offset = mat->GetTextureOffset("_MainTex");
            item.uv.z = offset.x;
            item.uv.w = offset.y;
        }
        (item.color.a < 0.999f ? seeThrough_ : opaque_).push_back(item);
    }
    for (const Item& item : opaque_) {
        DrawItem(item);
    }
    if (!seeThrough_.empty()) {
        std::sort(seeThrough_.begin(), seeThrough_.end(),
                  [](const Item& a, const Item& b) { return a.depth > b.depth; });
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::DepthMask(GL_FALSE);
        for (const Item& item : seeThrough_) {
            DrawItem(item);
        }
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

}  // namespace cl::desktop
