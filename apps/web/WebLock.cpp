#include "WebLock.h"

#include <emscripten/emscripten.h>

#include "platform/core/Log.h"

namespace cl::web {

namespace {

// clang-format off
EM_JS(int, commuter_tab_lock, (), {
    return Module.commuterLock === 'held' ? 0 : Module.commuterLock === 'busy' ? 1 : 2;
});
// clang-format on

class TabFolderLock : public FolderLock {
public:
    explicit TabFolderLock(TabLock state) : state_(state) {}
    FolderLockResult Take(const std::filesystem::path&) override {
        switch (state_) {
            case TabLock::Held:
                return {FolderLockResult::State::Held, {}};
            case TabLock::Busy:
                return {FolderLockResult::State::InUse, "the game is open in another tab"};
            case TabLock::Unavailable:
                break;
        }
        Log::Warning(
            "Saves: this page has no Web Locks (not a secure context), so a second tab "
            "of the game cannot be told apart");
        return {FolderLockResult::State::Held, {}};
    }
    // The page holds the Web Lock until the tab closes.
    void Release() override {}

private:
    TabLock state_;
};

}  // namespace

TabLock PageTabLock() {
    switch (commuter_tab_lock()) {
        case 0:
            return TabLock::Held;
        case 1:
            return TabLock::Busy;
        default:
            return TabLock::Unavailable;
    }
}

std::unique_ptr<FolderLock> MakeTabLock(TabLock state) {
    return std::make_unique<TabFolderLock>(state);
}

}  // namespace cl::web
