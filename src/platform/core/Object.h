#pragma once
// Object identity and weak handles.
//
// Every scene object and component is an Object with a slot in one process-wide table. A Ref<T>
// remembers the slot and its generation; once the object is gone the generation moves on and every
// Ref to it reads as empty. This is the engine's notion of a live object: game code keeps scene
// objects across calls only through Ref<T>.

#include <cstdint>
#include <type_traits>

namespace cl {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Identity for logs and comparisons; never reused while the process runs.
    [[nodiscard]] uint64_t InstanceId() const { return (uint64_t(generation_) << 32) | slot_; }

private:
    template <class T>
    friend class Ref;
    friend struct ObjectTable;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The table's storage as of its last change, so that resolving a handle is a few loads inline.
// Zero until the first object exists (constant-initialized, so safe from static constructors).
extern ObjectSlot* g_objectSlots;
extern uint32_t g_objectSlotCount;
}  // namespace detail

// Resolves a slot to its live object, or nullptr when the generation no longer matches.
inline Object* ResolveObject(uint32_t slot, uint32_t generation) {
    if (slot >= detail::g_objectSlotCount || detail::g_objectSlots[slot].generation != generation) {
        return nullptr;
    }
    return detail::g_objectSlots[slot].object;
}

// Non-owning handle to an Object. Reads as empty once the object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit on purpose, a Ref is taken where a pointer is at hand
        if (object != nullptr) {
            const Object* base = object;
            slot_ = base->slot_;
            generation_ = base->generation_;
        }
    }
    // Names the same object as `other`, alive or not.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : slot_(other.slot_), generation_(other.generation_) {}

    // The live object, or nullptr when it is gone (or the handle was never set).
    [[nodiscard]] T* Get() const {
        if (generation_ == 0) {
            return nullptr;
        }
        return static_cast<T*>(ResolveObject(slot_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two handles are equal when they name the same object, alive or not.
    bool operator==(const Ref& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { slot_ = generation_ = 0; }

private:
    template <class U>
    friend class Ref;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 = never set; live objects have generations from 1
};

static_assert(sizeof(Ref<Object>) == 8, "a handle is two 32-bit words");
static_assert(std::is_trivially_copyable_v<Ref<Object>>, "handles are copied freely");

}  // namespace cl
