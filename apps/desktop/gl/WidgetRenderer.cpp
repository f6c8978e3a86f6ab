#include "gl/WidgetRenderer.h"

#include <cstddef>

namespace cl::desktop {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0,
                       0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vClip;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec2 p = floor(gl_FragCoord.xy);
    if (p.x < vClip.x || p.y < vClip.y || p.x >= vClip.z || p.y >= vClip.w) {
        discard;
    }
    fragColor = vColor * texture(uTex, vUv);
}
)";

}  // namespace

void FlattenDrawData(const ImDrawData& data, int fbWidth, int fbHeight,
                     std::vector<WidgetVertex>& vertices, std::vector<uint32_t>& indices,
                     std::vector<WidgetDraw>& draws) {
    vertices.clear();
    indices.clear();
    draws.clear();
    const ImVec2 off = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        const auto base = uint32_t(vertices.size());
        for (const ImDrawVert& v : list.VtxBuffer) {
            vertices.push_back({(v.pos.x - off.x) * scale.x,
                                (v.pos.y - off.y) * scale.y,
                                v.uv.x,
                                v.uv.y,
                                v.col,
                                {0, 0, 0, 0}});
        }
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
                continue;  // the widgets add no callbacks
            }
            const float x0 = (cmd.ClipRect.x - off.x) * scale.x;
            const float y0 = (cmd.ClipRect.y - off.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - off.x) * scale.x;
            const float y1 = (cmd.ClipRect.w - off.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            // The rectangle the scissor test would use, with the same rounding, bottom-left based.
            const float sx = float(int(x0)), sw = float(int(x1 - x0));
            const float sy = float(int(float(fbHeight) - y1)), sh = float(int(y1 - y0));
            const float clip[4] = {sx, sy, sx + sw, sy + sh};
            const auto first = uint32_t(indices.size());
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const uint32_t index =
                    base + cmd.VtxOffset + uint32_t(list.IdxBuffer[int(cmd.IdxOffset + i)]);
                indices.push_back(index);
                // A vertex belongs to the shape that made it, so to one command.
                for (int k = 0; k < 4; ++k) {
                    vertices[index].clip[k] = clip[k];
                }
            }
            if (!draws.empty() && draws.back().texture == cmd.GetTexID()) {
                draws.back().count += cmd.ElemCount;
            } else {
                draws.push_back({cmd.GetTexID(), first, cmd.ElemCount});
            }
        }
    }
    (void)fbWidth;
}

WidgetRenderer::~WidgetRenderer() {
    if (program_ == 0) {
        return;
    }
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteBuffers(1, &ibo_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteProgram(program_);
}

bool WidgetRenderer::Init(std::string& error) {
    program_ = gl::BuildProgram(kVertex, kFragment, error);
    if (program_ == 0) {
        return false;
    }
    viewportLoc_ = gl::GetUniformLocation(program_, "uViewport");
    gl::UseProgram(program_);
    gl::Uniform1i(gl::GetUniformLocation(program_, "uTex"), 0);
    gl::UseProgram(0);
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::GenBuffers(1, &ibo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = GLsizei(sizeof(WidgetVertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(WidgetVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(WidgetVertex, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(WidgetVertex, color)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(WidgetVertex, clip)));
    gl::BindVertexArray(0);
    return true;
}

void WidgetRenderer::Render(const ImDrawData& data, int fbWidth, int fbHeight) {
    drawCalls_ = 0;
    if (fbWidth <= 0 || fbHeight <= 0) {
        return;
    }
    FlattenDrawData(data, fbWidth, fbHeight, vertices_, indices_, draws_);
    if (draws_.empty()) {
        return;
    }
    gl::Viewport(0, 0, fbWidth, fbHeight);
    gl::Enable(GL_BLEND);
    gl::BlendEquation(GL_FUNC_ADD);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_SCISSOR_TEST);
    gl::UseProgram(program_);
    gl::Uniform2f(viewportLoc_, float(fbWidth), float(fbHeight));
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(WidgetVertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)),
                   indices_.data(), GL_STREAM_DRAW);
    for (const WidgetDraw& d : draws_) {
        gl::BindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(d.texture)));
        gl::DrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(size_t(d.first) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::Disable(GL_BLEND);
}

}  // namespace cl::desktop
