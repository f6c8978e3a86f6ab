#pragma once
// The rules the game keeps whatever the player presses, checked after every frame of a run:
// end screens stay and end the level once, only a completion pays, unlocks and purchases follow
// the store, every press acts once, sounds and keys follow the screen, and the player is never
// left without anything to press. The first rule broken is reported as one line.
//
// Sections: setup (per boot), the frame, stored values, scenes, the level scene.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "content/Content.h"
#include "level_ui/ScreenName.h"
#include "platform/core/Engine.h"
#include "play/Script.h"

namespace cl {
class AudioSource;
class LevelsUIManager;
class GameController;
}  // namespace cl

namespace cl::play {

struct MonkeyTally {
    std::set<std::string> scenesVisited;
    int sceneLoads = 0;
    int levelsCompleted = 0;
    int levelsFailed = 0;
    int purchases = 0;
    int settingsOpened = 0;  // the settings screen shown, from the main menu or a pause
    int64_t checks = 0;
};

class MonkeyChecks {
public:
    // Keeps what it needs of the content: a restart replaces the session that holds it.
    explicit MonkeyChecks(const content::Content& content);

    // --- Setup ----------------------------------------------------------------------------------
    // A new engine (the first boot or a restart): subscribes to its store, input and ads.
    void Attach(Engine& engine);
    // An error line written to the log (the caller owns the log sink).
    void NoteError(std::string_view text);
    // Store changes between BeginFrame and EndFrame are the game's; others (a script's `store`)
    // are the player's and only move the baseline.
    void BeginFrame() { inFrame_ = true; }
    // A command given before this frame (the player's keys are told apart from the pointer).
    void NoteCommand(const ScriptCommand& c);

    // --- The frame ------------------------------------------------------------------------------
    // Checks the rules after a frame; the first broken one, or nothing.
    [[nodiscard]] std::optional<std::string> EndFrame(Engine& engine);
    [[nodiscard]] const MonkeyTally& tally() const { return tally_; }

private:
    struct Change {
        std::string key;
        int32_t before;
        int32_t after;
    };
    struct SoundState {
        const AudioSource* source;
        float volume;
        bool mute;
    };
    struct LevelState {
        bool active = false;
        int level = 0;
        int endKind = -1;  // the ScreenName of the end screen shown, -1 before the end
        double endAt = 0.0;
        int taskAtEnd = 0;
        bool paidCash = false, paidUnlock = false, paidTime = false;
        bool pausePrev = false;
        std::vector<SoundState> soundBeforePause;
        std::vector<SoundState> soundLastFrame;
        // The stored volumes when the pause began: one set on the settings screen under the
        // pause changes the volumes the pause gives back.
        float soundVolumeAtPause = 0.0f, musicVolumeAtPause = 0.0f;
        bool leavePressed = false;  // a button leaving the level was pressed this frame
        bool hasTrain = false;
        bool trainStarted = false;  // placed on its track and driving (not being set down)
        glm::vec3 trainPos{0.0f};
        int offerScreen = -1;  // the offer whose watch button was pressed
        double watchedAt = -1.0;
        bool videoShown = false;  // a video played after that press (closing it early is allowed)
    };

    // --- Stored values --------------------------------------------------------------------------
    void OnStored(Engine& engine, const std::string& key);
    [[nodiscard]] std::optional<std::string> CheckStored(Engine& engine);
    [[nodiscard]] std::optional<std::string> CheckPurchase(const Change& c, int price,
                                                           std::string_view cashKey);
    [[nodiscard]] std::optional<std::string> CheckLevelPay(const Change& c);
    [[nodiscard]] int32_t Baseline(const std::string& key) const;

    // --- Scenes ---------------------------------------------------------------------------------
    [[nodiscard]] std::optional<std::string> CheckScene(Engine& engine);
    [[nodiscard]] std::optional<std::string> CheckLevelStart();
    [[nodiscard]] std::optional<std::string> CheckStranded(Engine& engine);
    [[nodiscard]] int UnlockedLevels() const;
    [[nodiscard]] int32_t Baseline(std::string_view key) const {
        return Baseline(std::string(key));
    }

    // --- The level scene ------------------------------------------------------------------------
    [[nodiscard]] std::optional<std::string> CheckLevel(Engine& engine);
    [[nodiscard]] std::optional<std::string> CheckEndScreens(Engine& engine, LevelsUIManager& ui,
                                                             GameController& game);
    [[nodiscard]] std::optional<std::string> CheckTrainStill(Engine& engine, GameController& game,
                                                             bool paused);
    [[nodiscard]] std::optional<std::string> CheckSound(Engine& engine, bool paused);
    [[nodiscard]] std::optional<std::string> CheckOffers(Engine& engine, LevelsUIManager& ui);
    void OnInput(Engine& engine, const GameObject& go, std::string_view kind);

    int levels_ = 0;
    std::vector<int> trainPrices_;
    std::vector<int> bikePrices_;
    MonkeyTally tally_;
    bool settingsShowing_ = false;
    std::optional<std::string> pending_;  // a break seen inside the frame (log, input)
    bool inFrame_ = false;
    std::map<std::string, int32_t, std::less<>> stored_;  // the baseline of int values
    std::vector<Change> changes_;
    std::set<std::string, std::less<>> keysThisFrame_;      // driving controls a key acted on
    std::set<std::string, std::less<>> releasesThisFrame_;  // held controls a key let go
    const Scene* scene_ = nullptr;
    int sceneIndex_ = -1;
    bool videoRewardAllowed_ = false;  // a video finished moments ago
    double lastAdCompleted_ = -1e9;
    double lastPressable_ = 0.0;
    LevelState level_;
};

}  // namespace cl::play
