/*
 * Hands each Object a table slot on construction and takes it back on destruction. Bumping the
 * slot's generation on release is what makes old handles stop matching, even after the slot is
 * reused.
 */
#include "platform/core/Object.h"

#include <vector>

namespace cl {

namespace detail {
ObjectSlot* g_objectSlots = nullptr;
uint32_t g_objectSlotCount = 0;
}  // namespace detail

struct ObjectTable {
    using Slot = detail::ObjectSlot;
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;

    static ObjectTable& Get() {
        static ObjectTable table;
        return table;
    }

    void Register(Object* object) {
        uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = uint32_t(slots.size());
            slots.push_back(Slot{});
            // push_back may move the storage, so the pointer and count read by ResolveObject must
            // be refreshed here. Reusing a free slot changes neither. The first object gets slot
            // 1, making the count 2.
            detail::g_objectSlots = slots.data();
            detail::g_objectSlotCount = uint32_t(slots.size());
        }
        slots[slot].object = object;
        object->slot_ = slot;
        object->generation_ = slots[slot].generation;
    }

    void Unregister(Object* object) {
        Slot& s = slots[object->slot_];
        s.object = nullptr;
        // Generation 0 is reserved for empty handles.
        s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
        freeSlots.push_back(object->slot_);
    }
};

Object::Object() {
    ObjectTable::Get().Register(this);
}

Object::~Object() {
    ObjectTable::Get().Unregister(this);
}

}  // namespace cl
