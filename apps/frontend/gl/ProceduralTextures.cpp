#include <optional>

#include "gl/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/Facades.h"
#include "content/Station.h"

namespace cl::frontend {

namespace {

constexpr float kTwoPi = 6.28318530718f;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a: stable across runs, so a name always looks the same
    for (char c : s) {
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    return h;
}

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Put(TextureImage& t, int x, int y, float r, float g, float b, float a = 1.0f) {
    uint8_t* p = &t.rgba[size_t(y * t.width + x) * 4];
    p[0] = Byte(r);
    p[1] = Byte(g);
    p[2] = Byte(b);
    p[3] = Byte(a);
}

TextureImage Blank(int w, int h) {
    TextureImage t;
    t.width = w;
    t.height = h;
    t.rgba.assign(size_t(w * h * 4), 255);
    return t;
}

struct Rgb {
    float r, g, b;
};

Rgb StripeColour(std::string_view name) {
    struct Known {
        std::string_view name;
        Rgb colour;
    };
    static constexpr Known kKnown[] = {
        {"livery_classic", {0.96f, 0.90f, 0.72f}},
        {"livery_coastal", {0.98f, 0.98f, 0.98f}},
        {"livery_valley", {0.95f, 0.76f, 0.20f}},
        {"livery_arrow", {0.80f, 0.82f, 0.86f}},
    };
    for (const Known& k : kKnown) {
        if (k.name == name) {
            return k.colour;
        }
    }
    static constexpr Rgb kPalette[] = {{0.96f, 0.90f, 0.72f}, {0.98f, 0.98f, 0.98f},
                                       {0.95f, 0.76f, 0.20f}, {0.15f, 0.22f, 0.45f},
                                       {0.12f, 0.40f, 0.22f}, {0.80f, 0.82f, 0.86f}};
    return kPalette[Hash(name) % std::size(kPalette)];
}

// "livery_c0392b": the catalogue names a train's livery by its body colour.
std::optional<Rgb> BodyColour(std::string_view name) {
    constexpr std::string_view kPrefix = "livery_";
    if (name.size() != kPrefix.size() + 6 || name.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    float c[3];
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        for (char ch : name.substr(kPrefix.size() + size_t(i) * 2, 2)) {
            const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
            if (d < 0) {
                return std::nullopt;
            }
            v = v * 16 + d;
        }
        c[i] = float(v) / 255.0f;
    }
    return Rgb{c[0], c[1], c[2]};
}

TextureImage Livery(std::string_view name) {
    TextureImage t = Blank(256, 128);
    const std::optional<Rgb> body = BodyColour(name);
    // A named body colour is painted in with a cream band; otherwise the material tints the body.
    const Rgb stripe = body ? Rgb{0.96f, 0.90f, 0.72f} : StripeColour(name);
    auto paintBody = [&](int x, int y) {
        if (body) {
            Put(t, x, y, body->r, body->g, body->b, 0.0f);
        } else {
            Put(t, x, y, 1, 1, 1, 1);
        }
    };
    for (int y = 0; y < t.height; ++y) {
        const float v = (float(y) + 0.5f) / float(t.height);
        for (int x = 0; x < t.width; ++x) {
            const float u = (float(x) + 0.5f) / float(t.width);
            if (v < 0.10f) {
                Put(t, x, y, 0.18f, 0.18f, 0.2f, 0.0f);  // skirt
            } else if (v >= 0.30f && v < 0.36f) {
                Put(t, x, y, stripe.r, stripe.g, stripe.b, 0.0f);
            } else if (v >= 0.52f && v < 0.80f) {
                const float f = u * 8.0f - std::floor(u * 8.0f);
                if (f > 0.12f && f < 0.88f) {
                    // Glass, a little lighter towards the top as if it caught the sky.
                    const float k = (v - 0.52f) / 0.28f;
                    Put(t, x, y, 0.12f + 0.10f * k, 0.17f + 0.12f * k, 0.24f + 0.14f * k, 0.0f);
                } else {
                    paintBody(x, y);
                }
            } else {
                paintBody(x, y);
            }
        }
    }
    return t;
}

TextureImage Water() {
    TextureImage t = Blank(128, 128);
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const float u = float(x) / float(t.width), v = float(y) / float(t.height);
            // Whole numbers of waves per repeat, so the texture tiles without seams.
            const float w = std::sin(kTwoPi * (3 * u + 1 * v)) +
                            0.6f * std::sin(kTwoPi * (-2 * u + 4 * v)) +
                            0.3f * std::sin(kTwoPi * (7 * u + 5 * v));
            const float k = 0.72f + 0.12f * (w + 1.9f) / 3.8f;
            const float crest = std::clamp((w - 1.2f) * 1.5f, 0.0f, 1.0f);
            Put(t, x, y, k + crest * 0.3f, k + crest * 0.3f, k + 0.04f + crest * 0.25f);
        }
    }
    return t;
}

// Tileable value noise: a wrapped lattice, smoothly interpolated.
TextureImage Grain(std::string_view name) {
    TextureImage t = Blank(64, 64);
    constexpr int kCells = 8;
    float lattice[kCells][kCells];
    uint32_t state = Hash(name) | 1u;
    for (auto& row : lattice) {
        for (float& cell : row) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            cell = float(state % 1000) / 999.0f;
        }
    }
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const float fx = float(x) * kCells / float(t.width);
            const float fy = float(y) * kCells / float(t.height);
            const int x0 = int(fx), y0 = int(fy);
            const float sx = fx - float(x0), sy = fy - float(y0);
            const float ex = sx * sx * (3 - 2 * sx), ey = sy * sy * (3 - 2 * sy);
            auto at = [&](int i, int j) { return lattice[j % kCells][i % kCells]; };
            const float n = (at(x0, y0) * (1 - ex) + at(x0 + 1, y0) * ex) * (1 - ey) +
                            (at(x0, y0 + 1) * (1 - ex) + at(x0 + 1, y0 + 1) * ex) * ey;
            const float k = 0.84f + 0.16f * n;
            Put(t, x, y, k, k, k);
        }
    }
    return t;
}

TextureImage Brick() {
    TextureImage t = Blank(64, 64);
    for (int y = 0; y < t.height; ++y) {
        const int course = y / 16;
        for (int x = 0; x < t.width; ++x) {
            const int bx = (x + (course % 2) * 8) % 16;
            const bool mortar = y % 16 < 2 || bx < 2;
            const float k = mortar ? 1.0f : 0.78f + 0.06f * float((x / 16 + course * 3) % 3);
            Put(t, x, y, k, k, k);
        }
    }
    return t;
}

// A rectangle of the tile, in texels: [x0, x1) x [y0, y1).
struct Box {
    int x0, y0, x1, y1;
    [[nodiscard]] bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct FacadeLayout {
    Box groundGlass, groundFrame, fascia;  // the ground floor's window, its frame, a sign band
    Box glass, frame, sill;                // each upper storey's
};

FacadeLayout LayoutOf(std::string_view style) {
    if (style == "shops") {
        return {{4, 4, 60, 42},   {2, 2, 62, 44},   {0, 46, 64, 58},
                {20, 16, 44, 50}, {18, 14, 46, 52}, {16, 11, 48, 14}};
    }
    if (style == "house") {
        return {{22, 14, 42, 46}, {20, 12, 44, 48}, {0, 0, 0, 0},
                {22, 18, 42, 48}, {20, 16, 44, 50}, {18, 13, 46, 16}};
    }
    // Offices: tall glass between piers, the ground floor a taller lobby.
    return {{6, 4, 58, 58},   {4, 2, 60, 60},  {0, 0, 0, 0},
            {10, 12, 54, 56}, {8, 10, 56, 58}, {0, 0, 0, 0}};
}

// One bay of one storey over another: the ground floor in the lower half, every storey above it
// in the upper. The alpha marks glass (0) against wall (1); a wall's colour is the texture's
// times the material's. Both edges of a tile are wall, and a storey's top and bottom rows are
// alike, so bays and storeys repeat without seams.
TextureImage Facade(std::string_view name) {
    const std::string_view style = name.substr(content::kFacadeTexturePrefix.size());
    const FacadeLayout l = LayoutOf(style);
    TextureImage t = Blank(64, 128);
    for (int y = 0; y < t.height; ++y) {
        const bool ground = y < 64;
        const int ty = y % 64;
        const Box& glass = ground ? l.groundGlass : l.glass;
        const Box& frame = ground ? l.groundFrame : l.frame;
        for (int x = 0; x < t.width; ++x) {
            if (glass.Holds(x, ty)) {
                // Glass, lighter towards the top as if it caught the sky; the shader colours it.
                const float k = 0.75f + 0.25f * float(ty - glass.y0) / float(glass.y1 - glass.y0);
                Put(t, x, y, k, k, k, 0.0f);
            } else if (frame.Holds(x, ty)) {
                Put(t, x, y, 0.62f, 0.62f, 0.64f);
            } else if (ground && l.fascia.Holds(x, ty)) {
                Put(t, x, y, 0.45f, 0.28f, 0.22f);
            } else if (!ground && l.sill.Holds(x, ty)) {
                Put(t, x, y, 1.0f, 1.0f, 1.0f);
            } else if (ty < 2 || ty >= 62) {
                Put(t, x, y, 0.80f, 0.80f, 0.80f);  // the floor slab between storeys
            } else {
                Put(t, x, y, 0.92f, 0.92f, 0.92f);
            }
        }
    }
    return t;
}

}  // namespace

namespace {

// Value noise on a lattice of `period` cells across the image, wrapped, so the image tiles.
float TiledNoise(float x, float y, int period, uint32_t seed) {
    auto lattice = [&](int i, int j) {
        uint32_t h = uint32_t((i % period + period) % period) * 73856093u ^
                     uint32_t((j % period + period) % period) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return float(h & 0xffffu) / 65535.0f;
    };
    const float fx = x * float(period), fy = y * float(period);
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - float(ix), ty = fy - float(iy);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy), b = lattice(ix + 1, iy);
    const float c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Cloud density: five octaves of tiled value noise, stretched to fill 0..1 so a cover threshold
// in the shader spans clear to overcast.
TextureImage Clouds() {
    const int n = kCloudTextureSize;
    TextureImage t = Blank(n, n);
    std::vector<float> density(size_t(n * n));
    float lo = 1e9f, hi = -1e9f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / float(n), v = float(y) / float(n);
            float sum = 0.0f, amplitude = 0.5f;
            for (int octave = 0; octave < 5; ++octave) {
                sum += amplitude * TiledNoise(u, v, 4 << octave, uint32_t(octave + 1));
                amplitude *= 0.5f;
            }
            density[size_t(y * n + x)] = sum;
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float d = (density[size_t(y * n + x)] - lo) / std::max(hi - lo, 1e-6f);
            Put(t, x, y, d, d, d);
        }
    }
    return t;
}

}  // namespace

TextureInfo DescribeTexture(std::string_view name) {
    if (StartsWith(name, content::kFacadeTexturePrefix)) {
        return {TextureUse::Facade, 0.0f};
    }
    if (StartsWith(name, "ground_")) {
        const std::string_view kind = name.substr(7);
        return {TextureUse::Ground, 0.0f,
                kind == "paving"  ? 1
                : kind == "sand"  ? 2
                : kind == "grass" ? 3
                                  : 0};
    }
    if (name == kCloudTexture) {
        return {TextureUse::Tinted, 1.0f};  // repeats across the sky
    }
    if (StartsWith(name, "livery")) {
        return {TextureUse::Livery, 0.0f};
    }
    if (StartsWith(name, content::kSignTexturePrefix)) {
        return {TextureUse::Tinted, 0.0f};  // a name board: stretched over each face
    }
    if (Contains(name, "water")) {
        return {TextureUse::Tinted, 12.0f};
    }
    if (Contains(name, "brick")) {
        return {TextureUse::Tinted, 3.0f};
    }
    return {TextureUse::Tinted, 8.0f};
}

TextureImage GenerateTexture(std::string_view name) {
    if (name.empty() || StartsWith(name, "ground_")) {
        return Blank(1, 1);
    }
    if (name == kCloudTexture) {
        return Clouds();
    }
    if (StartsWith(name, content::kFacadeTexturePrefix)) {
        return Facade(name);
    }
    if (StartsWith(name, "livery")) {
        return Livery(name);
    }
    if (Contains(name, "water")) {
        return Water();
    }
    if (Contains(name, "brick")) {
        return Brick();
    }
    return Grain(name);
}

std::vector<TextureImage> MakeMipmaps(const TextureImage& image) {
    std::vector<TextureImage> levels;
    const TextureImage* above = &image;
    while (above->width > 1 || above->height > 1) {
        TextureImage next;
        next.width = std::max(1, above->width / 2);
        next.height = std::max(1, above->height / 2);
        next.rgba.resize(size_t(next.width * next.height * 4));
        for (int y = 0; y < next.height; ++y) {
            for (int x = 0; x < next.width; ++x) {
                const int x0 = std::min(2 * x, above->width - 1),
                          x1 = std::min(2 * x + 1, above->width - 1);
                const int y0 = std::min(2 * y, above->height - 1),
                          y1 = std::min(2 * y + 1, above->height - 1);
                for (int c = 0; c < 4; ++c) {
                    const int sum = above->At(x0, y0)[c] + above->At(x1, y0)[c] +
                                    above->At(x0, y1)[c] + above->At(x1, y1)[c];
                    next.rgba[size_t(y * next.width + x) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                }
            }
        }
        levels.push_back(std::move(next));
        above = &levels.back();
    }
    return levels;
}

}  // namespace cl::frontend
