#include "gl/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <future>
#include <set>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "content/Facades.h"
#include "gl/SceneWalk.h"
#include "gl/SignTextures.h"
#include "platform/render/Renderer.h"
#include "platform/spline/Spline.h"

namespace cl::frontend {

namespace {

// Per-frame data, std140: shared by the scene and the sky shaders.
const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uInvViewProj;
    vec4 uEye;
    vec4 uLightDir;
    vec4 uLightColor;
    vec4 uAmbient;  // the floor's flat ambient
    vec4 uFogColor;
    vec4 uFog;  // start, end
    vec4 uSkyTop;
    vec4 uSkyLight;     // ambient from straight above
    vec4 uGroundLight;  // ambient thrown up from the ground
    vec4 uSun;          // towards the sun; w: how strongly the sky glows around it
    vec4 uClouds;       // x: cover, 0 clear to 1 overcast
};
)";

struct FrameData {
    glm::mat4 viewProj;
    glm::mat4 invViewProj;
    glm::vec4 eye, lightDir, lightColor, ambient, fogColor, fog, skyTop, skyLight, groundLight;
    glm::vec4 sun, clouds;
};

// Instanced unit shapes: the model matrix, material colour and uv tiling come per instance.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
layout(location = 9) in vec4 aUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // The inverse transpose up to a scale, which the fragment shader normalises away.
    vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
    vWorld = world.xyz;
    vUv = aUv * aUvTransform.xy + aUvTransform.zw;
    // Unit shapes are white in their vertices (so their colour is not even fetched): the
    // material colour alone is the tint.
    vTint = aTint;
    gl_Position = uViewProj * world;
}
)";

// Merged scenery and tracks: already in world space with the material in their vertices, so
// there is no matrix to apply (a software renderer shades every vertex on one thread).
const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
void main() {
    vNormal = aNormal;
    vWorld = aPosition;
    vUv = aUv;
    vTint = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The scene's light, shared by its shaders (not the floor's).
const char* kLight = R"(
vec3 Light(vec3 base, vec3 n, vec3 world) {
    float diffuse = max(dot(n, -uLightDir.xyz), 0.0);
    // The sky lights what faces up, the ground what faces down, walls a blend of both; walls
    // darken towards their feet, where the ground and their neighbours hide much of the sky.
    vec3 ambient = mix(uGroundLight.rgb, uSkyLight.rgb, n.y * 0.5 + 0.5);
    float wall = 1.0 - abs(n.y);
    ambient *= 1.0 - 0.5 * wall * (1.0 - clamp(world.y * 0.125, 0.0, 1.0));
    return base * (ambient + uLightColor.rgb * diffuse);
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTex;
uniform int uTexMode;
out vec4 fragColor;
void main() {
    vec3 toEye = uEye.xyz - vWorld;
    vec3 n = normalize(vNormal);
    // Light the side that faces the eye, so thin planes read the same from both sides.
    if (dot(n, toEye) < 0.0) {
        n = -n;
    }
    vec4 t = texture(uTex, vUv);
    vec3 base;
    float alpha;
    if (uTexMode == 1) {
        base = mix(t.rgb, t.rgb * vTint.rgb, t.a);
        alpha = vTint.a;
    } else {
        base = t.rgb * vTint.rgb;
        alpha = t.a * vTint.a;
    }
    vec3 lit = Light(base, n, vWorld);
    float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor.rgb, f), alpha);
}
)";

// Buildings with facades, merged in world space: uvs count bays across a wall and storeys up it
// (FacadeUv), so each cell is one window of the style's texture, its ground floor from the lower
// half; the roof's run 0 to 1 across it, its edge a parapet. A program of its own, so the other
// surfaces pay nothing for it.
const char* kFacadeFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec3 toEye = uEye.xyz - vWorld;
    vec3 n = normalize(vNormal);
    float roof = step(0.5, n.y);
    // The cell's place in the texture, with the gradients of the unwrapped uv so the mipmap
    // level does not jump at every window's edge.
    vec2 cell = fract(vUv);
    vec2 at = vec2(cell.x, (cell.y + step(1.0, vUv.y)) * 0.5);
    vec2 unwrapped = vUv * vec2(1.0, 0.5);
    vec4 t = textureGrad(uTex, at, dFdx(unwrapped), dFdy(unwrapped));
    vec2 edge = min(vUv, 1.0 - vUv);
    float parapet = step(min(edge.x, edge.y), 0.025);
    vec3 roofColor = mix(vec3(0.40, 0.39, 0.38), vTint.rgb * 0.85, parapet);
    vec3 wall = mix(t.rgb * vTint.rgb, roofColor, roof);
    vec3 lit = Light(wall, n, vWorld);
    // Glass shows the sky, window by window a little lighter or darker (an arithmetic hash:
    // a sine costs a software rasteriser dearly per pixel).
    vec2 win = floor(vUv) + vTint.rg * 97.0;
    float shade = fract(dot(win, vec2(0.6180339, 0.4142136)) * 7.31);
    vec3 glass = mix(vec3(0.12, 0.14, 0.17), uSkyTop.rgb, 0.12 + 0.16 * shade) * t.rgb;
    lit = mix(lit, glass, (1.0 - t.a) * (1.0 - roof));
    float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor.rgb, f), vTint.a);
}
)";

// The benchmark's floor: the lit shader as the scene had it before the scene's look grew, kept
// apart and unchanged, so the floor stays one fixed cost however the scene's shaders change and
// a ratio against it shows what they cost. The unit plane's model matrix comes as constants.
const char* kFloorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    mat3 m = mat3(uModel);
    vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
    vWorld = world.xyz;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * world;
}
)";

const char* kFloorFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    vec3 toEye = uEye.xyz - vWorld;
    vec3 n = normalize(vNormal);
    if (dot(n, toEye) < 0.0) {
        n = -n;
    }
    vec4 t = texture(uTex, vUv);
    vec3 base = t.rgb * uTint.rgb;
    float alpha = t.a * uTint.a;
    float diffuse = max(dot(n, -uLightDir.xyz), 0.0);
    vec3 lit = base * (uAmbient.rgb + uLightColor.rgb * diffuse);
    float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor.rgb, f), alpha);
}
)";

// A tiling grain like the scene's surfaces, sampled through its mipmaps as theirs are.
constexpr const char* kFloorTexture = "floor_grain";

const char* kSkyVertex = R"(
out vec4 vFar;
void main() {
    // One triangle that covers the screen, on the far plane: drawn after the opaque scene, it
    // only shades the pixels nothing else covers.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // The far plane's point behind each pixel, homogeneous: linear across the screen, so it can
    // be worked out here and divided per pixel.
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec4 vFar;
uniform sampler2D uCloudTex;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uEye.xyz);
    float h = dir.y;
    vec3 horizon = uFogColor.rgb;
    vec3 c = h >= 0.0 ? mix(horizon, uSkyTop.rgb, pow(clamp(h, 0.0, 1.0), 0.6))
                      : horizon * mix(1.0, 0.8, clamp(-h * 4.0, 0.0, 1.0));
    // A wide warm halo round the sun and a bright core: products and a smoothstep, as a power
    // per pixel costs a software rasteriser dearly over the open sky.
    float toSun = max(dot(dir, uSun.xyz), 0.0);
    vec3 glow = vec3(0.0);
    if (uSun.w > 0.0) {
        float s2 = toSun * toSun;
        float halo = s2 * s2 * s2;
        glow = uLightColor.rgb * uSun.w * (0.28 * halo + 0.9 * smoothstep(0.9986, 0.9996, toSun));
        c += glow;
    }
    if (uClouds.x > 0.0 && h > 0.0) {
        // A layer of cloud overhead, read through the tiling density: the density above
        // 1 - cover is cloud, so cover 1 leaves no gap. Near the horizon the layer is seen so
        // flat that it would only shimmer; it thins out into the haze there.
        vec2 at = dir.xz / (h + 0.06) * 0.11 + vec2(0.37, 0.71);
        float d = texture(uCloudTex, at).r;
        float edge = 1.0 - uClouds.x;
        float cloud = smoothstep(edge - 0.02, edge + 0.28, d) * smoothstep(0.0, 0.22, h);
        // Lit towards the sun, greyer where dense.
        vec3 cloudColor = vec3(0.80, 0.82, 0.86) + (0.14 + 0.2 * toSun - 0.3 * d * uClouds.x);
        c = mix(c, cloudColor + glow * 0.25, cloud * 0.92);
    }
    fragColor = vec4(c, 1.0);
}
)";

// The ground: its colour in the vertices and its detail worked out from the world position, by
// surface (uTexMode: 1 paving, 2 sand, 3 grass, else plain), so the largest surface on screen
// reads no texture. Detail finer than a pixel fades out instead of shimmering. Hashes are
// arithmetic: a sine costs a software rasteriser dearly per pixel.
const char* kGroundFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTex;
uniform int uTexMode;
out vec4 fragColor;
float Hash(vec2 p) {
    return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i);
    float b = Hash(i + vec2(1.0, 0.0));
    float c = Hash(i + vec2(0.0, 1.0));
    float d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
void main() {
    vec3 toEye = uEye.xyz - vWorld;
    vec2 p = vWorld.xz;
    // World units a pixel spans here.
    vec2 w = fwidth(p);
    float pixel = max(w.x, w.y);
    float near = 1.0 - smoothstep(0.04, 0.3, pixel);
    float shade = 1.0;
    if (uTexMode == 1) {
        // Slabs 2 m by 1 m in courses offset by half a slab, joints a little darker.
        vec2 q = vec2(p.x * 0.5, p.y);
        q.x += 0.5 * mod(floor(q.y), 2.0);
        vec2 f = fract(q);
        vec2 edge = min(f, 1.0 - f) * vec2(2.0, 1.0);
        float joint = 1.0 - smoothstep(0.03, 0.03 + pixel, min(edge.x, edge.y));
        shade = 1.0 + near * ((Hash(floor(q)) - 0.5) * 0.1 - 0.22 * joint);
    } else if (uTexMode == 2) {
        // Sand: broad paler and darker drifts, a grain of single cells near the eye (a hash
        // each, not a smooth noise: it is under a few pixels).
        shade = 0.9 + 0.16 * Noise(p * 0.07) + near * 0.07 * (Hash(floor(p * 3.1)) - 0.5);
    } else if (uTexMode == 3) {
        // Grass: patches lighter and darker, tufts of a cell each near the eye.
        shade = 0.84 + 0.3 * Noise(p * 0.06) + near * 0.08 * (Hash(floor(p * 3.3)) - 0.5);
    }
    vec3 lit = Light(vTint.rgb * shade, vec3(0.0, 1.0, 0.0), vWorld);
    float fog = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor.rgb, fog), vTint.a);
}
)";

// Contact shadows: level blobs on what each object stands on, darkening what is already drawn.
// The soft edge is worked out from the corner's place on the blob: an ellipse for round things,
// a rectangle with soft sides for boxes. They fade into the fog with what they lie on.
const char* kBlobVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aLook;
out vec2 vCorner;
out vec2 vLook;
void main() {
    vCorner = aCorner;
    float distance = length(uEye.xyz - aPosition);
    float fog = clamp((distance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    // Gone before the renderer leaves them out (kShadowDistance), so none pops.
    float far = 1.0 - smoothstep(110.0, 150.0, distance);
    vLook = vec2(aLook.x * (1.0 - fog) * far, aLook.y);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kBlobFragment = R"(
in vec2 vCorner;
in vec2 vLook;
out vec4 fragColor;
void main() {
    float a;
    if (vLook.y > 0.5) {
        a = 1.0 - smoothstep(0.25, 1.0, length(vCorner));
    } else {
        vec2 e = smoothstep(vec2(0.45), vec2(1.0), abs(vCorner));
        a = (1.0 - e.x) * (1.0 - e.y);
    }
    fragColor = vec4(0.03, 0.04, 0.07, a * vLook.x);
}
)";

// The light's direction when the sky names no sun (and always the floor's).
const glm::vec3 kLightDir = glm::normalize(glm::vec3(-0.45f, -1.0f, 0.35f));
// A warm sun; the floor keeps the light the scene had, so it stays one fixed cost and look.
const glm::vec3 kSunColor{0.86f, 0.74f, 0.56f};
const glm::vec3 kFloorLightColor{0.72f, 0.70f, 0.64f};
// The ground's light when the sky names no ground (the menus' scenes).
const glm::vec4 kNeutralGround{0.45f, 0.45f, 0.42f, 1.0f};
constexpr GLuint kFrameBinding = 0;
constexpr int kTrackChunksPerScenery = 3;  // scenery chunks span this many track chunks
constexpr GLuint kInstanceFirstAttribute = 4;
// Objects with a larger radius than a scenery chunk spans (the ground) cannot be culled with
// one; they make a chunk of their own, drawn after all other opaque work.
constexpr float kBackdropRadius = 40.0f * kTrackChunksPerScenery;
constexpr int kBackdropChunk = 1 << 30;
// Standing shadows further than this are left out; the blob shader fades them out before.
constexpr float kShadowDistance = 160.0f;
// A thread of its own, or the work done on the caller's thread when no thread can be started. A
// build without threads (the browser's) asks for the caller's thread outright: there libc++ tries
// to start one, fails, and its unwinding waits for ever on a result no thread will give.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr auto kWorker = std::launch::deferred;
#else
constexpr auto kWorker = std::launch::async | std::launch::deferred;
#endif

enum OpKind { kScenery = 0, kTrack = 1, kGroup = 2 };

// A mesh key with the detail level in bits the shape key leaves free.
uint64_t WithDetail(uint64_t meshKey, int detail) {
    return meshKey | (uint64_t(detail) << 24);
}

std::string ShaderWithFrame(const char* body) {
    return std::string(kFrameBlock) + body;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (instanced_.id == 0) {
        return;  // never initialised: no context may exist
    }
    ReleaseAll();
    for (auto& [key, mesh] : shapes_) {
        Release(mesh);
    }
    for (auto& [name, tex] : textures_) {
        gl::DeleteTextures(1, &tex.id);
    }
    gl::DeleteBuffers(1, &frameUbo_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteVertexArrays(1, &emptyVao_);
    gl::DeleteProgram(instanced_.id);
    gl::DeleteProgram(world_.id);
    gl::DeleteProgram(facade_.id);
    gl::DeleteProgram(ground_.id);
    gl::DeleteProgram(blobProgram_);
    Release(staticBlobs_);
    Release(movingBlobs_);
    gl::DeleteProgram(skyProgram_);
    gl::DeleteProgram(floorProgram_);
}

bool SceneRenderer::BuildMeshProgram(MeshProgram& p, const char* vertex, const char* fragment,
                                     std::string& error) {
    p.id = gl::BuildProgram(ShaderWithFrame(vertex).c_str(),
                            (ShaderWithFrame(kLight) + fragment).c_str(), error);
    if (p.id == 0) {
        return false;
    }
    gl::UniformBlockBinding(p.id, gl::GetUniformBlockIndex(p.id, "Frame"), kFrameBinding);
    p.texModeLoc = gl::GetUniformLocation(p.id, "uTexMode");
    gl::UseProgram(p.id);
    gl::Uniform1i(gl::GetUniformLocation(p.id, "uTex"), 0);
    gl::UseProgram(0);
    return true;
}

bool SceneRenderer::Init(std::string& error) {
    if (!BuildMeshProgram(instanced_, kMeshVertex, kMeshFragment, error) ||
        !BuildMeshProgram(world_, kWorldVertex, kMeshFragment, error) ||
        !BuildMeshProgram(facade_, kWorldVertex, kFacadeFragment, error) ||
        !BuildMeshProgram(ground_, kWorldVertex, kGroundFragment, error) || !InitShadows(error)) {
        return false;
    }
    skyProgram_ = gl::BuildProgram(ShaderWithFrame(kSkyVertex).c_str(),
                                   ShaderWithFrame(kSkyFragment).c_str(), error);
    if (skyProgram_ == 0) {
        return false;
    }
    gl::UniformBlockBinding(skyProgram_, gl::GetUniformBlockIndex(skyProgram_, "Frame"),
                            kFrameBinding);
    gl::UseProgram(skyProgram_);
    gl::Uniform1i(gl::GetUniformLocation(skyProgram_, "uCloudTex"), 0);
    gl::UseProgram(0);
    floorProgram_ = gl::BuildProgram(ShaderWithFrame(kFloorVertex).c_str(),
                                     ShaderWithFrame(kFloorFragment).c_str(), error);
    if (floorProgram_ == 0) {
        return false;
    }
    gl::UniformBlockBinding(floorProgram_, gl::GetUniformBlockIndex(floorProgram_, "Frame"),
                            kFrameBinding);
    gl::UseProgram(floorProgram_);
    gl::Uniform1i(gl::GetUniformLocation(floorProgram_, "uTex"), 0);
    floorModelLoc_ = gl::GetUniformLocation(floorProgram_, "uModel");
    floorUvLoc_ = gl::GetUniformLocation(floorProgram_, "uUvTransform");
    floorTintLoc_ = gl::GetUniformLocation(floorProgram_, "uTint");
    gl::UseProgram(0);
    gl::GenBuffers(1, &frameUbo_);
    gl::BindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    gl::BufferData(GL_UNIFORM_BUFFER, sizeof(FrameData), nullptr, GL_DYNAMIC_DRAW);
    gl::BindBuffer(GL_UNIFORM_BUFFER, 0);
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &emptyVao_);
    WarmUp();
    return true;
}

void SceneRenderer::Use(MeshProgram& p) {
    if (current_ != &p) {
        gl::UseProgram(p.id);
        current_ = &p;
    }
}

void SceneRenderer::ForgetProgramState() {
    current_ = nullptr;
    instanced_.texMode = -1;
    world_.texMode = -1;
    facade_.texMode = -1;
    ground_.texMode = -1;
}

void SceneRenderer::WarmUp() {
    // A software renderer compiles its shaders for each combination of state on first use; the
    // combinations a scene uses are drawn once here, into one pixel, so a level's first frame
    // does not pay for them.
    ObjectDraw plane;
    plane.shape = Shape::Plane;
    plane.meshKey = ShapeMeshKey(Shape::Plane, 1.0f, false);
    const GpuMesh& instanced = ShapeMesh(plane);
    GpuMesh merged = Upload(UnitMesh(plane), false);
    Instance one{};
    for (int c = 0; c < 4; ++c) {
        one.model[c][c] = 1.0f;
    }
    one.tint = glm::vec4(1.0f);
    one.uv = {1, 1, 0, 0};
    gl::Viewport(0, 0, 1, 1);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    WriteFrame(glm::mat4(1.0f), {0, 0, -5}, glm::vec3(0.5f), glm::vec3(0.5f), {1, 10});
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STREAM_DRAW);
    ForgetProgramState();
    gl::ActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    Moving item{};
    item.mesh = &instanced;
    item.instance = one;
    for (const char* texture : {"", "livery_warm"}) {
        Moving m = item;
        m.texture = &Texture(texture);
        for (bool blend : {false, true}) {
            if (blend) {  // as see-through objects are drawn: blended, depth kept
                gl::Enable(GL_BLEND);
                gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gl::DepthMask(GL_FALSE);
            }
            Use(instanced_);
            DrawGroup(&m, 1, 0);
            gl::Disable(GL_BLEND);
            gl::DepthMask(GL_TRUE);
        }
        Use(world_);
        BindTexture(*m.texture);
        gl::BindVertexArray(merged.vao);
        gl::DrawElements(GL_TRIANGLES, merged.count, GL_UNSIGNED_INT, nullptr);
    }
    Use(facade_);
    BindTexture(Texture(std::string(content::kFacadeTexturePrefix) +
                        std::string(content::kFacadeStyles[0].name)));
    gl::BindVertexArray(merged.vao);
    gl::DrawElements(GL_TRIANGLES, merged.count, GL_UNSIGNED_INT, nullptr);
    Use(ground_);
    BindTexture(Texture("ground_grass"));
    gl::DrawElements(GL_TRIANGLES, merged.count, GL_UNSIGNED_INT, nullptr);
    // The shadows' state: blended over what is drawn, depth kept.
    gl::UseProgram(blobProgram_);
    ForgetProgramState();
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    gl::DrawElements(GL_TRIANGLES, merged.count, GL_UNSIGNED_INT, nullptr);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::UseProgram(skyProgram_);
    ForgetProgramState();
    gl::BindTexture(GL_TEXTURE_2D, Texture(kCloudTexture).id);
    boundTexture_ = 0;
    gl::BindVertexArray(emptyVao_);
    gl::DepthMask(GL_FALSE);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    Release(merged);
    gl::Finish();
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data, bool instanced) {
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
    if (instanced) {
        // Where the instance data sits is set per draw; which attributes step per instance is
        // the mesh's own state. Without instances these attributes keep their constant values.
        for (GLuint i = 0; i < 6; ++i) {
            gl::EnableVertexAttribArray(kInstanceFirstAttribute + i);
            gl::VertexAttribDivisor(kInstanceFirstAttribute + i, 1);
        }
    }
    gl::BindVertexArray(0);
    m.count = GLsizei(data.indices.size());
    return m;
}

void SceneRenderer::Release(GpuMesh& mesh) {
    gl::DeleteBuffers(1, &mesh.vbo);
    gl::DeleteBuffers(1, &mesh.ibo);
    gl::DeleteVertexArrays(1, &mesh.vao);
    mesh = {};
}

void SceneRenderer::ReleaseAll() {
    for (auto& [id, track] : tracks_) {
        Release(track.mesh);
    }
    for (auto& [name, s] : scenery_) {
        Release(s.mesh);
    }
    tracks_.clear();
    scenery_.clear();
    statics_.clear();
    anchors_.clear();
}

const MeshData& SceneRenderer::UnitMesh(const ObjectDraw& o, int detail) {
    const uint64_t key = WithDetail(o.meshKey, detail);
    auto it = unitMeshes_.find(key);
    if (it == unitMeshes_.end()) {
        it = unitMeshes_
                 .emplace(key, MakeShapeMesh(o.shape, o.capsuleAspect,
                                             o.liveryUv && o.shape == Shape::Box ? BoxUv::SidesOnly
                                                                                 : BoxUv::AllFaces,
                                             detail))
                 .first;
    }
    return it->second;
}

const SceneRenderer::GpuMesh& SceneRenderer::ShapeMesh(const ObjectDraw& o, int detail) {
    const uint64_t key = WithDetail(o.meshKey, detail);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        it = shapes_.emplace(key, Upload(UnitMesh(o, detail), true)).first;
    }
    return it->second;
}

TextureInfo SceneRenderer::InfoOf(const std::string& name) {
    return Texture(name).info;
}

const SceneRenderer::GpuTexture& SceneRenderer::Texture(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        return it->second;
    }
    return UploadTexture(name,
                         IsSignTexture(name) ? PaintSignTexture(name) : GenerateTexture(name));
}

const SceneRenderer::GpuTexture& SceneRenderer::UploadTexture(const std::string& name,
                                                              const TextureImage& image) {
    GpuTexture t;
    t.info = DescribeTexture(name);
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    boundTexture_ = t.id;
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Mipmaps made here: a driver's own generation may first have to build its blit shaders,
    // which a software renderer does slowly, in the middle of a scene load.
    std::vector<TextureImage> levels = MakeMipmaps(image);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image.rgba.data());
    for (size_t i = 0; i < levels.size(); ++i) {
        gl::TexImage2D(GL_TEXTURE_2D, GLint(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0,
                       GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
    }
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t.info.tileSize > 0.0f ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return textures_.insert_or_assign(name, t).first->second;
}

void SceneRenderer::BuildInParallel(const SceneWalk& walk) {
    // Textures and track meshes are pure CPU work, each on its own thread; the uploads follow
    // here, on the thread with the context.
    std::set<std::string> names{""};
    for (const Renderer* r : walk.renderers) {
        if (const Material* m = r->drawnMaterial()) {
            names.insert(m->mainTexture);
        }
    }
    std::vector<std::pair<std::string, std::future<TextureImage>>> images;
    for (const std::string& name : names) {
        if (textures_.count(name) == 0) {
            // Signs read the widgets' font atlas, on this thread (deferred to the get below).
            images.emplace_back(
                name,
                IsSignTexture(name)
                    ? std::async(std::launch::deferred, [name] { return PaintSignTexture(name); })
                    : std::async(kWorker, [name] { return GenerateTexture(name); }));
        }
    }
    std::vector<std::pair<Spline*, std::future<TrackLayout>>> layouts;
    for (Spline* spline : walk.splines) {
        if (tracks_.count(spline->InstanceId()) == 0) {
            (void)spline->Length();  // builds the spline's own tables before the threads read it
            layouts.emplace_back(
                spline, std::async(kWorker, [spline] {
                    return LayOutTrack(BuildTrackMesh(*spline, TrackStyleOf(*spline)));
                }));
        }
    }
    for (auto& [name, image] : images) {
        UploadTexture(name, image.get());
    }
    for (auto& [spline, layout] : layouts) {
        tracks_.emplace(spline->InstanceId(), MakeTrack(*spline, layout.get()));
    }
}

SceneRenderer::Track SceneRenderer::MakeTrack(const Spline& spline, TrackLayout layout) {
    Track track;
    track.layout = std::move(layout);
    // Only the vertices go to the GPU now: each frame uploads the indices it draws (DrawTrack),
    // from the layout's, and the vertices are not needed here after.
    std::vector<uint32_t> indices = std::move(track.layout.mesh.indices);
    track.layout.mesh.indices.clear();
    track.mesh = Upload(track.layout.mesh, false);
    track.layout.mesh = {std::vector<Vertex>(), std::move(indices)};
    track.length = spline.Length();
    track.points = spline.ControlPointCount();
    return track;
}

void SceneRenderer::UpdateTracks(const SceneWalk& walk) {
    for (auto& [id, track] : tracks_) {
        track.seen = false;
    }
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
            it =
                tracks_
                    .emplace(spline->InstanceId(),
                             MakeTrack(*spline,
                                       LayOutTrack(BuildTrackMesh(*spline, TrackStyleOf(*spline)))))
                    .first;
        }
        it->second.seen = true;
    }
    // Tracks whose spline is gone free their buffers.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.seen) {
            Release(it->second.mesh);
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Prepare(Engine& engine, const SceneWalk& walk) {
    const auto start = std::chrono::steady_clock::now();
    ReleaseAll();
    staticBlobKey_ = 0;  // the shadows are laid out anew with the scene
    ++stats_.prepares;
    Scene& scene = engine.ActiveScene();
    preparedScene_ = &scene;
    preparedRoot_ = scene.rootCount() > 0 ? scene.GetRoot(0)->InstanceId() : 0;
    BuildInParallel(walk);
    UpdateTracks(walk);
    for (Spline* spline : walk.splines) {  // anchors in the order of the walk, along each line
        const Track& t = tracks_.at(spline->InstanceId());
        anchors_.insert(anchors_.end(), t.layout.centres.begin(), t.layout.centres.end());
    }
    const TextureInfoOf info = [this](const std::string& name) { return InfoOf(name); };
    for (Renderer* r : walk.renderers) {
        ObjectDraw d;
        if (!DescribeObject(*r, info, d)) {
            continue;
        }
        for (int level = 0; level < (HasDetailLevels(d.shape) ? kDetailLevels : 1); ++level) {
            ShapeMesh(d, level);  // every mesh and texture is made now, not when first seen
        }
        // Round shapes stay instanced, so their detail can follow their size on screen.
        if (!IsStaticScenery(r->gameObject()) || d.seeThrough() ||
            d.textureInfo.use == TextureUse::Livery || HasDetailLevels(d.shape)) {
            continue;
        }
        StaticObject& s = statics_[d.id];
        s.texture = *d.texture;
        s.draw = d;
        s.draw.texture = &s.texture;
        s.chunk = d.radius > kBackdropRadius
                      ? kBackdropChunk
                      : NearestAnchor(d.centre, anchors_) / kTrackChunksPerScenery;
        scenery_[s.texture].dirty = true;
    }
    for (auto& [texture, s] : scenery_) {
        RebuildScenery(texture, s);
    }
    stats_.prepareMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::Debug("Renderer: ", scene.name(), ": ", statics_.size(), " of ", walk.renderers.size(),
               " objects merged into ", scenery_.size(), " meshes, ", tracks_.size(),
               " tracks, prepared in ", stats_.prepareMs, " ms");
}

void SceneRenderer::RebuildScenery(const std::string& texture, Scenery& scenery) {
    std::vector<const ObjectDraw*> objects;
    std::vector<int> chunkOf;
    for (const auto& [id, s] : statics_) {
        if (s.merged && s.texture == texture) {
            objects.push_back(&s.draw);
            chunkOf.push_back(s.chunk);
        }
    }
    // Small things first and the large ones (the ground) last within a chunk, so that what is
    // hidden behind a building is rejected by the depth test instead of shaded twice. Ties go by
    // id: the map's order is not stable from run to run, the merged mesh is.
    std::vector<size_t> order(objects.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (objects[a]->radius != objects[b]->radius) {
            return objects[a]->radius < objects[b]->radius;
        }
        return objects[a]->id < objects[b]->id;
    });
    std::vector<const ObjectDraw*> sortedObjects;
    std::vector<int> sortedChunks;
    for (size_t i : order) {
        sortedObjects.push_back(objects[i]);
        sortedChunks.push_back(chunkOf[i]);
    }
    const MergedMesh merged =
        MergeObjects(sortedObjects, sortedChunks,
                     [this](const ObjectDraw& o) -> const MeshData& { return UnitMesh(o); });
    Release(scenery.mesh);
    scenery.mesh = Upload(merged.mesh, false);
    scenery.chunks = merged.chunks;
    scenery.texture = &Texture(texture);
    scenery.dirty = false;
}

void SceneRenderer::AddMoving(const ObjectDraw& o) {
    Moving m{};
    for (int level = 0; level < kDetailLevels; ++level) {
        m.lods[level] = &ShapeMesh(o, HasDetailLevels(o.shape) ? level : 0);
    }
    m.mesh = m.lods[0];
    m.texture = &Texture(*o.texture);
    for (int c = 0; c < 4; ++c) {
        m.instance.model[c] = o.model[c];
    }
    m.instance.tint = o.color;
    m.instance.uv = o.uv;
    m.centre = o.centre;
    // A sphere lies within its largest half-extent; other shapes need the box's half diagonal.
    m.radius = o.shape == Shape::Sphere ? o.roundRadius : o.radius;
    m.roundRadius = o.roundRadius;
    m.seeThrough = o.seeThrough();
    m.twoSided = o.shape == Shape::Plane || glm::determinant(glm::mat3(o.model)) < 0.0f;
    moving_.push_back(m);
}

bool SceneRenderer::Update(Engine& engine, const SceneWalk& walk) {
    Scene& scene = engine.ActiveScene();
    const uint64_t root = scene.rootCount() > 0 ? scene.GetRoot(0)->InstanceId() : 0;
    const bool anew = &scene != preparedScene_ || root != preparedRoot_;
    if (anew) {
        Prepare(engine, walk);
    } else {
        UpdateTracks(walk);
    }
    fogColor_ = glm::vec3(scene.fogColor);
    skyTop_ = scene.skybox ? glm::vec3(scene.skybox->color) : glm::vec3(0.32f, 0.52f, 0.82f);
    groundColor_ = glm::vec3(scene.skybox ? scene.skybox->GetColor("_GroundColor", kNeutralGround)
                                          : kNeutralGround);
    sun_ =
        scene.skybox ? scene.skybox->GetColor("_SunDirection", glm::vec4(0.0f)) : glm::vec4(0.0f);
    cloudCover_ = scene.skybox ? scene.skybox->GetColor("_Clouds", glm::vec4(0.0f)).x : 0.0f;
    moving_.clear();
    stats_.merged = 0;
    for (auto& [id, s] : statics_) {
        s.seen = false;
    }
    const TextureInfoOf info = [this](const std::string& name) { return InfoOf(name); };
    for (Renderer* r : walk.renderers) {
        ObjectDraw d;
        if (!DescribeObject(*r, info, d)) {
            continue;
        }
        auto it = statics_.find(d.id);
        if (it != statics_.end() && it->second.merged) {
            StaticObject& s = it->second;
            s.seen = true;
            if (s.draw.SameLook(d)) {
                ++stats_.merged;
                continue;
            }
            s.merged = false;  // it moved or changed its look: from now on it is drawn alone
            scenery_[s.texture].dirty = true;
        }
        AddMoving(d);
    }
    for (auto& [id, s] : statics_) {
        if (s.merged && !s.seen) {
            s.merged = false;  // hidden or gone; should it come back, it is drawn alone
            scenery_[s.texture].dirty = true;
        }
    }
    for (auto& [texture, s] : scenery_) {
        if (s.dirty) {
            RebuildScenery(texture, s);
        }
    }
    UpdateShadows(walk);
    return anew;
}

void SceneRenderer::WriteFrame(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 fogColor,
                               glm::vec3 skyTop, glm::vec2 fog, bool floor) {
    FrameData f{};
    f.viewProj = viewProj;
    f.invViewProj = glm::inverse(viewProj);
    f.eye = glm::vec4(eye, 1.0f);
    const bool sun = !floor && sun_.w > 0.0f && glm::length(glm::vec3(sun_)) > 1e-6f;
    const glm::vec3 toSun = sun ? glm::normalize(glm::vec3(sun_)) : -kLightDir;
    f.lightDir = glm::vec4(-toSun, 0.0f);
    f.sun = glm::vec4(toSun, sun ? 1.0f : 0.0f);
    f.clouds = glm::vec4(floor ? 0.0f : cloudCover_, 0.0f, 0.0f, 0.0f);
    f.lightColor = glm::vec4(floor ? kFloorLightColor : kSunColor, 1.0f);
    f.ambient = glm::vec4(glm::vec3(0.42f) + fogColor * 0.12f, 1.0f);
    f.fogColor = glm::vec4(fogColor, 1.0f);
    f.fog = glm::vec4(fog, 0.0f, 0.0f);
    f.skyTop = glm::vec4(skyTop, 1.0f);
    // Cool light from the sky above, a little of the ground's own colour from below: together
    // about as bright as the flat ambient was, so the picture keeps its exposure.
    f.skyLight = glm::vec4(glm::vec3(0.26f) + skyTop * 0.30f, 1.0f);
    f.groundLight = glm::vec4(glm::vec3(0.12f) + groundColor_ * 0.40f, 1.0f);
    gl::BindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    gl::BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof f, &f);
    gl::BindBuffer(GL_UNIFORM_BUFFER, 0);
    gl::BindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameUbo_);
}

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

void SceneRenderer::BindTexture(const GpuTexture& t) {
    const int mode = t.info.use == TextureUse::Livery   ? 1
                     : t.info.use == TextureUse::Ground ? t.info.variant
                                                        : 0;
    if (mode != current_->texMode) {
        gl::Uniform1i(current_->texModeLoc, mode);
        current_->texMode = mode;
    }
    if (t.id != boundTexture_) {
        gl::BindTexture(GL_TEXTURE_2D, t.id);
        boundTexture_ = t.id;
    }
}

void SceneRenderer::DrawRanges(const GpuMesh& mesh, std::vector<IndexRange>& ranges) {
    CoalesceRanges(ranges);
    if (ranges.empty()) {
        return;
    }
    gl::BindVertexArray(mesh.vao);
    for (const IndexRange& r : ranges) {
        gl::DrawElements(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(size_t(r.first) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
}

void SceneRenderer::SetCulling(bool on) {
    if (on != culling_) {
        on ? gl::Enable(GL_CULL_FACE) : gl::Disable(GL_CULL_FACE);
        culling_ = on;
    }
}

void SceneRenderer::DrawScenery(const Scenery& s, uint32_t firstChunk, uint32_t chunkCount) {
    ranges_.clear();
    for (uint32_t i = firstChunk; i < firstChunk + chunkCount; ++i) {
        const MeshChunk& c = s.chunks[i];
        if (Visible(c.centre, c.radius)) {
            ranges_.push_back({c.firstIndex, c.indexCount});
        } else {
            ++stats_.culled;
        }
    }
    BindTexture(*s.texture);
    DrawRanges(s.mesh, ranges_);
}

void SceneRenderer::DrawTrack(const Track& t) {
    const TrackLayout& l = t.layout;
    // One draw of the indices this frame needs: rails and sleepers first, so the ballast under
    // them fails the depth test instead of being shaded and then covered (and only their faces
    // turned to the eye); then the fine ballast of the nearest chunks and the coarse of the
    // others.
    trackIndices_.clear();
    fineRanges_.clear();
    coarseRanges_.clear();
    for (size_t i = 0; i < l.base.size(); ++i) {
        if (!Visible(l.centres[i], l.radii[i])) {
            ++stats_.culled;
            continue;
        }
        const glm::vec3 to = l.centres[i] - eye_;
        const float distance = glm::length(to);
        const TrackParts parts =
            TrackPartsAt(distance - l.radii[i], glm::dot(to, forward_) / std::max(distance, 1e-3f),
                         focal_, l.coarseStray);
        if (parts.detail) {
            AppendFacingDetail(l, l.detail[i], eye_, trackIndices_);
        }
        if (parts.coarseBallast) {
            coarseRanges_.push_back(l.coarse[i]);
        } else {
            fineRanges_.push_back(l.base[i]);
        }
    }
    for (const std::vector<IndexRange>* part : {&fineRanges_, &coarseRanges_}) {
        for (const IndexRange& r : *part) {
            const auto from = l.mesh.indices.begin() + r.first;
            trackIndices_.insert(trackIndices_.end(), from, from + r.count);
        }
    }
    if (trackIndices_.empty()) {
        return;
    }
    BindTexture(Texture(""));
    gl::BindVertexArray(t.mesh.vao);
    // New storage each frame: a driver need not wait for the last frame's draws.
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(trackIndices_.size() * sizeof(uint32_t)),
                   trackIndices_.data(), GL_STREAM_DRAW);
    gl::DrawElements(GL_TRIANGLES, GLsizei(trackIndices_.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

void SceneRenderer::DrawGroup(const Moving* items, uint32_t count, uint32_t firstInstance) {
    SetCulling(!items->twoSided && !items->seeThrough);
    BindTexture(*items->texture);
    gl::BindVertexArray(items->mesh->vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = size_t(firstInstance) * sizeof(Instance);
    const auto stride = GLsizei(sizeof(Instance));
    for (GLuint i = 0; i < 6; ++i) {
        gl::VertexAttribPointer(kInstanceFirstAttribute + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(base + i * sizeof(glm::vec4)));
    }
    gl::DrawElementsInstanced(GL_TRIANGLES, items->mesh->count, GL_UNSIGNED_INT, nullptr,
                              GLsizei(count));
    ++stats_.drawCalls;
}

void SceneRenderer::Draw(const View& view, int width, int height) {
    stats_.drawCalls = 0;
    stats_.culled = 0;
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const glm::mat4 viewProj = view.Projection(aspect) * view.ViewMatrix();
    eye_ = view.eye;
    const float fogEnd = view.farPlane * 0.85f;
    cullDistance_ = fogEnd;
    // Frustum planes from the combined matrix (rows of the transposed matrix), normalised.
    const glm::mat4 m = glm::transpose(viewProj);
    const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                 m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
        planes_[i] = planes[i] / glm::length(glm::vec3(planes[i]));
    }

    // Cull the moving objects, then lay out the instances: opaque ones by mesh and texture, near
    // first within each; see-through ones far to near, neighbours of one kind sharing a draw.
    opaque_.clear();
    seeThrough_.clear();
    // Pixels per world unit at unit distance, for the detail of round objects.
    const float focal = float(height) * 0.5f / std::tan(glm::radians(view.fieldOfView) * 0.5f);
    focal_ = focal;
    forward_ = view.forward;
    for (Moving& mv : moving_) {
        if (!Visible(mv.centre, mv.radius)) {
            ++stats_.culled;
            continue;
        }
        mv.depth = glm::length(mv.centre - eye_);
        const float offAxis = glm::dot(mv.centre - eye_, view.forward) / std::max(mv.depth, 1e-3f);
        mv.mesh = mv.lods[RoundDetail(mv.roundRadius, mv.depth, offAxis, focal)];
        (mv.seeThrough ? seeThrough_ : opaque_).push_back(mv);
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Moving& a, const Moving& b) {
        if (a.mesh != b.mesh) {
            return a.mesh < b.mesh;
        }
        if (a.texture != b.texture) {
            return a.texture < b.texture;
        }
        if (a.twoSided != b.twoSided) {
            return b.twoSided;
        }
        return a.depth < b.depth;
    });
    std::sort(seeThrough_.begin(), seeThrough_.end(),
              [](const Moving& a, const Moving& b) { return a.depth > b.depth; });
    instances_.clear();
    ops_.clear();
    for (size_t i = 0; i < opaque_.size();) {
        size_t j = i;
        while (j < opaque_.size() && opaque_[j].mesh == opaque_[i].mesh &&
               opaque_[j].texture == opaque_[i].texture &&
               opaque_[j].twoSided == opaque_[i].twoSided) {
            instances_.push_back(opaque_[j++].instance);
        }
        ops_.push_back({opaque_[i].depth, kGroup, &opaque_[i], uint32_t(i), uint32_t(j - i)});
        i = j;
    }
    const auto seeThroughFirst = uint32_t(instances_.size());
    for (const Moving& mv : seeThrough_) {
        instances_.push_back(mv.instance);
    }
    for (const auto& [texture, s] : scenery_) {
        float nearest = INFINITY;
        uint32_t backdrop = 0;  // the first chunk of what is larger than a chunk
        for (const MeshChunk& c : s.chunks) {
            if (c.key == kBackdropChunk) {
                break;
            }
            nearest = std::min(nearest, glm::length(c.centre - eye_) - c.radius);
            ++backdrop;
        }
        const auto chunks = uint32_t(s.chunks.size());
        if (backdrop > 0) {
            ops_.push_back({nearest, kScenery, &s, 0, backdrop});
        }
        if (backdrop < chunks) {
            ops_.push_back({INFINITY, kScenery, &s, backdrop, chunks - backdrop});
        }
    }
    for (const auto& [id, t] : tracks_) {
        ops_.push_back({0.0f, kTrack, &t, 0, 0});  // the line runs under the eye: first
    }
    // A stable insertion sort: std::stable_sort takes a buffer from the heap every frame, and the
    // ops are a few dozen.
    const auto nearer = [](const Op& a, const Op& b) { return a.depth < b.depth; };
    for (auto it = ops_.begin(); it != ops_.end(); ++it) {
        std::rotate(std::upper_bound(ops_.begin(), it, *it, nearer), it, it + 1);
    }

    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    // Shapes wind counter-clockwise seen from outside in the world's right-handed terms; the
    // left-handed view turns that clockwise on screen.
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);
    gl::Disable(GL_CULL_FACE);
    culling_ = false;
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(fogColor_.r, fogColor_.g, fogColor_.b, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    WriteFrame(viewProj, view.eye, fogColor_, skyTop_, {view.farPlane * 0.1f, fogEnd});

    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)),
                   instances_.data(), GL_STREAM_DRAW);
    ForgetProgramState();
    gl::ActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    for (const Op& op : ops_) {
        SetCulling(true);  // a group sets its own
        if (op.kind == kScenery) {
            const auto& scenery = *static_cast<const Scenery*>(op.what);
            const TextureUse use = scenery.texture->info.use;
            Use(use == TextureUse::Facade ? facade_ : use == TextureUse::Ground ? ground_ : world_);
            DrawScenery(*static_cast<const Scenery*>(op.what), op.first, op.count);
        } else if (op.kind == kTrack) {
            Use(world_);
            DrawTrack(*static_cast<const Track*>(op.what));
        } else {
            Use(instanced_);
            DrawGroup(static_cast<const Moving*>(op.what), op.count, op.first);
        }
    }

    DrawShadows();

    SetCulling(false);
    gl::UseProgram(skyProgram_);
    ForgetProgramState();
    BindSkyTexture();
    gl::BindVertexArray(emptyVao_);
    gl::DepthMask(GL_FALSE);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;

    if (!seeThrough_.empty()) {
        Use(instanced_);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (size_t i = 0; i < seeThrough_.size();) {
            size_t j = i;
            while (j < seeThrough_.size() && seeThrough_[j].mesh == seeThrough_[i].mesh &&
                   seeThrough_[j].texture == seeThrough_[i].texture) {
                ++j;
            }
            DrawGroup(&seeThrough_[i], uint32_t(j - i), seeThroughFirst + uint32_t(i));
            i = j;
        }
        gl::Disable(GL_BLEND);
    }
    SetCulling(false);
    gl::FrontFace(GL_CCW);
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

// --- Contact shadows ------------------------------------------------------------------------

bool SceneRenderer::InitShadows(std::string& error) {
    blobProgram_ = gl::BuildProgram(ShaderWithFrame(kBlobVertex).c_str(),
                                    ShaderWithFrame(kBlobFragment).c_str(), error);
    if (blobProgram_ == 0) {
        return false;
    }
    gl::UniformBlockBinding(blobProgram_, gl::GetUniformBlockIndex(blobProgram_, "Frame"),
                            kFrameBinding);
    for (GpuMesh* m : {&staticBlobs_, &movingBlobs_}) {
        gl::GenVertexArrays(1, &m->vao);
        gl::BindVertexArray(m->vao);
        gl::GenBuffers(1, &m->vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, m->vbo);
        gl::GenBuffers(1, &m->ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
        const auto stride = GLsizei(sizeof(BlobVertex));
        auto attrib = [&](GLuint index, GLint size, size_t offset) {
            gl::EnableVertexAttribArray(index);
            gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(offset));
        };
        attrib(0, 3, offsetof(BlobVertex, position));
        attrib(1, 2, offsetof(BlobVertex, corner));
        attrib(2, 2, offsetof(BlobVertex, look));
        gl::BindVertexArray(0);
    }
    return true;
}

void SceneRenderer::UpdateShadows(const SceneWalk& walk) {
    // Which shadows stand still is worked out when the walked set changes (another scene or
    // environment shown), not every frame: it asks every parent for its components. The blobs
    // of those are laid then, once; the moving ones are rewritten each frame into storage kept
    // from the last, so a steady frame allocates nothing.
    bool same = walk.shadows.size() == shadowSet_.size();
    for (size_t i = 0; same && i < walk.shadows.size(); ++i) {
        same = shadowSet_[i].first == walk.shadows[i] &&
               shadowSet_[i].second == walk.shadows[i]->InstanceId();
    }
    if (!same || staticBlobKey_ == 0) {
        staticBlobKey_ = 1;
        shadowSet_.clear();
        movingShadows_.clear();
        blobVertices_.clear();
        // Standing blobs in pieces along the line, as the scenery is, so the far ones are left
        // out: under a few pixels each, they piled up towards the horizon.
        std::vector<std::pair<int, BlobDraw>> standing;
        for (const ContactShadow* c : walk.shadows) {
            shadowSet_.emplace_back(c, c->InstanceId());
            if (IsStaticShadow(*c)) {
                const BlobDraw blob = DescribeShadow(*c);
                standing.emplace_back(NearestAnchor(blob.centre, anchors_) / kTrackChunksPerScenery,
                                      blob);
            } else {
                movingShadows_.push_back(c);
            }
        }
        std::stable_sort(standing.begin(), standing.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        staticBlobChunks_.clear();
        for (size_t i = 0; i < standing.size();) {
            MeshChunk chunk;
            chunk.key = standing[i].first;
            chunk.firstIndex = uint32_t(blobVertices_.size() / 4 * 6);
            const size_t first = blobVertices_.size();
            for (; i < standing.size() && standing[i].first == chunk.key; ++i) {
                AppendBlob(standing[i].second, blobVertices_);
            }
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (size_t v = first; v < blobVertices_.size(); ++v) {
                lo = glm::min(lo, blobVertices_[v].position);
                hi = glm::max(hi, blobVertices_[v].position);
            }
            chunk.indexCount = uint32_t((blobVertices_.size() - first) / 4 * 6);
            chunk.centre = (lo + hi) * 0.5f;
            chunk.radius = glm::length(hi - lo) * 0.5f;
            staticBlobChunks_.push_back(chunk);
        }
        const std::vector<uint32_t> indices = BlobIndices(blobVertices_.size() / 4);
        gl::BindVertexArray(staticBlobs_.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, staticBlobs_.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobVertices_.size() * sizeof(BlobVertex)),
                       blobVertices_.data(), GL_STATIC_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                       indices.data(), GL_STATIC_DRAW);
        gl::BindVertexArray(0);
        staticBlobs_.count = GLsizei(indices.size());
    }
    blobVertices_.clear();
    for (const ContactShadow* c : movingShadows_) {
        AppendBlob(DescribeShadow(*c), blobVertices_);
    }
    const size_t quads = blobVertices_.size() / 4;
    gl::BindVertexArray(movingBlobs_.vao);
    if (quads > movingBlobQuads_) {
        // The quads' indices never change: written once for as many as have been needed.
        movingBlobQuads_ = std::max<size_t>({quads, movingBlobQuads_ * 2, 64});
        const std::vector<uint32_t> indices = BlobIndices(movingBlobQuads_);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                       indices.data(), GL_STATIC_DRAW);
    }
    if (quads > 0) {
        gl::BindBuffer(GL_ARRAY_BUFFER, movingBlobs_.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobVertices_.size() * sizeof(BlobVertex)),
                       blobVertices_.data(), GL_STREAM_DRAW);
    }
    gl::BindVertexArray(0);
    movingBlobs_.count = GLsizei(quads * 6);
}

void SceneRenderer::DrawShadows() {
    // After the opaque scene, before the sky: each blob darkens what it lies on, tested against
    // the depth of what covers it and writing none of its own.
    if (staticBlobs_.count == 0 && movingBlobs_.count == 0) {
        return;
    }
    SetCulling(false);
    gl::UseProgram(blobProgram_);
    ForgetProgramState();
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    ranges_.clear();
    for (const MeshChunk& c : staticBlobChunks_) {
        if (glm::length(c.centre - eye_) - c.radius < kShadowDistance &&
            Visible(c.centre, c.radius)) {
            ranges_.push_back({c.firstIndex, c.indexCount});
        }
    }
    DrawRanges(staticBlobs_, ranges_);
    if (movingBlobs_.count > 0) {
        gl::BindVertexArray(movingBlobs_.vao);
        gl::DrawElements(GL_TRIANGLES, movingBlobs_.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    }
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
}

// --- The sky ----------------------------------------------------------------------------------

void SceneRenderer::BindSkyTexture() {
    const GpuTexture& clouds = Texture(kCloudTexture);
    if (clouds.id != boundTexture_) {
        gl::BindTexture(GL_TEXTURE_2D, clouds.id);
        boundTexture_ = clouds.id;
    }
}

void SceneRenderer::DrawFloor(int width, int height) {
    stats_.drawCalls = 0;
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Clip space is the world here: the unit plane turned to face the eye fills the screen.
    WriteFrame(glm::mat4(1.0f), {0, 0, -5}, {0.7f, 0.8f, 0.9f}, {0.3f, 0.5f, 0.8f}, {1, 10}, true);
    const glm::mat4 model =
        glm::scale(glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0}), glm::vec3(2.0f));
    ObjectDraw plane;
    plane.shape = Shape::Plane;
    plane.meshKey = ShapeMeshKey(Shape::Plane, 1.0f, false);
    const GpuMesh& mesh = ShapeMesh(plane);
    const GpuTexture& texture = Texture(kFloorTexture);
    ForgetProgramState();
    gl::UseProgram(floorProgram_);
    gl::UniformMatrix4fv(floorModelLoc_, 1, GL_FALSE, glm::value_ptr(model));
    // About the repeats a level's ground shows across the screen, so the mipmap level sampled is
    // a surface's.
    gl::Uniform4f(floorUvLoc_, 8.0f, 4.5f, 0.0f, 0.0f);
    gl::Uniform4f(floorTintLoc_, 0.8f, 0.8f, 0.8f, 1.0f);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture.id);
    boundTexture_ = texture.id;
    gl::BindVertexArray(mesh.vao);
    gl::DrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

}  // namespace cl::frontend
