#pragma once
// Advertising start-up: listens for the service's initialisation success and holds the
// process-wide ad flags every video-offering screen shares.

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"

namespace cl {

class PluginsInitialization : public Component {
public:
    std::string_view TypeName() const override { return "PluginsInitialization"; }
    void Awake() override;

    // The service has reported successful initialisation; never cleared.
    static inline bool isPluginInitialized = false;
    // The completion of the latest requested rewarded video has been consumed.
    static inline bool isRewarded = false;
    // The player agreed on the consent screen during this run.
    static inline bool isConsent = false;

    // Back to process start (tests and the simulator's fresh runs).
    static void ResetFlags();

private:
    void RegisterEvents();
    // Touches only the static flags, so the subscription may outlive this component.
    static void onAdsSdkInitialization();
};

}  // namespace cl
