#include "widgets/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cl::frontend {

namespace {

bool Inside(glm::vec2 centre, glm::vec2 size, glm::vec2 p) {
    return std::abs(p.x - centre.x) <= size.x * 0.5f && std::abs(p.y - centre.y) <= size.y * 0.5f;
}

ImVec2 Screen(const CanvasMapping& m, glm::vec2 reference) {
    const glm::vec2 s = m.ToScreen(reference);
    return ImVec2(s.x, s.y);
}

void Button(ImDrawList* dl, const Fonts& fonts, const CanvasMapping& m, glm::vec2 centre,
            glm::vec2 size, const char* label, ImU32 fill, bool pressed) {
    const ImVec2 min = Screen(m, centre - size * 0.5f), max = Screen(m, centre + size * 0.5f);
    dl->AddRectFilled(min, max, fill, 18.0f * m.scale);
    if (pressed) {
        dl->AddRectFilled(min, max, IM_COL32(0, 0, 0, 70), 18.0f * m.scale);
    }
    DrawTextIn(dl, fonts, label, 32.0f * m.scale, min, max, TextAlign::Center,
               IM_COL32(255, 255, 255, 255), true);
}

}  // namespace

void AdOverlay::Update(const SimulatedAdService& ads, double now) {
    if (ads.videoPlaying() && !videoShowing_) {
        videoStart_ = now;
    }
    videoShowing_ = ads.videoPlaying();
    secondsLeft_ = videoShowing_ ? std::max(0.0, kRewardCountdown - (now - videoStart_)) : 0.0;
    if (!videoShowing_ && !ads.interstitialShowing()) {
        pressed_ = Action::None;
    }
}

bool AdOverlay::Holds(const SimulatedAdService& ads) {
    return ads.videoPlaying() || ads.interstitialShowing();
}

bool AdOverlay::Captures(const SimulatedAdService& ads, glm::vec2 reference) const {
    if (Holds(ads)) {
        return true;
    }
    return ads.bannerVisible() && Inside(kBannerCentre, kBannerSize, reference);
}

AdOverlay::Action AdOverlay::ButtonAt(const SimulatedAdService& ads, glm::vec2 reference) const {
    if (ads.videoPlaying()) {
        if (Inside(kCloseCentre, kCloseSize, reference)) {
            return Action::Close;
        }
        if (secondsLeft_ <= 0.0 && Inside(kCollectCentre, kCollectSize, reference)) {
            return Action::Collect;
        }
    } else if (ads.interstitialShowing() && Inside(kCloseCentre, kCloseSize, reference)) {
        return Action::DismissInterstitial;
    }
    return Action::None;
}

void AdOverlay::PointerDown(const SimulatedAdService& ads, glm::vec2 reference) {
    pressed_ = ButtonAt(ads, reference);
}

AdOverlay::Action AdOverlay::PointerUp(SimulatedAdService& ads, glm::vec2 reference) {
    const Action pressed = pressed_;
    pressed_ = Action::None;
    if (pressed == Action::None || ButtonAt(ads, reference) != pressed) {
        return Action::None;
    }
    Act(ads, pressed);
    return pressed;
}

AdOverlay::Action AdOverlay::Key(SimulatedAdService& ads, bool confirm) {
    Action action = Action::None;
    if (ads.videoPlaying()) {
        action = !confirm ? Action::Close : secondsLeft_ <= 0.0 ? Action::Collect : Action::None;
    } else if (ads.interstitialShowing()) {
        action = Action::DismissInterstitial;
    }
    pressed_ = Action::None;
    Act(ads, action);
    return action;
}

void AdOverlay::Act(SimulatedAdService& ads, Action action) {
    switch (action) {
        case Action::Close:
            ads.FinishVideo(false);
            videoShowing_ = false;  // a video shown next starts a countdown of its own
            break;
        case Action::Collect:
            ads.FinishVideo(true);
            videoShowing_ = false;
            break;
        case Action::DismissInterstitial:
            ads.DismissInterstitial();
            break;
        case Action::None:
            break;
    }
}

void AdOverlay::Paint(ImDrawList* dl, const Fonts& fonts, const SimulatedAdService& ads,
                      const CanvasMapping& m, glm::vec2 window) const {
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImU32 grey = IM_COL32(190, 196, 204, 255);
    auto text = [&](const char* s, glm::vec2 centre, glm::vec2 size, float px, ImU32 col,
                    bool bold) {
        DrawTextIn(dl, fonts, s, px * m.scale, Screen(m, centre - size * 0.5f),
                   Screen(m, centre + size * 0.5f), TextAlign::Center, col, bold);
    };
    if (ads.videoPlaying() || ads.interstitialShowing()) {
        const bool video = ads.videoPlaying();
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(window.x, window.y),
                          video ? IM_COL32(12, 14, 22, 242) : IM_COL32(22, 12, 30, 242));
        text("Simulated advertisement - no real ad is shown", {640, 140}, {1100, 40}, 24, grey,
             false);
        text(video ? "Rewarded video" : "Advertisement", {640, 250}, {1100, 90}, 64, white, true);
        if (video) {
            if (secondsLeft_ > 0.0) {
                const std::string left =
                    "Reward in " + std::to_string(int(std::ceil(secondsLeft_))) + " s";
                text(left.c_str(), {640, 380}, {900, 60}, 40, white, false);
            } else {
                text("Thanks for watching", {640, 380}, {900, 60}, 40, white, false);
                Button(dl, fonts, m, kCollectCentre, kCollectSize, "Collect reward",
                       IM_COL32(46, 160, 80, 255), pressed_ == Action::Collect);
            }
            Button(dl, fonts, m, kCloseCentre, kCloseSize, "Close", IM_COL32(90, 96, 110, 255),
                   pressed_ == Action::Close);
        } else {
            text("Close it to go on", {640, 380}, {900, 60}, 36, white, false);
            Button(dl, fonts, m, kCloseCentre, kCloseSize, "Close", IM_COL32(90, 96, 110, 255),
                   pressed_ == Action::DismissInterstitial);
        }
        return;
    }
    if (ads.bannerVisible()) {
        const ImVec2 min = Screen(m, kBannerCentre - kBannerSize * 0.5f);
        const ImVec2 max = Screen(m, kBannerCentre + kBannerSize * 0.5f);
        dl->AddRectFilled(min, max, IM_COL32(245, 214, 80, 240), 6.0f * m.scale);
        DrawTextIn(dl, fonts, "Simulated banner ad", 26.0f * m.scale, min, max, TextAlign::Center,
                   IM_COL32(40, 32, 10, 255), true);
    }
}

}  // namespace cl::frontend
