#pragma once
// Small helpers of the menu scenes that the window cannot draw on its own.
//
//   SlidingPanel  shows an animator's open blend: the panel slides in from the left edge while
//                 the blend rises, its widgets are hidden while it is closed, and the button
//                 that toggles it says what a press will do
//   PressedFrame  shows the mark of the thumbnail that has the pressed sprite (the window draws
//                 every button sprite alike, so the choice needs a mark of its own)
//   ModeScreen    the mode screen reached from the bicycle screen: names the bicycle chosen
//                 there and loads the scene of the mode the player picks, once

#include <string>
#include <vector>

#include "menus/MenuHelpers.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {

class SlidingPanel : public Component {
public:
    std::string_view TypeName() const override { return "SlidingPanel"; }
    void Start() override { Follow(); }
    void Update() override { Follow(); }

    std::string blend = "Open";  // the animator float, 0 closed to 1 open
    float travel = 420.0f;       // reference pixels the panel moves to the left when closed
    Ref<GameObject> content;     // hidden while the panel is closed
    Ref<Text> toggleLabel;       // reads openText while closed, closeText while open
    std::string openText = "More";
    std::string closeText = "Hide";

private:
    void Follow();
};

class PressedFrame : public Component {
public:
    std::string_view TypeName() const override { return "PressedFrame"; }
    void Update() override;

    std::vector<Ref<Image>> thumbnails;
    std::vector<Ref<GameObject>> marks;  // per thumbnail: shown while it has the pressed sprite
    std::string pressedSprite = "thumb_pressed";
};

class ModeScreen : public Component {
public:
    std::string_view TypeName() const override { return "ModeScreen"; }
    void Start() override;

    // Loads the named scene; the first press that gets its load asked wins, later ones do nothing.
    void Go(std::string scene);

    Ref<Text> bicycleText;                  // "Your bicycle: <name>"
    std::vector<std::string> bicycleNames;  // by the index stored under "currentPlayer"

private:
    bool leaving_ = false;
};

}  // namespace cl
