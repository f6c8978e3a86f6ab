#pragma once
// The splash: waits on the start-up scene and then moves on to the main menu. Its object stays
// inactive until the consent screen activates it, so the wait counts from that moment.

#include "platform/core/Engine.h"

namespace cl {

class SplashController : public Component {
public:
    static constexpr float kSplashSeconds = 5.0f;

    std::string_view TypeName() const override { return "SplashController"; }
    void Start() override;

    void gotoNextScene();
};

}  // namespace cl
