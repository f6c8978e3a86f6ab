#pragma once
// Draws the 3D scene with OpenGL: a sky gradient (the skybox material's colour at the top, the
// scene's fog colour at the horizon), every active Renderer as its primitive shape with its
// material's colour and generated texture, and the tracks along every active Spline. One
// directional light, distance fog towards the horizon colour, frustum and fog culling.
//
// GPU objects are made on first use and kept while they are used: meshes per shape, textures per
// name, track meshes per spline (dropped when their spline is gone).

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "gl/CameraRig.h"
#include "gl/Gl.h"
#include "gl/Meshes.h"
#include "gl/ProceduralTextures.h"
#include "platform/core/Engine.h"

namespace cl::desktop {

struct SceneWalk;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current OpenGL context with the entry points loaded. False with a message when the
    // shaders do not build.
    [[nodiscard]] bool Init(std::string& error);
    // Draws into the current framebuffer of width x height pixels.
    void Draw(Engine& engine, const SceneWalk& walk, const View& view, int width, int height);

    struct Stats {
        int drawCalls = 0;
        int culled = 0;
    };
    [[nodiscard]] const Stats& stats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        TextureInfo info;
    };
    struct GpuTrack {
        GpuMesh mesh;
        std::vector<TrackChunk> chunks;
        float length = 0.0f;
        int points = 0;
        bool seen = false;
    };
    struct Item {
        const GpuMesh* mesh;
        const GpuTexture* texture;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 uv;  // scale xy, offset zw
        float depth;   // distance from the eye, for sorting see-through items
    };

    GpuMesh Upload(const MeshData& data);
    void Release(GpuMesh& mesh);
    const GpuMesh& ShapeMesh(int shape, float capsuleAspect, bool livery);
    const GpuTexture& Texture(const std::string& name);
    void DrawItem(const Item& item);
    void DrawSky(const Scene& scene, const View& view, const glm::mat4& viewProj);
    void DrawTracks(const SceneWalk& walk, const View& view);
    [[nodiscard]] bool Visible(glm::vec3 centre, float radius) const;

    GLuint program_ = 0;
    GLuint skyProgram_ = 0;
    GLuint emptyVao_ = 0;
    struct {
        GLint model, normalMat, viewProj, color, uv, texMode, tex, eye, lightDir, lightColor,
            ambient, fogColor, fog;
    } u_{};
    struct {
        GLint invViewProj, eye, top, horizon;
    } sky_{};

    std::map<uint64_t, GpuMesh> shapes_;
    std::unordered_map<std::string, GpuTexture> textures_;
    std::unordered_map<uint64_t, GpuTrack> tracks_;
    std::vector<Item> opaque_;
    std::vector<Item> seeThrough_;
    glm::vec4 planes_[6]{};
    glm::vec3 eye_{0.0f};
    float cullDistance_ = 0.0f;
    Stats stats_;
};

}  // namespace cl::desktop
