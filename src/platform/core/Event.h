#pragma once
// A multicast event: handlers run in subscription order. A handler is removed by the id its
// subscription returned, so a component can unsubscribe exactly what it subscribed.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace cl {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        const SubscriptionId id = ++nextId_;
        handlers_.push_back({id, std::move(handler)});
        return id;
    }
    // Removes one subscription; an unknown or already removed id is ignored.
    void Unsubscribe(SubscriptionId id) {
        for (auto& h : handlers_) {
            if (h.id == id) {
                h.id = 0;  // removed lazily so that an unsubscribe inside Invoke is safe
                h.fn = nullptr;
            }
        }
        if (depth_ == 0) {
            Compact();
        }
    }
    // Calls every handler subscribed when the call starts; handlers added meanwhile wait for the
    // next call, handlers removed meanwhile are skipped.
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i) {
            if (handlers_[i].id != 0) {
                auto fn = handlers_[i].fn;  // the handler may unsubscribe itself
                fn(args...);
            }
        }
        if (--depth_ == 0) {
            Compact();
        }
    }
    [[nodiscard]] size_t Count() const {
        size_t n = 0;
        for (const auto& h : handlers_) {
            n += h.id != 0 ? 1 : 0;
        }
        return n;
    }
    void Clear() {
        for (auto& h : handlers_) {
            h.id = 0;
            h.fn = nullptr;
        }
        if (depth_ == 0) {
            Compact();
        }
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler fn;
    };
    void Compact() {
        std::erase_if(handlers_, [](const Entry& e) { return e.id == 0; });
    }
    std::vector<Entry> handlers_;
    SubscriptionId nextId_ = 0;
    int depth_ = 0;
};

}  // namespace cl
