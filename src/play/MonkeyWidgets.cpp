/*
 * Works out which buttons and sliders a pointer could press right now, and under what name a
 * script can reach each one. Active canvases are gathered from both scenes, sorted and flattened
 * into one list in paint order. A widget is kept when the topmost control at its own centre is the
 * widget itself. Nothing is cached, so the object pointers in the result describe the UI only at
 * the moment of the call.
 */
#include "play/MonkeyWidgets.h"

#include <algorithm>

namespace cl::play {

namespace {

template <class T>
T* Enabled(const GameObject& go) {
    T* c = go.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

struct Painted {
    GameObject* object;
    UiRect* rect;
    GameObject* canvas;
};

void FindCanvases(GameObject& go, std::vector<Canvas*>& out) {
    // An inactive object hides its whole subtree, and one queued for destruction is treated as
    // already gone.
    if (!go.activeInHierarchy() || go.isDestroyQueued()) {
        return;
    }
    if (Canvas* c = Enabled<Canvas>(go)) {
        out.push_back(c);
    }
    for (int i = 0; i < go.childCount(); ++i) {
        FindCanvases(*go.GetChild(i), out);
    }
}

void Paint(GameObject& go, GameObject& canvas, std::vector<Painted>& out) {
    if (!go.activeInHierarchy() || go.isDestroyQueued()) {
        return;
    }
    // FindCanvases lists nested canvases separately; painting them here as well would add their
    // widgets twice and ignore their own sorting order.
    if (&go != &canvas && Enabled<Canvas>(go) != nullptr) {
        return;  // a nested canvas paints in its own turn
    }
    if (UiRect* rect = Enabled<UiRect>(go)) {
        out.push_back({&go, rect, &canvas});
    }
    for (int i = 0; i < go.childCount(); ++i) {
        Paint(*go.GetChild(i), canvas, out);
    }
}

// The control the topmost painted widget at `point` belongs to, or nullptr.
GameObject* TopControl(const std::vector<Painted>& painted, glm::vec2 point) {
    // Later entries are painted on top, so the search runs from the back of the list.
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
        if (!it->rect->Contains(point)) {
            continue;
        }
        const bool image = Enabled<Image>(*it->object) != nullptr;
        // A label or picture inside a button counts as that button, so the climb goes up to the
        // canvas. A control that is not interactable is still returned, and so covers whatever
        // lies beneath it.
        for (GameObject* go = it->object; go != nullptr; go = go->parent()) {
            if (Enabled<Button>(*go) != nullptr || Enabled<Slider>(*go) != nullptr) {
                return go;
            }
            if (go == it->canvas) {
                break;
            }
        }
        // An image without a control stops the press, like a dialog's backdrop; a rect without an
        // image lets it through.
        if (image) {
            return nullptr;
        }
    }
    return nullptr;
}

std::string PathOf(GameObject& go) {
    std::string path = go.name();
    for (GameObject* p = go.parent(); p != nullptr; p = p->parent()) {
        path = p->name() + "/" + path;
    }
    return path;
}

// The first active object of that name, as the script commands search.
GameObject* FirstActiveNamed(GameObject& go, const std::string& name) {
    if (!go.activeInHierarchy()) {
        return nullptr;
    }
    if (go.name() == name) {
        return &go;
    }
    for (int i = 0; i < go.childCount(); ++i) {
        if (GameObject* found = FirstActiveNamed(*go.GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}

// A name a script command resolves to this object, or empty.
std::string ScriptName(Engine& engine, GameObject& go) {
    for (Scene* s : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        for (int i = 0; i < s->rootCount(); ++i) {
            if (GameObject* found = FirstActiveNamed(*s->GetRoot(i), go.name())) {
                if (found == &go) {
                    return go.name();
                }
                // Another object of the same name is found first, so the full path is used, and
                // only if it leads back to this very object.
                const std::string path = PathOf(go);
                return engine.ActiveScene().Find(path) == &go ? path : std::string{};
            }
        }
    }
    return {};
}

}  // namespace

std::vector<ReachableWidget> ReachableWidgets(Engine& engine) {
    std::vector<Canvas*> canvases;
    for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            FindCanvases(*scene->GetRoot(i), canvases);
        }
    }
    // A stable sort keeps canvases of equal order as found, with the active scene's before the
    // persistent scene's.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    std::vector<Painted> painted;
    for (Canvas* c : canvases) {
        Paint(c->gameObject(), c->gameObject(), painted);
    }
    std::vector<ReachableWidget> out;
    for (const Painted& p : painted) {
        Button* b = Enabled<Button>(*p.object);
        Slider* s = Enabled<Slider>(*p.object);
        const bool usable = (b && b->interactable) || (s && s->interactable);
        // Only the centre is tested, so a widget covered there counts as unreachable even if an
        // edge still shows.
        if (!usable || TopControl(painted, p.rect->ScreenCentre()) != p.object) {
            continue;
        }
        std::string name = ScriptName(engine, *p.object);
        if (!name.empty()) {
            out.push_back({p.object, b, b ? nullptr : s, std::move(name)});
        }
    }
    return out;
}

}  // namespace cl::play
