#pragma once
// Test support for the core suite: a component that writes every hook it receives into a shared
// journal, so a test can assert the counts and the exact order of calls across objects, and a
// fixture that owns the journal.

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

namespace cl::testing {

enum class Hook {
    Awake,
    OnEnable,
    Start,
    FixedUpdate,
    Update,
    LateUpdate,
    OnGUI,
    OnDisable,
    OnDestroy,
};
inline constexpr int kHookCount = 9;

[[nodiscard]] const char* HookName(Hook hook);

// Entries read "label.Hook" ("A.Awake"); free notes ("message") are written as they are.
class Journal {
public:
    void Note(std::string entry);
    [[nodiscard]] const std::vector<std::string>& entries() const { return entries_; }
    // Only the entries written for these hooks, in order.
    [[nodiscard]] std::vector<std::string> Of(std::initializer_list<Hook> hooks) const;
    // What was written so far; the journal starts afresh.
    std::vector<std::string> Take();
    // Stops recording: hooks that run while the engine tears down after the test are ignored, so
    // they never reach test state that is already gone.
    void Close() { closed_ = true; }
    [[nodiscard]] bool closed() const { return closed_; }

private:
    std::vector<std::string> entries_;
    bool closed_ = false;
};

class Recorder : public Component {
public:
    using Action = std::function<void(Recorder&)>;

    Recorder(std::shared_ptr<Journal> journal, std::string label)
        : journal_(std::move(journal)), label_(std::move(label)) {}

    void Awake() override { Record(Hook::Awake); }
    void OnEnable() override { Record(Hook::OnEnable); }
    void Start() override { Record(Hook::Start); }
    void FixedUpdate() override { Record(Hook::FixedUpdate); }
    void Update() override { Record(Hook::Update); }
    void LateUpdate() override { Record(Hook::LateUpdate); }
    void OnGUI() override { Record(Hook::OnGUI); }
    void OnDisable() override { Record(Hook::OnDisable); }
    void OnDestroy() override { Record(Hook::OnDestroy); }

    // Runs the action each time the hook is called, after the call is journaled.
    void On(Hook hook, Action action) { actions_[size_t(hook)] = std::move(action); }
    [[nodiscard]] int count(Hook hook) const { return counts_[size_t(hook)]; }
    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] Journal& journal() const { return *journal_; }
    [[nodiscard]] std::string_view TypeName() const override { return "Recorder"; }

private:
    void Record(Hook hook);

    std::shared_ptr<Journal> journal_;
    std::string label_;
    std::array<int, kHookCount> counts_{};
    std::array<Action, kHookCount> actions_;
};

// The engine fixture plus a journal that recorders write to.
class CoreTest : public EngineTest {
protected:
    ~CoreTest() override { journal->Close(); }

    // A recorder labelled `label` on the object.
    Recorder* Record(GameObject* go, std::string label) {
        return go->AddComponent<Recorder>(journal, std::move(label));
    }
    // A new root object in the active scene with a recorder labelled like the object.
    Recorder* RecordedRoot(const std::string& name) {
        return Record(engine.CreateObject(name), name);
    }
    // A new child with a recorder labelled like the child.
    Recorder* RecordedChild(GameObject* parent, const std::string& name) {
        return Record(parent->AddChild(name), name);
    }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

// Shorthand for expected journals.
using Entries = std::vector<std::string>;

}  // namespace cl::testing
