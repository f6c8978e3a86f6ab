#include "support/LayoutCheck.h"

#include <algorithm>
#include <sstream>

#include "platform/ui/Ui.h"

namespace cl::testing {
namespace {

std::string Describe(const Box& b) {
    std::ostringstream s;
    s << "[" << b.min.x << "," << b.min.y << " .. " << b.max.x << "," << b.max.y << "]";
    return s.str();
}

// A widget the window draws: active, with a rect and something to paint.
struct Drawn {
    const GameObject* object;
    Box box;
    const Text* text;
    const Image* image;
    std::string path;
};

Box RectOf(const UiRect& r) {
    const glm::vec2 c = r.ScreenCentre();
    return {c - r.size * 0.5f, c + r.size * 0.5f};
}

// The part of a text's rect its letters cover: DejaVu Sans averages well under 0.6 em a letter,
// and the painter shrinks a line that does not fit its rect.
Box InkOf(const Drawn& d) {
    const Box r = d.box;
    const float width =
        std::min(r.max.x - r.min.x, 0.6f * d.text->fontSize * float(d.text->text.size()));
    const float height = std::min(r.max.y - r.min.y, 1.2f * d.text->fontSize);
    const float cy = (r.min.y + r.max.y) * 0.5f;
    float x0 = (r.min.x + r.max.x - width) * 0.5f;
    if (d.text->align == TextAlign::Left) {
        x0 = r.min.x;
    } else if (d.text->align == TextAlign::Right) {
        x0 = r.max.x - width;
    }
    return {{x0, cy - height * 0.5f}, {x0 + width, cy + height * 0.5f}};
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* p = b->parent(); p != nullptr; p = p->parent()) {
        if (p == a) {
            return true;
        }
    }
    return false;
}

void Collect(const GameObject& go, const std::string& prefix, std::vector<Drawn>& out) {
    if (!go.activeInHierarchy()) {
        return;
    }
    const std::string path = prefix.empty() ? go.name() : prefix + "/" + go.name();
    const UiRect* rect = go.GetComponent<UiRect>();
    const Text* text = go.GetComponent<Text>();
    const Image* image = go.GetComponent<Image>();
    const bool paints = (text != nullptr && !text->text.empty()) || image != nullptr ||
                        go.GetComponent<Slider>() != nullptr;
    if (rect != nullptr && paints && go.GetComponent<Canvas>() == nullptr) {
        out.push_back({&go, RectOf(*rect), text != nullptr && !text->text.empty() ? text : nullptr,
                       image, path});
    }
    for (int i = 0; i < go.childCount(); ++i) {
        Collect(*go.GetChild(i), path, out);
    }
}

}  // namespace

float Box::Overlap(const Box& o) const {
    const float w = std::min(max.x, o.max.x) - std::max(min.x, o.min.x);
    const float h = std::min(max.y, o.max.y) - std::max(min.y, o.min.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

bool Box::Contains(const Box& o) const {
    return o.min.x >= min.x && o.min.y >= min.y && o.max.x <= max.x && o.max.y <= max.y;
}

Cover BannerCover() {
    // AdOverlay::kBannerCentre and kBannerSize; the window's tests hold the two together.
    return {"the banner ad", {{320, 656}, {960, 720}}};
}

std::vector<std::string> LayoutFaults(Scene& scene, const std::vector<Cover>& more) {
    std::vector<Cover> covers{BannerCover()};
    covers.insert(covers.end(), more.begin(), more.end());
    // In paint order: canvases by their sorting order (a level has several), each in
    // hierarchy pre-order.
    std::vector<const GameObject*> canvases;
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (scene.GetRoot(i)->GetComponent<Canvas>() != nullptr) {
            canvases.push_back(scene.GetRoot(i));
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const GameObject* a, const GameObject* b) {
                         return a->GetComponent<Canvas>()->sortingOrder <
                                b->GetComponent<Canvas>()->sortingOrder;
                     });
    std::vector<Drawn> drawn;
    for (const GameObject* c : canvases) {
        Collect(*c, "", drawn);
    }
    const Box canvas{{0, 0}, {1280, 720}};
    // A message's shade covers the whole canvas: what was painted before it is out of play.
    for (size_t i = drawn.size(); i-- > 0;) {
        if (drawn[i].image != nullptr && drawn[i].box.Contains(canvas)) {
            drawn.erase(drawn.begin(), drawn.begin() + long(i));
            break;
        }
    }
    std::vector<std::string> faults;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& a = drawn[i];
        const float area = (a.box.max.x - a.box.min.x) * (a.box.max.y - a.box.min.y);
        if (canvas.Overlap(a.box) == 0.0f) {
            continue;  // wholly off screen: a level card scrolled away
        }
        if (canvas.Overlap(a.box) < area) {
            faults.push_back(a.path + " is cut by the canvas edge " + Describe(a.box));
        }
        for (const Cover& c : covers) {
            // A backdrop the cover lies wholly on is not hidden by it.
            if (c.box.Grown(kLayoutMargin).Overlap(a.box) > 0.0f && !a.box.Contains(c.box)) {
                faults.push_back(a.path + " lies under " + c.name + " " + Describe(a.box) + " " +
                                 Describe(c.box));
            }
        }
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const Drawn& b = drawn[j];
            if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) {
                continue;  // a label on its button, an icon on its badge
            }
            if (a.box.Overlap(b.box) > 0.0f && !a.box.Contains(b.box) && !b.box.Contains(a.box)) {
                faults.push_back(a.path + " and " + b.path + " overlap " + Describe(a.box) + " " +
                                 Describe(b.box));
            }
            // A button on a panel keeps clear of the panel's edges (the full-canvas shade of a
            // message is no panel; a bar fills its track on purpose).
            if (a.image != nullptr && b.object->GetComponent<Button>() != nullptr &&
                !a.box.Contains(canvas) && a.box.Contains(b.box) &&
                !a.box.Grown(-kLayoutMargin).Contains(b.box)) {
                faults.push_back(b.path + " sits on the edge of " + a.path + " " + Describe(b.box) +
                                 " " + Describe(a.box));
            }
            // An image painted over a text hides it unless it covers the whole text on purpose
            // (a message's shade over the screen below).
            if (a.text != nullptr && b.image != nullptr && b.box.Overlap(InkOf(a)) > 0.0f &&
                !b.box.Contains(a.box)) {
                faults.push_back(b.path + " hides the text of " + a.path);
            }
        }
    }
    return faults;
}

}  // namespace cl::testing
