#pragma once
// Draws the 3D scene with OpenGL: every active Renderer as its primitive shape with its
// material's colour and generated texture, the tracks along every active Spline, and a sky
// gradient (the skybox material's colour at the top, the scene's fog colour at the horizon) where
// nothing else is. Light: a warm sun, ambient from the sky above and from the ground below (the
// sky material's "_GroundColor"), darker towards the feet of walls; distance fog towards the
// horizon colour.
//
// Preparing and drawing are apart. Update() builds and uploads GPU data when the scene changes
// (meshes, textures, track meshes, the static scenery merged per texture into chunks along the
// line) and when an object's mesh or material changes; Draw() only culls, sorts and submits:
//
//   per frame   camera, light and fog in one uniform buffer
//   scenery     static objects (see DrawList.h) merged per texture; visible chunks of one texture
//               that follow on in the buffer are one draw. Buildings with a facade texture are
//               drawn by a program of their own, which draws their windows and roofs. An object
//               that moves, changes its look or goes away leaves the merged mesh for good and is
//               drawn as a moving one.
//   tracks      rails and sleepers of the near chunks, then the ballast: fine segments near,
//               coarse ones where those stray from the curve by under a quarter pixel
//   moving      instanced: one draw per mesh and texture, the model matrix and colour per
//               instance, the normal matrix worked out from the model matrix in the shader
//   order       opaque front to back, then what is larger than a chunk (the ground) after
//               them, so it shades only what they leave uncovered, then the sky behind all
//               that, then see-through back to front
//   culling     back faces of closed shapes and tracks are culled; planes, mirrored and
//               see-through objects are drawn from both sides
//
// The shaders are the subset shared by GLSL 3.30 core and GLSL ES 3.00.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gl/CameraRig.h"
#include "gl/DrawList.h"
#include "gl/Gl.h"
#include "gl/Meshes.h"
#include "gl/ProceduralTextures.h"
#include "platform/core/Engine.h"

namespace cl {
class ContactShadow;
class Spline;
}  // namespace cl

namespace cl::frontend {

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
    // Brings the GPU data up to date with the walked scene: everything anew when the active scene
    // changed, else only what changed. Call once per frame before Draw. True when the scene was
    // prepared anew.
    bool Update(Engine& engine, const SceneWalk& walk);
    // Draws into the current framebuffer of width x height pixels.
    void Draw(const View& view, int width, int height);

    // The cheapest frame a 3D scene can have, for the benchmark's floor: one quad over the whole
    // framebuffer, every pixel shaded once by a lit shader sampling a tiling, mipmapped texture.
    // Its shader is its own and fixed, so the floor does not move when the scene's shaders do.
    void DrawFloor(int width, int height);

    struct Stats {
        int drawCalls = 0;
        int culled = 0;          // chunks and objects outside the view
        int merged = 0;          // objects drawn from the merged scenery
        int prepares = 0;        // whole-scene preparations so far
        double prepareMs = 0.0;  // how long the last one took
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
    struct Track {
        GpuMesh mesh;
        // Ranges, bounds and the indices each frame's are copied from; its vertices are dropped
        // after the upload.
        TrackLayout layout;
        float length = 0.0f;
        int points = 0;
        bool seen = false;
    };
    // Merged static scenery of one texture.
    struct Scenery {
        GpuMesh mesh;
        const GpuTexture* texture = nullptr;
        std::vector<MeshChunk> chunks;
        bool dirty = false;
    };
    struct StaticObject {
        ObjectDraw draw;
        std::string texture;  // draw.texture points here
        int chunk = 0;
        bool merged = true;  // false once it left the merged mesh
        bool seen = false;
    };
    // Per instance: the model matrix's columns, the material colour, uv scale and offset.
    struct Instance {
        glm::vec4 model[4];
        glm::vec4 tint;
        glm::vec4 uv;
    };
    struct Moving {
        const GpuMesh* mesh;                 // the one drawn this frame, of `lods`
        const GpuMesh* lods[kDetailLevels];  // by detail level (all the same for boxes, planes)
        const GpuTexture* texture;
        Instance instance;
        glm::vec3 centre;
        float radius;
        float roundRadius;
        bool seeThrough;
        bool twoSided;  // a plane or a mirrored object: drawn without culling back faces
        float depth;    // distance from the eye, set when drawn
    };
    struct Op {  // one opaque piece of work, sorted by `depth`
        float depth;
        int kind;  // 0 scenery, 1 track, 2 instanced group
        const void* what;
        // For a group: instances in the frame's instance buffer; for scenery: its chunks.
        uint32_t first, count;
    };

    void Prepare(Engine& engine, const SceneWalk& walk);
    void WarmUp();
    void ReleaseAll();
    GpuMesh Upload(const MeshData& data, bool instanced);
    void Release(GpuMesh& mesh);
    const MeshData& UnitMesh(const ObjectDraw& o, int detail = 0);
    const GpuMesh& ShapeMesh(const ObjectDraw& o, int detail = 0);
    const GpuTexture& Texture(const std::string& name);
    const GpuTexture& UploadTexture(const std::string& name, const TextureImage& image);
    void BuildInParallel(const SceneWalk& walk);
    TextureInfo InfoOf(const std::string& name);
    void UpdateTracks(const SceneWalk& walk);
    Track MakeTrack(const Spline& spline, TrackLayout layout);
    void RebuildScenery(const std::string& texture, Scenery& scenery);
    void AddMoving(const ObjectDraw& o);

    void WriteFrame(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 fogColor, glm::vec3 skyTop,
                    glm::vec2 fog, bool floor = false);
    [[nodiscard]] bool Visible(glm::vec3 centre, float radius) const;
    void DrawRanges(const GpuMesh& mesh, std::vector<IndexRange>& ranges);
    void DrawScenery(const Scenery& s, uint32_t firstChunk, uint32_t chunkCount);
    void SetCulling(bool on);
    void DrawTrack(const Track& t);
    void DrawGroup(const Moving* items, uint32_t count, uint32_t firstInstance);
    void BindTexture(const GpuTexture& t);

    // Contact shadows (DrawList.h, BlobDraw): the blobs of what stands still merged into one
    // mesh, those of what moves into one stream written each frame; one draw each.
    [[nodiscard]] bool InitShadows(std::string& error);
    void UpdateShadows(const SceneWalk& walk);
    void DrawShadows();
    // The sky's clouds: a tiling density generated at start-up.
    void BindSkyTexture();

    // The lit shader for instanced shapes and the same for meshes already in world space.
    struct MeshProgram {
        GLuint id = 0;
        GLint texModeLoc = -1;
        int texMode = -1;  // the value set, -1 when not known
    };
    [[nodiscard]] bool BuildMeshProgram(MeshProgram& p, const char* vertex, const char* fragment,
                                        std::string& error);
    void Use(MeshProgram& p);
    void ForgetProgramState();  // after another program was used or at the start of a frame

    MeshProgram instanced_;
    MeshProgram world_;
    MeshProgram facade_;  // merged buildings with facades
    MeshProgram ground_;  // the ground, its surface's detail made in the shader
    MeshProgram* current_ = nullptr;
    GLuint skyProgram_ = 0;
    GLuint blobProgram_ = 0;
    GpuMesh staticBlobs_, movingBlobs_;
    uint64_t staticBlobKey_ = 0;  // 0: the merged blobs are to be laid anew
    // The shadows walked when the blobs were last laid (with their ids, as storage is reused),
    // and those of them that move.
    std::vector<std::pair<const ContactShadow*, uint64_t>> shadowSet_;
    std::vector<const ContactShadow*> movingShadows_;
    std::vector<MeshChunk> staticBlobChunks_;  // the standing blobs by piece along the line
    size_t movingBlobQuads_ = 0;               // quads the moving blobs' indices cover
    std::vector<BlobVertex> blobVertices_;     // kept to write the moving blobs without allocating
    GLuint floorProgram_ = 0;
    GLint floorModelLoc_ = -1, floorUvLoc_ = -1, floorTintLoc_ = -1;
    GLuint emptyVao_ = 0;
    GLuint frameUbo_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint boundTexture_ = 0;
    bool culling_ = false;

    // Which scene was prepared: the active scene and the id of its first root.
    const Scene* preparedScene_ = nullptr;
    uint64_t preparedRoot_ = 0;
    glm::vec3 fogColor_{0.7f, 0.8f, 0.9f};
    glm::vec3 skyTop_{0.32f, 0.52f, 0.82f};
    glm::vec3 groundColor_{0.45f, 0.45f, 0.42f};
    glm::vec4 sun_{0.0f};      // towards the sun, w 1 when the sky names one
    float cloudCover_ = 0.0f;  // 0 clear to 1 overcast

    std::map<uint64_t, MeshData> unitMeshes_;
    std::map<uint64_t, GpuMesh> shapes_;
    std::unordered_map<std::string, GpuTexture> textures_;
    std::unordered_map<uint64_t, Track> tracks_;
    std::unordered_map<std::string, Scenery> scenery_;
    std::unordered_map<uint64_t, StaticObject> statics_;
    std::vector<glm::vec3> anchors_;  // track chunk centres along the line
    std::vector<Moving> moving_;      // this frame's moving objects, before culling
    std::vector<Moving> opaque_;
    std::vector<Moving> seeThrough_;
    std::vector<Instance> instances_;
    std::vector<Op> ops_;
    std::vector<IndexRange> ranges_, fineRanges_, coarseRanges_;  // kept to draw without allocating
    std::vector<uint32_t> trackIndices_;                          // likewise
    glm::vec4 planes_[6]{};
    glm::vec3 eye_{0.0f};
    glm::vec3 forward_{0.0f, 0.0f, 1.0f};
    float focal_ = 1.0f;  // pixels per unit at unit distance on the view axis
    float cullDistance_ = 0.0f;
    Stats stats_;
};

}  // namespace cl::frontend
