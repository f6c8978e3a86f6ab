#pragma once
// A scene: the root objects loaded from one entry of the build list, plus its render settings.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Material.h"

namespace cl {

class Engine;
class GameObject;
class Scene;

// Builds a scene's objects. While it runs the scene is not live: no lifecycle call is made until
// the builder returns, so components can find each other when they wake.
using SceneBuilder = std::function<void(Scene&)>;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }  // -1 for scenes outside the list
    [[nodiscard]] bool isLive() const { return live_; }
    [[nodiscard]] Engine& engine() const { return engine_; }

    // Creates a root object at the end of the root list.
    GameObject* CreateRoot(std::string name);
    [[nodiscard]] int rootCount() const { return int(roots_.size()); }
    [[nodiscard]] GameObject* GetRoot(int index) const;
    // A root or descendant by slash-separated path ("Canvas/Pause/Resume"), or nullptr.
    [[nodiscard]] GameObject* Find(std::string_view path) const;

    // The sky shown while this scene is active.
    MaterialPtr skybox;
    // Ambient fog and light colour for the window's renderer.
    glm::vec4 fogColor{0.7f, 0.8f, 0.9f, 1.0f};

private:
    friend class Engine;
    friend class GameObject;

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace cl
