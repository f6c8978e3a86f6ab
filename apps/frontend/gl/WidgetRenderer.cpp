#include "gl/WidgetRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace cl::frontend {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef LAYER
out vec2 vTexel;
#endif
out vec4 vColor;
void main() {
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifdef LAYER
    // The layer's texel under this corner, rows from the bottom as the texture holds them.
    vTexel = vec2(aPosition.x, uViewport.y - aPosition.y);
#endif
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0,
                       0.0, 1.0);
}
)";

const char* kFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef LAYER
in vec2 vTexel;
uniform sampler2D uTex;
#endif
in vec4 vColor;
out vec4 fragColor;
void main() {
#if defined(LAYER)
    // The layer's own texel: it is the framebuffer's size, so no filtering can blur it. Found
    // from the rectangle's corners, not from gl_FragCoord: a driver that keeps the window's
    // picture upside down turns gl_FragCoord over for it, and llvmpipe was seen to keep that
    // turn for a framebuffer of ours drawn next, laying the layer upside down.
    fragColor = texelFetch(uTex, ivec2(vTexel), 0);
#elif defined(COVERAGE)
    // The font atlas as one channel of coverage: ImGui's RGBA copy of it is white throughout.
    fragColor = vColor * vec4(1.0, 1.0, 1.0, texture(uTex, vUv).r);
#elif defined(TEXTURED)
    fragColor = vColor * texture(uTex, vUv);
#else
    fragColor = vColor;  // the atlas's white texel would multiply by one
#endif
}
)";

// Bounds in framebuffer pixels from the top left.
struct Box {
    float x0, y0, x1, y1;
};

// Closed intervals: boxes that only touch count as overlapping, to be safe at shared edges.
bool Overlaps(const Box& a, const Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Consecutive triangles of one command with the same shade.
struct Piece {
    Box box;
    uint32_t first, count;  // in the command-ordered index list
    int batch;
    int next;  // the next piece of the same batch, or -1
};

struct Batch {
    WidgetShade shade;
    ImTextureID texture;
    int scissor[4];
    Box bounds;
    int firstPiece, lastPiece;
    uint32_t count;
};

bool SameState(const Batch& b, WidgetShade shade, ImTextureID texture, const int scissor[4]) {
    return b.shade == shade && (shade != WidgetShade::Textured || b.texture == texture) &&
           std::equal(scissor, scissor + 4, b.scissor);
}

// A batch that blends and samples can draw what needs less: the shades are in that order.
bool CanDraw(const Batch& b, WidgetShade shade, ImTextureID texture, const int scissor[4]) {
    return b.shade > shade && (b.shade != WidgetShade::Textured || b.texture == texture) &&
           std::equal(scissor, scissor + 4, b.scissor);
}

// Pixels (one 64x64 tile of a software rasteriser) below which a shape rather shares a draw.
constexpr float kSmallPiece = 4096.0f;

// Gathers pieces into batches. A piece joins the earliest batch with its state that no later
// batch stands in front of (holds a piece it overlaps); without one it starts a batch at the end.
class Batcher {
public:
    // Starts afresh for `draws`, keeping its storage from the last frame.
    void Reset(std::vector<WidgetDraw>& draws) {
        draws_ = &draws;
        pieces_.clear();
        batches_.clear();
    }

    void Add(WidgetShade shade, ImTextureID texture, const int scissor[4], Box box, uint32_t first,
             uint32_t count) {
        const int id = int(pieces_.size());
        pieces_.push_back({box, first, count, -1, -1});
        // The earliest batch with this state that the piece can move back to: it may join a
        // batch it overlaps (it is drawn after that batch's pieces) but not pass it. A small
        // piece without one may join a batch that blends or samples where it would not need
        // to (alpha 255 blends to itself, the white texel multiplies by one): a draw of its
        // own costs more than its few pixels.
        int target = -1, wider = -1;
        for (int b = int(batches_.size()) - 1; b >= 0; --b) {
            const Batch& batch = batches_[size_t(b)];
            if (SameState(batch, shade, texture, scissor)) {
                target = b;
            } else if (CanDraw(batch, shade, texture, scissor)) {
                wider = b;
            }
            if (Blocks(batch, box)) {
                break;
            }
        }
        if (target < 0 && (box.x1 - box.x0) * (box.y1 - box.y0) <= kSmallPiece) {
            target = wider;
        }
        if (target < 0) {
            target = int(batches_.size());
            Batch nb{shade, texture, {scissor[0], scissor[1], scissor[2], scissor[3]}, box, id,
                     id,    0};
            batches_.push_back(nb);
        } else {
            Batch& b = batches_[size_t(target)];
            pieces_[size_t(b.lastPiece)].next = id;
            b.lastPiece = id;
            b.bounds = {std::min(b.bounds.x0, box.x0), std::min(b.bounds.y0, box.y0),
                        std::max(b.bounds.x1, box.x1), std::max(b.bounds.y1, box.y1)};
        }
        pieces_[size_t(id)].batch = target;
        batches_[size_t(target)].count += count;
    }

    // Appends the indices batch by batch and one draw per batch.
    void Emit(const std::vector<uint32_t>& ordered, std::vector<uint32_t>& indices) const {
        for (const Batch& b : batches_) {
            WidgetDraw d{b.shade,
                         b.texture,
                         {b.scissor[0], b.scissor[1], b.scissor[2], b.scissor[3]},
                         uint32_t(indices.size()),
                         b.count};
            for (int p = b.firstPiece; p >= 0; p = pieces_[size_t(p)].next) {
                const Piece& piece = pieces_[size_t(p)];
                indices.insert(indices.end(), ordered.begin() + piece.first,
                               ordered.begin() + piece.first + piece.count);
            }
            draws_->push_back(d);
        }
    }

private:
    bool Blocks(const Batch& b, const Box& box) const {
        if (!Overlaps(b.bounds, box)) {
            return false;
        }
        for (int p = b.firstPiece; p >= 0; p = pieces_[size_t(p)].next) {
            if (Overlaps(pieces_[size_t(p)].box, box)) {
                return true;
            }
        }
        return false;
    }

    std::vector<WidgetDraw>* draws_ = nullptr;
    std::vector<Piece> pieces_;
    std::vector<Batch> batches_;
};

WidgetShade ShadeOf(const WidgetVertex* const corners[3], bool atlas, ImVec2 whiteUv) {
    bool solid = atlas, opaque = true;
    for (int k = 0; k < 3; ++k) {
        solid = solid && corners[k]->u == whiteUv.x && corners[k]->v == whiteUv.y;
        opaque = opaque && (corners[k]->color >> IM_COL32_A_SHIFT & 0xFF) == 0xFF;
    }
    if (!solid) {
        return WidgetShade::Textured;
    }
    return opaque ? WidgetShade::Opaque : WidgetShade::Solid;
}

bool SameLook(const WidgetVertex& a, const WidgetVertex& b) {
    return a.color == b.color && a.u == b.u && a.v == b.v;
}

// How many triangles from `t` on form one fan of a single look: (c, p1, p2), (c, p2, p3), ...,
// as ImGui fills a convex shape. 1 when the triangle starts none.
unsigned FanLength(const ImDrawIdx* idx, unsigned t, unsigned end, uint32_t base,
                   const std::vector<WidgetVertex>& vertices) {
    const WidgetVertex& look = vertices[base + idx[t]];
    if (!SameLook(look, vertices[base + idx[t + 1]]) ||
        !SameLook(look, vertices[base + idx[t + 2]])) {
        return 1;
    }
    unsigned n = 1;
    for (unsigned u = t + 3; u + 2 < end; u += 3, ++n) {
        if (idx[u] != idx[t] || idx[u + 1] != idx[u - 1] ||
            !SameLook(look, vertices[base + idx[u + 2]])) {
            break;
        }
    }
    return n;
}

// Triangulates a convex polygon of one colour by cutting off, again and again, the corner with
// the shortest diagonal: the corners' arcs go first in small ears and what is left is a few
// large triangles. ImGui's fan from one corner instead lays long slivers across the shape, and a
// rasteriser shades every 4x4 block a sliver touches. Any triangulation covers the same pixels
// (the outline is the same and shared edges are drawn once) in the same colour. False, with
// nothing written, when the polygon is not convex.
bool CutCorners(const std::vector<WidgetVertex>& vertices, const std::vector<uint32_t>& polygon,
                std::vector<uint32_t>& out) {
    const size_t n = polygon.size();
    const auto at = [&](size_t i) { return vertices[polygon[i]]; };
    float sign = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const WidgetVertex a = at(i), b = at((i + 1) % n), c = at((i + 2) % n);
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross * sign < 0.0f) {
            return false;
        }
        if (sign == 0.0f) {
            sign = cross;
        }
    }
    static std::vector<size_t> prev, next;  // main thread only; reused
    static std::vector<unsigned> version;
    prev.resize(n);
    next.resize(n);
    version.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    struct Ear {
        float diagonal;
        size_t corner;
        unsigned version;
        bool operator<(const Ear& o) const { return diagonal > o.diagonal; }  // shortest on top
    };
    const auto ear = [&](size_t i) {
        const WidgetVertex a = at(prev[i]), c = at(next[i]);
        return Ear{(c.x - a.x) * (c.x - a.x) + (c.y - a.y) * (c.y - a.y), i, version[i]};
    };
    static std::vector<Ear> heap;
    heap.clear();
    for (size_t i = 0; i < n; ++i) {
        heap.push_back(ear(i));
    }
    std::make_heap(heap.begin(), heap.end());
    for (size_t left = n; left > 3;) {
        std::pop_heap(heap.begin(), heap.end());
        const Ear e = heap.back();
        heap.pop_back();
        if (e.version != version[e.corner]) {
            continue;  // its neighbours changed since
        }
        const size_t i = e.corner, p = prev[i], q = next[i];
        out.insert(out.end(), {polygon[p], polygon[i], polygon[q]});
        version[i] = ~0u;
        next[p] = q;
        prev[q] = p;
        --left;
        for (size_t j : {p, q}) {
            ++version[j];
            heap.push_back(ear(j));
            std::push_heap(heap.begin(), heap.end());
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (version[i] != ~0u) {
            out.insert(out.end(), {polygon[prev[i]], polygon[i], polygon[next[i]]});
            break;
        }
    }
    return true;
}

// Side of the squares the layer is laid out in: fine enough to skip most of an empty screen,
// coarse enough to need few rectangles.
constexpr int kLayerTile = 16;

// Marks the layer's tiles that the draws can paint: a pixel a triangle paints lies in its bounds
// and in its scissor.
void MarkTiles(const std::vector<WidgetVertex>& vertices, const std::vector<uint32_t>& indices,
               std::span<const WidgetDraw> draws, int fbWidth, int fbHeight,
               std::vector<uint8_t>& used) {
    const int cols = (fbWidth + kLayerTile - 1) / kLayerTile;
    const int rows = (fbHeight + kLayerTile - 1) / kLayerTile;
    used.resize(size_t(cols) * size_t(rows), 0);
    for (const WidgetDraw& d : draws) {
        const float sx0 = float(d.scissor[0]), sx1 = float(d.scissor[0] + d.scissor[2]);
        const float sy0 = float(fbHeight - d.scissor[1] - d.scissor[3]);
        const float sy1 = float(fbHeight - d.scissor[1]);
        for (uint32_t i = d.first; i + 2 < d.first + d.count; i += 3) {
            const WidgetVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                               &c = vertices[indices[i + 2]];
            const float x0 = std::max(std::min({a.x, b.x, c.x}), sx0);
            const float x1 = std::min(std::max({a.x, b.x, c.x}), sx1);
            const float y0 = std::max(std::min({a.y, b.y, c.y}), sy0);
            const float y1 = std::min(std::max({a.y, b.y, c.y}), sy1);
            if (x1 < x0 || y1 < y0) {
                continue;
            }
            const auto tile = [](float v, int count) {
                return std::clamp(int(std::floor(v)) / kLayerTile, 0, count - 1);
            };
            for (int r = tile(y0, rows); r <= tile(y1, rows); ++r) {
                for (int q = tile(x0, cols); q <= tile(x1, cols); ++q) {
                    used[size_t(r) * size_t(cols) + size_t(q)] = 1;
                }
            }
        }
    }
}

// Unmarks the tiles inside `r`, tile-aligned.
void ClearTiles(const PixelRect& r, int fbWidth, std::vector<uint8_t>& tiles) {
    const int cols = (fbWidth + kLayerTile - 1) / kLayerTile;
    for (int y = r.y0 / kLayerTile; y * kLayerTile < r.y1; ++y) {
        for (int x = r.x0 / kLayerTile; x * kLayerTile < r.x1; ++x) {
            const size_t t = size_t(y) * size_t(cols) + size_t(x);
            if (t < tiles.size()) {
                tiles[t] = 0;
            }
        }
    }
}

// Rectangles (two triangles each, in framebuffer pixels from the top left) that together hold
// every marked tile and overlap nowhere: the layer must be blended once per pixel.
void CoverTiles(const std::vector<uint8_t>& used, int fbWidth, int fbHeight,
                std::vector<WidgetVertex>& quads) {
    const int cols = (fbWidth + kLayerTile - 1) / kLayerTile;
    const int rows = (fbHeight + kLayerTile - 1) / kLayerTile;
    // Runs of used tiles along each row; a run the row above ended with alike grows down.
    struct Rect {
        int x0, x1, y0, y1;
    };
    static std::vector<Rect> rects;  // main thread only; reused
    static std::vector<size_t> above, here;
    rects.clear();
    above.clear();
    for (int r = 0; r < rows; ++r) {
        here.clear();
        for (int q = 0; q < cols;) {
            if (used[size_t(r) * size_t(cols) + size_t(q)] == 0) {
                ++q;
                continue;
            }
            const int start = q;
            while (q < cols && used[size_t(r) * size_t(cols) + size_t(q)] != 0) {
                ++q;
            }
            const auto grown = std::find_if(above.begin(), above.end(), [&](size_t k) {
                return rects[k].x0 == start && rects[k].x1 == q;
            });
            if (grown != above.end()) {
                rects[*grown].y1 = r + 1;
                here.push_back(*grown);
            } else {
                here.push_back(rects.size());
                rects.push_back({start, q, r, r + 1});
            }
        }
        std::swap(above, here);
    }
    quads.clear();
    for (const Rect& t : rects) {
        const float x0 = float(t.x0 * kLayerTile), x1 = float(std::min(t.x1 * kLayerTile, fbWidth));
        const float y0 = float(t.y0 * kLayerTile),
                    y1 = float(std::min(t.y1 * kLayerTile, fbHeight));
        const WidgetVertex tl{x0, y0, 0, 0, 0}, tr{x1, y0, 0, 0, 0}, bl{x0, y1, 0, 0, 0},
            br{x1, y1, 0, 0, 0};
        quads.insert(quads.end(), {tl, tr, br, tl, br, bl});
    }
}

// Indices [begin, end) of draw list `list`, flattened into a group.
struct FlattenRange {
    int list;
    unsigned begin, end;
    size_t group;
};

// Flattens the ranges (by list, and by index within a list, where they do not overlap but may
// come again for another group) into one vertex and one index list, the groups' draws one group
// after another, each group batched on its own. Group g's draws are [starts[g], starts[g + 1]).
void FlattenRanges(const ImDrawData& data, int fbHeight, ImTextureID atlas, ImVec2 whiteUv,
                   std::span<const FlattenRange> ranges, size_t groups,
                   std::vector<WidgetVertex>& vertices, std::vector<uint32_t>& indices,
                   std::vector<WidgetDraw>& draws, std::vector<size_t>& starts) {
    vertices.clear();
    indices.clear();
    draws.clear();
    const ImVec2 off = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    // The indices in ImGui's order first; the batchers then regroup them.
    static std::vector<uint32_t> ordered, polygon;  // main thread only; reused
    ordered.clear();
    static std::vector<Batcher> batchers;  // main thread only; reused, so a frame allocates nothing
    if (batchers.size() < groups) {
        batchers.resize(groups);
    }
    for (size_t g = 0; g < groups; ++g) {
        batchers[g].Reset(draws);
    }
    size_t r = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        while (r < ranges.size() && ranges[r].list < l) {
            ++r;
        }
        if (r == ranges.size() || ranges[r].list != l) {
            continue;
        }
        const ImDrawList& list = *data.CmdLists[l];
        const auto base = uint32_t(vertices.size());
        for (const ImDrawVert& v : list.VtxBuffer) {
            vertices.push_back(
                {(v.pos.x - off.x) * scale.x, (v.pos.y - off.y) * scale.y, v.uv.x, v.uv.y, v.col});
        }
        size_t next = r;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
                continue;  // callbacks only mark where the painter's parts begin
            }
            const float x0 = (cmd.ClipRect.x - off.x) * scale.x;
            const float y0 = (cmd.ClipRect.y - off.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - off.x) * scale.x;
            const float y1 = (cmd.ClipRect.w - off.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            // As ImGui's own backend hands the clip rectangle to glScissor.
            const int scissor[4] = {int(x0), int(float(fbHeight) - y1), int(x1 - x0), int(y1 - y0)};
            const Box clip{float(scissor[0]), float(fbHeight - scissor[1] - scissor[3]),
                           float(scissor[0] + scissor[2]), float(fbHeight - scissor[1])};
            const bool onAtlas = cmd.GetTexID() == atlas;
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            const uint32_t vbase = base + cmd.VtxOffset;
            // Ranges before this command are done with: commands come in index order too.
            while (next < ranges.size() && ranges[next].list == l &&
                   ranges[next].end <= cmd.IdxOffset) {
                ++next;
            }
            for (size_t q = next; q < ranges.size() && ranges[q].list == l &&
                                  ranges[q].begin < cmd.IdxOffset + cmd.ElemCount;
                 ++q) {
                const unsigned from = std::max(ranges[q].begin, cmd.IdxOffset) - cmd.IdxOffset;
                const unsigned end =
                    std::min(ranges[q].end, cmd.IdxOffset + cmd.ElemCount) - cmd.IdxOffset;
                if (ranges[q].end <= cmd.IdxOffset || from >= end) {
                    continue;
                }
                Batcher& batcher = batchers[ranges[q].group];
                for (unsigned t = from; t + 2 < end;) {
                    // One piece: the following triangles of the same shade.
                    const auto first = uint32_t(ordered.size());
                    Box box{1e30f, 1e30f, -1e30f, -1e30f};
                    WidgetShade shade{};
                    while (t + 2 < end) {
                        uint32_t tri[3];
                        const WidgetVertex* corners[3];
                        for (int k = 0; k < 3; ++k) {
                            tri[k] = vbase + uint32_t(idx[t + unsigned(k)]);
                            corners[k] = &vertices[tri[k]];
                        }
                        const WidgetShade s = ShadeOf(corners, onAtlas, whiteUv);
                        if (ordered.size() > first && s != shade) {
                            break;
                        }
                        shade = s;
                        const auto grow = [&box](const WidgetVertex& c) {
                            box = {std::min(box.x0, c.x), std::min(box.y0, c.y),
                                   std::max(box.x1, c.x), std::max(box.y1, c.y)};
                        };
                        const unsigned fan = FanLength(idx, t, end, vbase, vertices);
                        if (fan >= 4) {
                            polygon.assign({tri[0], tri[1]});
                            for (unsigned f = 0; f < fan; ++f) {
                                polygon.push_back(vbase + uint32_t(idx[t + 3 * f + 2]));
                            }
                            if (!CutCorners(vertices, polygon, ordered)) {
                                for (unsigned f = 0; f < fan * 3; ++f) {
                                    ordered.push_back(vbase + uint32_t(idx[t + f]));
                                }
                            }
                            for (uint32_t i : polygon) {
                                grow(vertices[i]);
                            }
                            t += 3 * fan;
                        } else {
                            ordered.insert(ordered.end(), tri, tri + 3);
                            for (const WidgetVertex* c : corners) {
                                grow(*c);
                            }
                            t += 3;
                        }
                    }
                    box = {std::max(box.x0, clip.x0), std::max(box.y0, clip.y0),
                           std::min(box.x1, clip.x1), std::min(box.y1, clip.y1)};
                    if (box.x1 <= box.x0 || box.y1 <= box.y0) {
                        ordered.resize(first);  // no pixel centre inside the scissor
                        continue;
                    }
                    batcher.Add(shade, cmd.GetTexID(), scissor, box, first,
                                uint32_t(ordered.size()) - first);
                }
            }
        }
    }
    indices.reserve(ordered.size());
    starts.clear();
    for (size_t g = 0; g < groups; ++g) {
        starts.push_back(draws.size());
        batchers[g].Emit(ordered, indices);
    }
    starts.push_back(draws.size());
}

// A vertex array of WidgetVertex with its own vertex and index buffers.
void MakeWidgetVertexArray(GLuint& vao, GLuint& vbo, GLuint& ibo) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::GenBuffers(1, &ibo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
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
}

}  // namespace

void FlattenDrawData(const ImDrawData& data, int fbWidth, int fbHeight, ImTextureID atlas,
                     ImVec2 whiteUv, std::vector<WidgetVertex>& vertices,
                     std::vector<uint32_t>& indices, std::vector<WidgetDraw>& draws) {
    std::vector<FlattenRange> all;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        all.push_back({l, 0, unsigned(data.CmdLists[l]->IdxBuffer.Size), 0});
    }
    std::vector<size_t> starts;
    FlattenRanges(data, fbHeight, atlas, whiteUv, all, 1, vertices, indices, draws, starts);
    (void)fbWidth;
}

WidgetRenderer::~WidgetRenderer() {
    if (vao_ == 0) {
        return;
    }
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteBuffers(1, &ibo_);
    gl::DeleteVertexArrays(1, &vao_);
    if (coverage_ != 0) {
        gl::DeleteTextures(1, &coverage_);
    }
    if (layerFramebuffer_ != 0) {
        layerFns_.deleteFramebuffers(1, &layerFramebuffer_);
    }
    for (GLuint texture : {paintTexture_, layerTexture_}) {
        if (texture != 0) {
            gl::DeleteTextures(1, &texture);
        }
    }
    gl::DeleteBuffers(1, &layerVbo_);
    gl::DeleteVertexArrays(1, &layerVao_);
    if (checkVao_ != 0) {
        gl::DeleteBuffers(1, &checkVbo_);
        gl::DeleteBuffers(1, &checkIbo_);
        gl::DeleteVertexArrays(1, &checkVao_);
        layerFns_.deleteFramebuffers(1, &checkFramebuffer_);
        gl::DeleteTextures(2, checkTextures_);
    }
    for (GLuint program : programs_) {
        gl::DeleteProgram(program);
    }
}

bool WidgetRenderer::Init(std::string& error) {
    scissor_ = reinterpret_cast<ScissorFn>(gl::GetProc("glScissor"));
    if (scissor_ == nullptr) {
        error = "OpenGL function glScissor is missing";
        return false;
    }
    const auto load = [](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(gl::GetProc(name));
        return fn != nullptr;
    };
    LayerFns& f = layerFns_;
    if (!(load(f.genFramebuffers, "glGenFramebuffers") &&
          load(f.deleteFramebuffers, "glDeleteFramebuffers") &&
          load(f.framebufferTexture2D, "glFramebufferTexture2D") &&
          load(f.checkFramebufferStatus, "glCheckFramebufferStatus") &&
          load(f.getIntegerv, "glGetIntegerv") && load(f.clearBufferfv, "glClearBufferfv") &&
          load(f.copyTexSubImage2D, "glCopyTexSubImage2D"))) {
        layerFailed_ = true;  // every frame is drawn directly
    }
    const char* defines[kPrograms] = {"", "#define TEXTURED 1\n",
                                      "#define TEXTURED 1\n#define COVERAGE 1\n",
                                      "#define LAYER 1\n"};
    for (int p = 0; p < kPrograms; ++p) {
        const std::string vertex = std::string(defines[p]) + kVertex;
        const std::string fragment = std::string(defines[p]) + kFragment;
        programs_[p] = gl::BuildProgram(vertex.c_str(), fragment.c_str(), error);
        if (programs_[p] == 0) {
            for (int q = 0; q < p; ++q) {
                gl::DeleteProgram(programs_[q]);
                programs_[q] = 0;
            }
            return false;
        }
        viewports_[p] = gl::GetUniformLocation(programs_[p], "uViewport");
        if (p != kSolid) {
            gl::UseProgram(programs_[p]);
            gl::Uniform1i(gl::GetUniformLocation(programs_[p], "uTex"), 0);
        }
    }
    gl::UseProgram(0);
    MakeWidgetVertexArray(vao_, vbo_, ibo_);
    const auto stride = GLsizei(sizeof(WidgetVertex));
    // The layer's rectangles: positions only, in the same layout.
    gl::GenVertexArrays(1, &layerVao_);
    gl::GenBuffers(1, &layerVbo_);
    gl::BindVertexArray(layerVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, layerVbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(WidgetVertex, x)));
    gl::BindVertexArray(0);
    return true;
}

void WidgetRenderer::UploadCoverage(ImFontAtlas& fonts) {
    coverageOf_ = fonts.TexID;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts.GetTexDataAsAlpha8(&pixels, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;  // the atlas's own texture is drawn instead
    }
    if (coverage_ == 0) {
        gl::GenTextures(1, &coverage_);
    }
    gl::BindTexture(GL_TEXTURE_2D, coverage_);
    // Filtered as ImGui's backend filters its RGBA copy, and wrapping as that does by default.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

bool WidgetRenderer::CompareParts(const ImDrawData& data) {
    ++frame_;
    bool changed = false;
    size_t count = 0;  // parts so far, to tell whether the same ones come in the same order
    const size_t before = parts_.size();
    // A part is the commands between two callbacks, [first, last) of list `l`.
    const auto close = [&](int l, const void* key, int first, int last) {
        const ImDrawList& list = *data.CmdLists[l];
        const std::span<const ImDrawCmd> cmds(list.CmdBuffer.Data + first, size_t(last - first));
        if (cmds.empty()) {
            return;
        }
        const unsigned begin = cmds.front().IdxOffset;
        const unsigned end = cmds.back().IdxOffset + cmds.back().ElemCount;
        unsigned low = ~0u, high = 0;
        ImVec4 clip(1e30f, 1e30f, -1e30f, -1e30f);
        for (const ImDrawCmd& cmd : cmds) {
            const unsigned from = cmd.IdxOffset, to = cmd.IdxOffset + cmd.ElemCount;
            if (cmd.UserCallback != nullptr || from >= to) {
                continue;
            }
            for (unsigned i = from; i < to; ++i) {
                const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(i)];
                low = std::min(low, v);
                high = std::max(high, v);
            }
            clip = ImVec4(std::min(clip.x, cmd.ClipRect.x), std::min(clip.y, cmd.ClipRect.y),
                          std::max(clip.z, cmd.ClipRect.z), std::max(clip.w, cmd.ClipRect.w));
        }
        if (low > high) {
            return;
        }
        // Its commands' clips and textures, indices counted from its first vertex, vertices: a
        // part drawn the same way lies the same way however many vertices come before it.
        const auto emit = [&](auto&& put) {
            for (const ImDrawCmd& cmd : cmds) {
                if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) {
                    put(&cmd.ClipRect, sizeof(cmd.ClipRect));
                    put(&cmd.TextureId, sizeof(cmd.TextureId));
                    put(&cmd.ElemCount, sizeof(cmd.ElemCount));
                }
            }
            for (const ImDrawCmd& cmd : cmds) {
                const unsigned from = cmd.IdxOffset, to = cmd.IdxOffset + cmd.ElemCount;
                for (unsigned i = from; cmd.UserCallback == nullptr && i < to; ++i) {
                    const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(i)] - low;
                    put(&v, sizeof(v));
                }
            }
            put(list.VtxBuffer.Data + low, size_t(high - low + 1) * sizeof(ImDrawVert));
        };
        PartHistory& h = history_[key];
        // Compared where it lies, copied only when it changed. A key twice in one frame (no
        // painter gives one) is taken as changing every frame.
        bool same = h.seen != frame_ && !h.drawn.empty();
        size_t at = 0;
        emit([&](const void* bytes, size_t n) {
            same =
                same && at + n <= h.drawn.size() && std::memcmp(h.drawn.data() + at, bytes, n) == 0;
            at += n;
        });
        if (same && at == h.drawn.size()) {
            ++h.stillFrames;
        } else {
            if (InLayer(h)) {
                h.wait = h.layeredFrames < kLayerPaysAfter ? std::min(h.wait * 2, kLayerAfterMost)
                                                           : kLayerAfterLeast;
            }
            h.drawn.clear();
            emit([&](const void* bytes, size_t n) {
                const auto* b = static_cast<const unsigned char*>(bytes);
                h.drawn.insert(h.drawn.end(), b, b + n);
            });
            ImVec4 box(1e30f, 1e30f, -1e30f, -1e30f);
            for (unsigned v = low; v <= high; ++v) {
                const ImVec2 pos = list.VtxBuffer[int(v)].pos;
                box = ImVec4(std::min(box.x, pos.x), std::min(box.y, pos.y), std::max(box.z, pos.x),
                             std::max(box.w, pos.y));
            }
            // The pixels whose centres it can reach, in the framebuffer: parts that only touch
            // do not overlap.
            const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
            const auto first = [](float lo, float o, float k) {
                return std::ceil((lo - o) * k - 0.5f);
            };
            const auto last = [](float hi, float o, float k) {
                return std::floor((hi - o) * k - 0.5f);
            };
            h.bounds = ImVec4(first(std::max(box.x, clip.x), off.x, scale.x),
                              first(std::max(box.y, clip.y), off.y, scale.y),
                              last(std::min(box.z, clip.z), off.x, scale.x),
                              last(std::min(box.w, clip.w), off.y, scale.y));
            h.stillFrames = 0;
            h.layeredFrames = 0;
            h.layer = 0;  // the layer's picture of it is out of date
            changed = true;
        }
        const ImVec4 bounds = h.bounds;
        h.seen = frame_;
        if (count < before) {
            changed = changed || parts_[count].key != key;
            parts_[count] = {key, l, begin, end, bounds, false};
        } else {
            parts_.push_back({key, l, begin, end, bounds, false});
            changed = true;
        }
        ++count;
    };
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        const void* key = &list;
        int first = 0;
        for (int c = 0; c < list.CmdBuffer.Size; ++c) {
            if (list.CmdBuffer[c].UserCallback != nullptr) {
                close(l, key, first, c);
                key = list.CmdBuffer[c].UserCallbackData;
                first = c + 1;
            }
        }
        close(l, key, first, list.CmdBuffer.Size);
    }
    changed = changed || count != before;
    parts_.resize(count);
    std::erase_if(history_, [this](const auto& entry) { return entry.second.seen != frame_; });
    return changed;
}

namespace {

// Tile-aligned pixels around a part's pixel ranges, within the framebuffer; false when there are
// none.
bool TilesAround(const ImVec4& b, int fbWidth, int fbHeight, PixelRect& r) {
    if (b.z < b.x || b.w < b.y) {
        return false;  // paints no pixel
    }
    const auto down = [](float v, int limit) {
        return std::clamp(int(std::floor(v)) / kLayerTile * kLayerTile, 0, limit);
    };
    const auto up = [](float v, int limit) {
        return std::clamp((int(std::floor(v)) / kLayerTile + 1) * kLayerTile, 0, limit);
    };
    r = {down(b.x, fbWidth), down(b.y, fbHeight), up(b.z, fbWidth), up(b.w, fbHeight)};
    return r.x1 > r.x0 && r.y1 > r.y0;
}

// Joins rectangles that overlap or touch until none do.
void Merge(std::vector<PixelRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                PixelRect& a = rects[i];
                const PixelRect& b = rects[j];
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                         std::max(a.y1, b.y1)};
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
        }
    }
}

bool Reaches(const ImVec4& b, const PixelRect& r) {
    return b.x < float(r.x1) && float(r.x0) <= b.z && b.y < float(r.y1) && float(r.y0) <= b.w;
}

}  // namespace

WidgetRenderer::Paint WidgetRenderer::ChooseLayered(int fbWidth, int fbHeight,
                                                    std::vector<PixelRect>& dirty) {
    dirty.clear();
    if (layerFailed_) {
        for (Part& p : parts_) {
            p.layered = false;
        }
        return Paint::None;
    }
    if (!layerReady_) {
        // Every part that has stood still its wait is painted into a new layer.
        bool any = false;
        for (Part& p : parts_) {
            const PartHistory& h = history_[p.key];
            p.layered = h.stillFrames >= h.wait;
            any = any || p.layered;
        }
        return any ? Paint::Whole : Paint::None;
    }
    // The layer keeps its picture of every part unchanged since it was painted. The parts that
    // have since stood still their wait join it: the layer is painted anew around them, and
    // around what it shows of parts changed or gone since.
    // Each laid part's key with its first place in the layer, sorted by key: a map would
    // allocate its nodes anew every frame.
    static std::vector<std::pair<const void*, size_t>> laidAt;  // main thread only; reused
    laidAt.clear();
    for (size_t i = 0; i < laid_.size(); ++i) {
        laidAt.emplace_back(laid_[i].key, i);
    }
    std::sort(laidAt.begin(), laidAt.end());
    const auto findLaid = [&](const void* key) {
        const auto at =
            std::lower_bound(laidAt.begin(), laidAt.end(), std::pair<const void*, size_t>(key, 0));
        return at != laidAt.end() && at->first == key ? at : laidAt.end();
    };
    bool join = false, inOrder = true;
    size_t last = 0;
    for (Part& p : parts_) {
        const PartHistory& h = history_[p.key];
        p.layered = InLayer(h) && h.stillFrames > 0;
        if (p.layered) {
            // The layer paints its parts in their order; one not found there is painted whole.
            const auto at = findLaid(p.key);
            inOrder = inOrder && at != laidAt.end() && at->second >= last;
            last = at != laidAt.end() ? at->second : last;
        } else if (h.stillFrames >= h.wait) {
            join = true;
            p.layered = true;
            PixelRect r{};
            if (TilesAround(p.bounds, fbWidth, fbHeight, r)) {
                dirty.push_back(r);
            }
        }
    }
    if (!join) {
        return Paint::None;
    }
    for (const LaidPart& l : laid_) {
        const auto h = history_.find(l.key);
        PixelRect r{};
        if ((h == history_.end() || !InLayer(h->second)) &&
            TilesAround(l.bounds, fbWidth, fbHeight, r)) {
            dirty.push_back(r);
        }
    }
    Merge(dirty);
    long area = 0;
    for (const PixelRect& r : dirty) {
        area += long(r.x1 - r.x0) * long(r.y1 - r.y0);
    }
    // Painting most of the screen in pieces costs more than painting it whole.
    if (!inOrder || area * 2 >= long(fbWidth) * long(fbHeight)) {
        dirty.clear();
        return Paint::Whole;
    }
    return Paint::Pieces;
}

void WidgetRenderer::FindHoles(int fbWidth, int fbHeight, bool stale) {
    holes_.clear();
    if (!layerReady_) {
        return;
    }
    PixelRect r{};
    for (const Part& p : parts_) {
        if (!p.layered && TilesAround(p.bounds, fbWidth, fbHeight, r)) {
            holes_.push_back(r);
        }
    }
    for (const LaidPart& l : laid_) {
        const auto h = history_.find(l.key);
        if (stale && (h == history_.end() || !InLayer(h->second)) &&
            TilesAround(l.bounds, fbWidth, fbHeight, r)) {
            holes_.push_back(r);
        }
    }
    Merge(holes_);
}

void WidgetRenderer::Flatten(const ImDrawData& data, int fbHeight, std::span<const PixelRect> dirty,
                             Paint paint) {
    static std::vector<FlattenRange> ranges;  // main thread only; reused
    ranges.clear();
    // Group 0 is painted into the layer; each hole's parts are a group of their own after it, or
    // group 1 holds every part when there is no layer to lay.
    for (const Part& p : parts_) {
        if (paint != Paint::None && p.layered &&
            (paint == Paint::Whole || std::any_of(dirty.begin(), dirty.end(),
                                                  [&](auto& r) { return Reaches(p.bounds, r); }))) {
            ranges.push_back({p.list, p.begin, p.end, 0});
        }
        if (!layerReady_) {
            ranges.push_back({p.list, p.begin, p.end, 1});
            continue;
        }
        for (size_t i = 0; i < holes_.size(); ++i) {
            if (Reaches(p.bounds, holes_[i])) {
                ranges.push_back({p.list, p.begin, p.end, 1 + i});
            }
        }
    }
    const ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    FlattenRanges(data, fbHeight, fonts.TexID, fonts.TexUvWhitePixel, ranges,
                  1 + std::max<size_t>(1, holes_.size()), vertices_, indices_, draws_,
                  groupStarts_);
    // New storage each time (a driver need not wait for the last frame's draws to finish).
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(WidgetVertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)),
                   indices_.data(), GL_STREAM_DRAW);
    flattened_ = true;
}

void WidgetRenderer::LayOut(int fbWidth, int fbHeight) {
    // The layer's tiles, but for the holes: what lies in them is drawn directly.
    static std::vector<uint8_t> tiles;  // main thread only; reused
    tiles = layerTiles_;
    for (const PixelRect& h : holes_) {
        ClearTiles(h, fbWidth, tiles);
    }
    static std::vector<WidgetVertex> quads;
    CoverTiles(tiles, fbWidth, fbHeight, quads);
    laidPixels_ = 0;
    for (size_t q = 0; q + 5 < quads.size(); q += 6) {
        laidPixels_ += long(quads[q + 2].x - quads[q].x) * long(quads[q + 2].y - quads[q].y);
    }
    gl::BindVertexArray(layerVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, layerVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(WidgetVertex)), quads.data(),
                   GL_STREAM_DRAW);
    layerVertices_ = GLsizei(quads.size());
}

std::span<const WidgetDraw> WidgetRenderer::Group(size_t g) const {
    if (g + 1 >= groupStarts_.size()) {
        return {};
    }
    return std::span<const WidgetDraw>(draws_).subspan(groupStarts_[g],
                                                       groupStarts_[g + 1] - groupStarts_[g]);
}

void WidgetRenderer::Render(const ImDrawData& data, int fbWidth, int fbHeight) {
    Prepare(data, fbWidth, fbHeight);
    Draw();
}

void WidgetRenderer::SetState(int fbWidth, int fbHeight) {
    gl::Viewport(0, 0, fbWidth, fbHeight);
    gl::BlendEquation(GL_FUNC_ADD);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    if (fbWidth != viewportSize_[0] || fbHeight != viewportSize_[1]) {
        for (int p = 0; p < kPrograms; ++p) {
            gl::UseProgram(programs_[p]);
            gl::Uniform2f(viewports_[p], float(fbWidth), float(fbHeight));
        }
        viewportSize_[0] = fbWidth;
        viewportSize_[1] = fbHeight;
    }
}

void WidgetRenderer::ResetState() {
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_SCISSOR_TEST);
}

void WidgetRenderer::Prepare(const ImDrawData& data, int fbWidth, int fbHeight) {
    drawCalls_ = 0;
    directDraws_ = 0;
    drewLayer_ = false;
    checkData_ = nullptr;
    prepared_ = fbWidth > 0 && fbHeight > 0;
    if (!prepared_) {
        return;
    }
    preparedSize_[0] = fbWidth;
    preparedSize_[1] = fbHeight;
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    if (atlasAsCoverage && fonts.TexID != coverageOf_) {
        UploadCoverage(fonts);
    }
    const bool coverage = atlasAsCoverage && coverage_ != 0;
    if (fbWidth != lastSize_[0] || fbHeight != lastSize_[1] || fonts.TexID != lastAtlas_ ||
        coverage != lastCoverage_ || data.DisplayPos.x != lastPos_.x ||
        data.DisplayPos.y != lastPos_.y || data.FramebufferScale.x != lastScale_.x ||
        data.FramebufferScale.y != lastScale_.y) {
        // Every part is drawn differently now.
        history_.clear();
        layerReady_ = false;
        flattened_ = false;
        lastSize_[0] = fbWidth;
        lastSize_[1] = fbHeight;
        lastAtlas_ = fonts.TexID;
        lastCoverage_ = coverage;
        lastPos_ = data.DisplayPos;
        lastScale_ = data.FramebufferScale;
    }
    const bool changed = CompareParts(data);
    static std::vector<PixelRect> dirty;  // main thread only; reused
    const Paint paint = ChooseLayered(fbWidth, fbHeight, dirty);
    if (paint != Paint::None) {
        // Flattened as the layer will be once painted: the parts it is to hold in group 0.
        const bool served = layerReady_;
        layerReady_ = true;
        FindHoles(fbWidth, fbHeight, false);
        Flatten(data, fbHeight, dirty, paint);
        SetState(fbWidth, fbHeight);
        layerReady_ = PaintLayer(fonts, coverage, fbWidth, fbHeight, dirty);
        if (layerReady_) {
            // A part that joins now starts counting the frames it is laid from the layer.
            const int previous = layersPainted_++;
            piecewisePaints_ += paint == Paint::Pieces;
            laid_.clear();
            for (const Part& p : parts_) {
                if (!p.layered) {
                    continue;
                }
                PartHistory& h = history_[p.key];
                if (!served || h.layer != previous) {
                    h.layeredFrames = 0;
                }
                h.layer = layersPainted_;
                laid_.push_back({p.key, p.bounds});
            }
        } else {
            laid_.clear();
            for (Part& p : parts_) {
                p.layered = false;
            }
            holes_.clear();
            Flatten(data, fbHeight, {}, Paint::None);  // everything is drawn directly instead
        }
    } else if (changed || !flattened_) {
        FindHoles(fbWidth, fbHeight, true);
        Flatten(data, fbHeight, {}, Paint::None);
    }
    // Menus stand still for many frames: their triangles and rectangles stay as they are.
    if (layerReady_ && (paint != Paint::None || changed || !laidOut_)) {
        LayOut(fbWidth, fbHeight);
    }
    laidOut_ = layerReady_;
    checkData_ = checkFrames && !mismatch_ ? &data : nullptr;
    ResetState();
}

void WidgetRenderer::Draw() {
    if (!prepared_) {
        return;
    }
    prepared_ = false;
    DrawPrepared();
    if (layerReady_) {
        drewLayer_ = layerVertices_ > 0;
        for (const LaidPart& l : laid_) {
            ++history_[l.key].layeredFrames;
        }
        directDraws_ = 0;
        for (size_t i = 0; i < holes_.size(); ++i) {
            directDraws_ += int(Group(1 + i).size());
        }
    } else {
        directDraws_ = int(Group(1).size());
    }
    if (checkData_ != nullptr) {
        FlattenWhole(*std::exchange(checkData_, nullptr), preparedSize_[1]);
        CheckFrame();
        ResetState();
    }
}

void WidgetRenderer::DrawPrepared() {
    SetState(preparedSize_[0], preparedSize_[1]);
    const ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    if (!layerReady_) {
        DrawBatches(fonts, lastCoverage_, Group(1));
    } else {
        if (layerVertices_ > 0) {
            DrawLayer();
        }
        // What lies in each hole, in its order and inside the hole alone.
        for (size_t i = 0; i < holes_.size(); ++i) {
            DrawBatches(fonts, lastCoverage_, Group(1 + i), &holes_[i]);
        }
    }
    ResetState();
}

void WidgetRenderer::FlattenWhole(const ImDrawData& data, int fbHeight) {
    // Every list from end to end, in one group: no parts, no layer, no holes.
    static std::vector<FlattenRange> all;  // main thread only; reused
    all.clear();
    for (int l = 0; l < data.CmdListsCount; ++l) {
        all.push_back({l, 0, unsigned(data.CmdLists[l]->IdxBuffer.Size), 0});
    }
    static std::vector<size_t> starts;
    const ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    FlattenRanges(data, fbHeight, fonts.TexID, fonts.TexUvWhitePixel, all, 1, wholeVertices_,
                  wholeIndices_, wholeDraws_, starts);
    if (checkVao_ == 0) {
        MakeWidgetVertexArray(checkVao_, checkVbo_, checkIbo_);
    }
    gl::BindVertexArray(checkVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, checkVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(wholeVertices_.size() * sizeof(WidgetVertex)),
                   wholeVertices_.data(), GL_STREAM_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(wholeIndices_.size() * sizeof(uint32_t)),
                   wholeIndices_.data(), GL_STREAM_DRAW);
}

void WidgetRenderer::CheckFrame() {
    const LayerFns& f = layerFns_;
    if (f.genFramebuffers == nullptr) {
        return;  // no layer either: every frame is drawn whole already
    }
    const int w = preparedSize_[0], h = preparedSize_[1];
    GLint previousDraw = 0, previousRead = 0;
    f.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    f.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    if (checkFramebuffer_ == 0) {
        f.genFramebuffers(1, &checkFramebuffer_);
        gl::GenTextures(2, checkTextures_);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, checkFramebuffer_);
    if (w != checkSize_[0] || h != checkSize_[1]) {
        for (GLuint texture : checkTextures_) {
            gl::BindTexture(GL_TEXTURE_2D, texture);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        gl::BindTexture(GL_TEXTURE_2D, 0);
        checkSize_[0] = w;
        checkSize_[1] = h;
    }
    // Over an opaque colour no widget is painted in, as over a scene: what the layer holds then
    // shows as the player would see it.
    static std::vector<uint8_t> pictures[2];  // main thread only; reused
    const int calls = drawCalls_;
    for (int which = 0; which < 2; ++which) {
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               checkTextures_[which], 0);
        if (f.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
            return;
        }
        gl::Disable(GL_SCISSOR_TEST);
        const GLfloat ground[4] = {0.42f, 0.13f, 0.55f, 1.0f};
        f.clearBufferfv(GL_COLOR, 0, ground);
        if (which == 0) {
            DrawPrepared();
        } else {
            SetState(w, h);
            DrawBatches(*ImGui::GetIO().Fonts, lastCoverage_, wholeDraws_, nullptr, checkVao_);
            ResetState();
        }
        pictures[which].resize(size_t(w) * size_t(h) * 4);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pictures[which].data());
    }
    drawCalls_ = calls;
    ++checkedFrames_;
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));

    // Rows come bottom first; a pixel differs where any byte differs by more than rounding.
    const auto differs = [&](int x, int y) {
        const size_t at = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(pictures[0][at + c]) - int(pictures[1][at + c])) > kCheckTolerance) {
                return true;
            }
        }
        return false;
    };
    long count = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (differs(x, y)) {
                if (count++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (count == 0) {
        return;
    }
    Mismatch m;
    m.frame = frame_;
    m.pixels = count;
    m.x = firstX;
    m.y = firstY;
    // The part painted last of those that reach the first pixel that differs: what shows there.
    for (const Part& p : parts_) {
        if (p.bounds.x <= float(m.x) && float(m.x) <= p.bounds.z && p.bounds.y <= float(m.y) &&
            float(m.y) <= p.bounds.w) {
            m.part = p.key;
            m.laid = p.layered && layerReady_;
        }
    }
    const size_t at = (size_t(h - 1 - m.y) * size_t(w) + size_t(m.x)) * 4;
    std::copy_n(&pictures[0][at], 4, m.drawn);
    std::copy_n(&pictures[1][at], 4, m.whole);
    m.width = w;
    m.height = h;
    for (int which = 0; which < 2; ++which) {
        std::vector<uint8_t>& out = which == 0 ? m.drawnPixels : m.wholePixels;
        out.resize(pictures[which].size());
        for (int y = 0; y < h; ++y) {
            std::copy_n(&pictures[which][size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4,
                        &out[size_t(y) * size_t(w) * 4]);
        }
    }
    mismatch_ = std::move(m);
}

void WidgetRenderer::DrawBatches(const ImFontAtlas& fonts, bool coverage,
                                 std::span<const WidgetDraw> draws, const PixelRect* clip,
                                 GLuint vao) {
    if (draws.empty()) {
        return;
    }
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_SCISSOR_TEST);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao != 0 ? vao : vao_);
    int program = -1;
    bool blending = false;
    gl::Disable(GL_BLEND);
    GLuint texture = 0;
    const int* scissor = nullptr;
    for (const WidgetDraw& d : draws) {
        int want = kSolid;
        GLuint bind = 0;
        if (d.shade == WidgetShade::Textured) {
            const bool atlas = coverage && d.texture == fonts.TexID;
            want = atlas ? kCoverage : kTextured;
            bind = atlas ? coverage_ : GLuint(reinterpret_cast<intptr_t>(d.texture));
        }
        if (want != program) {
            gl::UseProgram(programs_[want]);
            program = want;
        }
        if (const bool blend = d.shade != WidgetShade::Opaque; blend != blending) {
            blend ? gl::Enable(GL_BLEND) : gl::Disable(GL_BLEND);
            blending = blend;
        }
        if (bind != 0 && bind != texture) {
            gl::BindTexture(GL_TEXTURE_2D, bind);
            texture = bind;
        }
        if (clip != nullptr) {
            // The draw's scissor within the clip, both from the bottom left.
            const int x0 = std::max(d.scissor[0], clip->x0);
            const int x1 = std::min(d.scissor[0] + d.scissor[2], clip->x1);
            const int y0 = std::max(d.scissor[1], viewportSize_[1] - clip->y1);
            const int y1 = std::min(d.scissor[1] + d.scissor[3], viewportSize_[1] - clip->y0);
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            scissor_(x0, y0, x1 - x0, y1 - y0);
            scissor = nullptr;
        } else if (scissor == nullptr || !std::equal(d.scissor, d.scissor + 4, scissor)) {
            scissor_(d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
            scissor = d.scissor;
        }
        gl::DrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(size_t(d.first) * sizeof(uint32_t)));
        ++drawCalls_;
    }
}

void WidgetRenderer::WarmUp(const ImDrawData& data) {
    Render(data, 1, 1);
    // Painted and laid once, but not kept: the warm-up frame is no screen standing still.
    if (!draws_.empty() && !layerFailed_) {
        for (Part& p : parts_) {
            p.layered = true;
        }
        layerReady_ = true;
        holes_.clear();
        Flatten(data, 2, {}, Paint::Whole);
        // Whole, and in a piece smaller than the layer: a driver clears a piece in a way of its
        // own. Then laid with a hole, whose parts are drawn inside it.
        SetState(2, 2);
        const PixelRect piece{0, 0, 1, 1};
        if (PaintLayer(*ImGui::GetIO().Fonts, lastCoverage_, 2, 2, {}) &&
            PaintLayer(*ImGui::GetIO().Fonts, lastCoverage_, 2, 2, {&piece, 1})) {
            LayOut(2, 2);
            DrawLayer();
            DrawBatches(*ImGui::GetIO().Fonts, lastCoverage_, Group(0), &piece);
        }
        ResetState();
    }
    history_.clear();
    laid_.clear();
    layerReady_ = false;
    flattened_ = false;
    lastSize_[0] = lastSize_[1] = 0;
}

bool WidgetRenderer::PaintLayer(const ImFontAtlas& fonts, bool coverage, int fbWidth, int fbHeight,
                                std::span<const PixelRect> dirty) {
    const LayerFns& f = layerFns_;
    if (layerTexture_ == 0) {
        gl::GenTextures(1, &paintTexture_);
        gl::GenTextures(1, &layerTexture_);
        f.genFramebuffers(1, &layerFramebuffer_);
    }
    GLint previousDraw = 0, previousRead = 0;
    f.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    f.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    gl::BindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer_);
    if (fbWidth != layerSize_[0] || fbHeight != layerSize_[1]) {
        for (GLuint texture : {paintTexture_, layerTexture_}) {
            gl::BindTexture(GL_TEXTURE_2D, texture);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fbWidth, fbHeight, 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, nullptr);
        }
        gl::BindTexture(GL_TEXTURE_2D, 0);
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, paintTexture_,
                               0);
        layerSize_[0] = fbWidth;
        layerSize_[1] = fbHeight;
    }
    const auto restore = [&] {
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    };
    if (f.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        restore();
        layerFailed_ = true;
        return false;
    }
    // Over nothing: blending then leaves each colour weighted by its alpha, and the alpha what
    // the widgets cover, so the layer lays over the scene with (1, 1 - alpha). In pieces, each
    // piece is cleared and every part reaching into it painted again, inside it alone.
    const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::span<const WidgetDraw> layered = Group(0);
    const int calls = drawCalls_;
    if (dirty.empty()) {
        gl::Disable(GL_SCISSOR_TEST);
        f.clearBufferfv(GL_COLOR, 0, clear);
        DrawBatches(fonts, coverage, layered);
        layerTiles_.clear();
    } else {
        for (const PixelRect& r : dirty) {
            gl::Enable(GL_SCISSOR_TEST);
            scissor_(r.x0, fbHeight - r.y1, r.x1 - r.x0, r.y1 - r.y0);
            f.clearBufferfv(GL_COLOR, 0, clear);
            DrawBatches(fonts, coverage, layered, &r);
        }
    }
    drawCalls_ = calls;
    // The tiles laid: as before but in the pieces painted again, where the parts painted in them
    // mark theirs, so the tiles of a part that left and lay nothing now are not laid.
    static std::vector<uint8_t> before;  // main thread only; reused
    before = layerTiles_;
    for (const PixelRect& r : dirty) {
        ClearTiles(r, fbWidth, layerTiles_);
    }
    MarkTiles(vertices_, indices_, layered, fbWidth, fbHeight, layerTiles_);
    static std::vector<WidgetVertex> quads;
    CoverTiles(layerTiles_, fbWidth, fbHeight, quads);
    // Only what is laid is copied: every rectangle when painted whole; else what changed and any
    // tile laid for the first time.
    static std::vector<PixelRect> copies;
    copies.clear();
    if (dirty.empty()) {
        for (size_t q = 0; q + 5 < quads.size(); q += 6) {
            copies.push_back(
                {int(quads[q].x), int(quads[q].y), int(quads[q + 2].x), int(quads[q + 2].y)});
        }
    } else {
        copies.assign(dirty.begin(), dirty.end());
        const int cols = (fbWidth + kLayerTile - 1) / kLayerTile;
        for (size_t t = 0; t < layerTiles_.size(); ++t) {
            if (layerTiles_[t] != 0 && (t >= before.size() || before[t] == 0)) {
                const int x = int(t % size_t(cols)) * kLayerTile,
                          y = int(t / size_t(cols)) * kLayerTile;
                copies.push_back(
                    {x, y, std::min(x + kLayerTile, fbWidth), std::min(y + kLayerTile, fbHeight)});
            }
        }
    }
    gl::BindTexture(GL_TEXTURE_2D, layerTexture_);
    for (const PixelRect& r : copies) {
        const GLint bottom = fbHeight - r.y1;
        f.copyTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, bottom, r.x0, bottom, r.x1 - r.x0, r.y1 - r.y0);
    }
    gl::BindTexture(GL_TEXTURE_2D, 0);
    restore();
    return true;
}

void WidgetRenderer::DrawLayer() {
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(programs_[kLayer]);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, layerTexture_);
    gl::BindVertexArray(layerVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, layerVertices_);
    ++drawCalls_;
    // As the direct draws leave it, for whatever draws next.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace cl::frontend
