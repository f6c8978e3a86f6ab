#pragma once
// The singleton pattern the game's managers share: a component type keeps its one live instance
// in a static `instance` and registers itself with MakeSingleton when created (in Awake).
//
//   class GameController : public Singleton<GameController> {            // newest wins
//   public:
//       void Awake() override { MakeSingleton(); }
//   };
//   class SceneController : public Singleton<SceneController, SingletonRule::FirstWins> {
//   public:
//       void Awake() override { MakeSingleton(false); }                  // survives all loads
//   };
//
// Identity is by live object: an instance whose object was destroyed reads as empty, so the next
// one registers as if none had been there.

#include "platform/core/Engine.h"

namespace cl {

enum class SingletonRule {
    // A newer component replaces the registered one and destroys that one's whole object: the
    // per-scene managers, whose newest copy belongs to the scene just loaded.
    NewestWins,
    // The registered component stays and a newer one destroys its own object: the run state,
    // which must outlive a second copy of its start-up scene.
    FirstWins,
};

template <class T, SingletonRule Rule = SingletonRule::NewestWins>
class Singleton : public Component {
public:
    // The registered live instance; empty before registration and once its object is gone.
    static inline Ref<T> instance;

    [[nodiscard]] bool ShouldDestroyOnLoad() const { return shouldDestroyOnLoad; }
    // Stores the value; false also moves this component's object into the scene that survives
    // every load. True only stores it (an object already kept stays kept).
    void SetShouldDestroyOnLoad(bool value) {
        shouldDestroyOnLoad = value;
        if (!value) {
            engine().DontDestroyOnLoad(gameObject());
        }
    }

    // Newest-wins registration; ShouldDestroyOnLoad is left as it is (true by default, so the
    // manager lives and dies with its scene).
    void MakeSingleton() requires(Rule == SingletonRule::NewestWins) {
        T* self = static_cast<T*>(this);
        T* current = instance.Get();
        if (current == self) {
            return;
        }
        if (current != nullptr) {
            engine().Destroy(&current->gameObject());  // at the end of this frame
        }
        instance = self;
    }

    // NewestWins: the registration above, then ShouldDestroyOnLoad := _shouldDestroyOnLoad.
    // FirstWins: registers only when no live instance exists; otherwise destroys this
    // component's own object. In both cases ShouldDestroyOnLoad := _shouldDestroyOnLoad is then
    // applied to this component.
    void MakeSingleton(bool _shouldDestroyOnLoad) {
        if constexpr (Rule == SingletonRule::NewestWins) {
            MakeSingleton();
        } else {
            T* self = static_cast<T*>(this);
            T* current = instance.Get();
            if (current == nullptr) {
                instance = self;
            } else if (current != self) {
                engine().Destroy(&gameObject());  // at the end of this frame
            }
        }
        SetShouldDestroyOnLoad(_shouldDestroyOnLoad);
    }

protected:
    Singleton() = default;

    bool shouldDestroyOnLoad = true;
};

}  // namespace cl
