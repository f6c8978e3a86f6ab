/*
 * Turns hook calls into journal text and picks entries out again by hook. Record counts a call,
 * notes it as "label.Hook" and then runs the action set for that hook, while Of finds entries by
 * comparing the text after the last dot with HookName. Closing the journal stops notes, counts and
 * actions alike.
 */
#include "platform/core/Recorder.h"

namespace cl::testing {

const char* HookName(Hook hook) {
    // The order must match enum Hook, whose value is the index.
    static constexpr const char* kNames[kHookCount] = {"Awake",       "OnEnable",  "Start",
                                                       "FixedUpdate", "Update",    "LateUpdate",
                                                       "OnGUI",       "OnDisable", "OnDestroy"};
    return kNames[size_t(hook)];
}

void Journal::Note(std::string entry) {
    if (!closed_) {
        entries_.push_back(std::move(entry));
    }
}

std::vector<std::string> Journal::Of(std::initializer_list<Hook> hooks) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        // The last dot is used, so a label may itself contain dots.
        const auto dot = e.rfind('.');
        if (dot == std::string::npos) {
            continue;
        }
        const std::string_view hook = std::string_view(e).substr(dot + 1);
        for (Hook h : hooks) {
            if (hook == HookName(h)) {
                out.push_back(e);
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> Journal::Take() {
    std::vector<std::string> out = std::move(entries_);
    // A moved-from vector has unspecified contents, so it is cleared explicitly.
    entries_.clear();
    return out;
}

void Recorder::Record(Hook hook) {
    if (journal_->closed()) {
        return;
    }
    ++counts_[size_t(hook)];
    journal_->Note(label_ + "." + HookName(hook));
    // A copy, so an action may replace itself.
    if (Action action = actions_[size_t(hook)]) {
        action(*this);
    }
}

}  // namespace cl::testing
