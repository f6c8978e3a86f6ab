#pragma once
// The singleton pattern shared by the game's managers.
//
// A singleton type T derives from Singleton<T> and keeps its live instance in `instance`, a Ref
// that reads as empty once the instance's object is gone. Newest-wins registration
// (MakeSingleton()) destroys an older instance's whole object and takes its place: the level
// scene's managers use it, so each scene load brings fresh managers. First-wins registration
// (MakeSingletonFirstWins) destroys the newcomer's own object instead: the run state uses it, so
// the state carried from the menus survives a second start-up scene.
//
// Base is the component type the singleton derives from: Component, or an interface component
// the singleton implements for code below it.

#include "platform/core/Engine.h"

namespace cl {

template <class T, class Base = Component>
class Singleton : public Base {
public:
    // The registered live instance (empty when none).
    static inline Ref<T> instance;

    // Newest wins: an older registered instance's object is destroyed.
    void MakeSingleton() {
        T* self = static_cast<T*>(this);
        T* current = instance.Get();
        if (current == nullptr) {
            instance = self;
        } else if (current != self) {
            this->engine().Destroy(&current->gameObject());
            instance = self;
        }
    }
    // Newest wins, then ShouldDestroyOnLoad := the flag.
    void MakeSingleton(bool _shouldDestroyOnLoad) {
        MakeSingleton();
        SetShouldDestroyOnLoad(_shouldDestroyOnLoad);
    }

    [[nodiscard]] bool ShouldDestroyOnLoad() const { return shouldDestroyOnLoad; }
    // Stores the value; false also marks the object to survive scene loads.
    void SetShouldDestroyOnLoad(bool value) {
        shouldDestroyOnLoad = value;
        if (!value) {
            this->engine().DontDestroyOnLoad(this->gameObject());
        }
    }

protected:
    // First wins: a newcomer destroys its own object; the flag is applied to this component in
    // every case.
    void MakeSingletonFirstWins(bool _shouldDestroyOnLoad) {
        T* self = static_cast<T*>(this);
        T* current = instance.Get();
        if (current == nullptr) {
            instance = self;
        } else if (current != self) {
            this->engine().Destroy(&this->gameObject());
        }
        SetShouldDestroyOnLoad(_shouldDestroyOnLoad);
    }

    bool shouldDestroyOnLoad = true;
};

}  // namespace cl
