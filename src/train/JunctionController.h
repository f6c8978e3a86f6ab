#pragma once
// On each of the train's followers: chooses the connected track whenever the follower reaches a
// control point that joins other splines, shows the turn-ahead prompt at junction indicators
// ("TurnIndicator"), copies a junction zone's data on entry and re-centres the turn slider when the
// follower leaves the zone.
//
// Connection choice: the first other control point of the connection, except for two routes
// switched by followDirection: on level 10 the second one, on level 11 the second one where both
// the reached point and the first other point are the first points of their splines ("CP0000").
//
// Junction mode (isJunction) judges the held direction at the connection instead: the expected
// turn's track when a turn is required and held, the other track when none is required or held,
// and a game over otherwise. Every reset clears isJunction, so it runs only when armed: with
// junctionMode set (scene data, off by default) entering a junction zone arms it for that
// junction's connection.

#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "train/TurnDirection.h"

namespace cl {

class SplineFollower;
class Slider;
class LevelScreens;
class ControlPointReachedArgs;
class ControlPoint;

class JunctionController : public Component {
public:
    std::string_view TypeName() const override { return "JunctionController"; }

    static constexpr int kSecondRouteLevel = 10;      // followDirection takes the second track
    static constexpr int kFirstPointRouteLevel = 11;  // ... only between two "CP0000" points

    // Reset(true), the running level's number, and the subscription to the follower's
    // control-point-reached event (once).
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Clears isJunction. With resetSlider: the turn slider back to 0, the junction data back to
    // its defaults and shouldTurn cleared. Always: the turn-ahead prompt hidden.
    void Reset(bool resetSlider);

    // The follower reached a control point (the event handler, public for the follower's event).
    void OnControlPointReached(ControlPointReachedArgs& e);

    bool isJunction = false;
    bool shouldTurn = false;
    TurnDirection pressedTurnDirection = TurnDirection::none;  // written every frame
    JunctionProperties m_junctionType;
    int currentLevel = 0;
    bool followDirection = false;  // the running step's route switch
    // Scene data: entering a junction zone arms the junction mode (see the header comment).
    bool junctionMode = false;
    // Handed by the level's builder: the screens the prompt and a game over go to, and the
    // player's turn slider.
    Ref<LevelScreens> screens;
    Ref<Slider> turnSlider;

private:
    // Index of the other control point to follow.
    [[nodiscard]] int ChooseConnection(const ControlPoint& reached,
                                       const std::vector<const ControlPoint*>& others) const;
    // Junction mode: the index to follow, or none when the held direction is wrong.
    [[nodiscard]] std::optional<int> ChooseJunctionTurn() const;
    static void FollowOnto(ControlPointReachedArgs& e, const ControlPoint& other);

    Ref<SplineFollower> follower_;
    SubscriptionId subscription_ = 0;
};

}  // namespace cl
