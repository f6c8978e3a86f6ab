/*
 * Steps an engine through small scenes and compares the trigger events that colliders receive, and
 * the pairs the physics world reports as touching, with what geometry and body ownership call for.
 * Objects come from fixture helpers whose recorders append to one shared list, so the order
 * between objects is checked along with the content. Positions, flags or hierarchy change between
 * steps, and the next step must show the result. Two randomised tests leave the event list aside
 * and compare the world's answer for every pair of colliders with a direct shape test. Creation
 * order matters wherever exact lines are expected.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

constexpr float kFixed = 0.02f;  // one frame, exactly one physics step

// Writes "<own object>:<hook>:<other object>" for every trigger hook it receives.
class Recorder : public Component {
public:
    // The vector is held by reference, so it must outlive every hook call. In return, several
    // recorders can write into one list in the order they are called.
    explicit Recorder(std::vector<std::string>& out) : out_(out) {}
    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }

private:
    void Note(const char* hook, Collider& other) {
        out_.push_back(gameObject().name() + ":" + hook + ":" + other.gameObject().name());
    }
    std::vector<std::string>& out_;
};

// Runs a callback from a trigger hook.
class Reaction : public Component {
public:
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onStay;
    void OnTriggerEnter(Collider& other) override {
        // Calling an empty std::function throws, so this check lets a test set only the callback
        // it needs.
        if (onEnter) {
            onEnter(other);
        }
    }
    void OnTriggerStay(Collider& other) override {
        if (onStay) {
            onStay(other);
        }
    }
};

class PhysicsWorldTest : public testing::EngineTest {
public:
    // A static box zone.
    GameObject* Zone(const std::string& name, glm::vec3 at, glm::vec3 size = {2, 2, 2},
                     GameObject* parent = nullptr) {
        // With no Rigidbody added here the zone counts as scenery, unless an object above it
        // carries one; then the collider belongs to that body. The position is local, so with a
        // parent it is an offset from that parent.
        GameObject* go = parent != nullptr ? parent->AddChild(name) : engine.CreateObject(name);
        go->transform().SetLocalPosition(at);
        go->AddComponent<BoxCollider>()->size = size;
        go->AddComponent<Recorder>(events);
        return go;
    }
    // A moving body with a small sphere.
    GameObject* Body(const std::string& name, glm::vec3 at, float radius = 0.5f) {
        // A Body created after a Zone is the later registration and so hears second in their pair.
        // Its recorder is attached before any Reaction a test adds, so an event is already written
        // down when the reaction runs.
        GameObject* go = engine.CreateObject(name);
        go->transform().SetLocalPosition(at);
        go->AddComponent<Rigidbody>();
        go->AddComponent<SphereCollider>()->radius = radius;
        go->AddComponent<Recorder>(events);
        return go;
    }
    std::vector<std::string> Step(int steps = 1) {
        // Clearing first means the result holds only what these steps produced. Anything recorded
        // between two calls is dropped, so a test that calls engine.Step directly has to clear the
        // list itself.
        events.clear();
        for (int i = 0; i < steps; ++i) {
            engine.Step(kFixed);
        }
        return events;
    }
    PhysicsWorld& world() { return engine.System<PhysicsWorld>(); }

    std::vector<std::string> events;
    using Lines = std::vector<std::string>;
};

TEST_F(PhysicsWorldTest, EnterThenStayThenExitToBothSides) {
    Zone("Zone", {0, 0, 0});
    // The zone spans -1 to 1 along x and the sphere of radius 0.5 spans -5.5 to -4.5, so the first
    // step has nothing to report.
    GameObject* train = Body("Train", {-5, 0, 0});
    EXPECT_EQ(Step(), Lines{});
    train->transform().SetPosition({-1.2f, 0, 0});  // sphere reaches x = -0.7: inside
    // Within a pair the collider registered first hears first.
    EXPECT_EQ(Step(), (Lines{"Zone:Enter:Train", "Train:Enter:Zone"}));
    EXPECT_EQ(Step(), (Lines{"Zone:Stay:Train", "Train:Stay:Zone"}));
    // A move that stays inside must not restart the pair: two steps give two Stay events per side
    // and no new Enter.
    train->transform().SetPosition({0.5f, 0, 0});
    EXPECT_EQ(Step(2),
              (Lines{"Zone:Stay:Train", "Train:Stay:Zone", "Zone:Stay:Train", "Train:Stay:Zone"}));
    // The sphere now starts at x = 4.5, well past the zone's face at 1. Exit comes once, and the
    // step after it is silent.
    train->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Zone:Exit:Train", "Train:Exit:Zone"}));
    EXPECT_EQ(Step(), Lines{});
    EXPECT_TRUE(train->GetComponent<SphereCollider>()->isTrigger);  // triggers by default
}

TEST_F(PhysicsWorldTest, HooksRunOncePerStepAndStandStillWhilePaused) {
    Zone("Zone", {0, 0, 0});
    Body("Train", {0, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Zone:Enter:Train", "Train:Enter:Zone"}));
    events.clear();
    // The frame covers 0.06 / 0.02 = 3 steps, and each gives one Stay to both sides, hence six
    // lines. The pair entered in the step before, so no Enter is among them.
    engine.Step(0.06f);  // three physics steps in one frame
    EXPECT_EQ(events.size(), 6u);
    events.clear();
    // Frames still run at time scale zero, but no physics step is due in them, so a pair that
    // still overlaps must stay silent.
    engine.SetTimeScale(0.0f);
    StepFrames(5, kFixed);
    EXPECT_EQ(events, Lines{});
}

// Builds overlapping colliders in each case, so that ownership and trigger flags alone decide the
// outcome. The cases that do trigger are the counterparts that show the silent ones are not silent
// merely for lack of contact.
TEST_F(PhysicsWorldTest, PairsThatNeverTrigger) {
    struct Case {
        const char* what;
        std::function<void(PhysicsWorldTest&)> build;
        bool triggers;
    };
    const std::vector<Case> cases = {
        {"static scenery and static scenery",
         [](PhysicsWorldTest& t) {
             t.Zone("A", {0, 0, 0});
             t.Zone("B", {0.5f, 0, 0});
         },
         false},
        {"two colliders of one body",
         [](PhysicsWorldTest& t) {
             GameObject* train = t.Body("Train", {0, 0, 0});
             // The carriage spans -0.5 to 1.5 along x and covers the train's sphere, yet both
             // colliders belong to the train's body, so they are no pair.
             t.Zone("Carriage", {0.5f, 0, 0}, {2, 2, 2}, train);
         },
         false},
        {"a body and a collider below a child with its own body",
         [](PhysicsWorldTest& t) {
             GameObject* train = t.Body("Train", {0, 0, 0});
             GameObject* passenger = train->AddChild("Passenger");
             // This nearer body claims the seat's collider, so the seat and the train's sphere
             // have different owners and do pair up, although one object is a descendant of the
             // other.
             passenger->AddComponent<Rigidbody>();
             t.Zone("Seat", {0.5f, 0, 0}, {2, 2, 2}, passenger);
         },
         true},
        {"two bodies",
         [](PhysicsWorldTest& t) {
             t.Body("A", {0, 0, 0});
             // The centres are 0.5 apart and the radii add up to 1, so the spheres overlap. The
             // two cases below reuse these positions and vary only the trigger flags.
             t.Body("B", {0.5f, 0, 0});
         },
         true},
        {"two bodies, neither a trigger",
         [](PhysicsWorldTest& t) {
             t.Body("A", {0, 0, 0})->GetComponent<Collider>()->isTrigger = false;
             t.Body("B", {0.5f, 0, 0})->GetComponent<Collider>()->isTrigger = false;
         },
         false},
        {"two bodies, one a trigger",
         [](PhysicsWorldTest& t) {
             t.Body("A", {0, 0, 0})->GetComponent<Collider>()->isTrigger = false;
             t.Body("B", {0.5f, 0, 0});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.LoadSceneNow(c.what, [&](Scene&) { c.build(*this); });
        const Lines lines = Step(2);
        // Only the presence of events is compared. A pair that triggers leaves four lines over the
        // two steps, an Enter and a Stay for both sides.
        EXPECT_EQ(!lines.empty(), c.triggers) << ::testing::PrintToString(lines);
    }
}

TEST_F(PhysicsWorldTest, SwitchingASideOffEndsThePairWithoutExit) {
    struct Case {
        const char* what;
        std::function<void(GameObject& zone, GameObject& train)> off;
        std::function<void(GameObject& zone, GameObject& train)> on;  // empty: destroyed
    };
    const std::vector<Case> cases = {
        {"zone deactivated", [](GameObject& z, GameObject&) { z.SetActive(false); },
         [](GameObject& z, GameObject&) { z.SetActive(true); }},
        {"zone's parent deactivated",
         [](GameObject& z, GameObject&) { z.parent()->SetActive(false); },
         [](GameObject& z, GameObject&) { z.parent()->SetActive(true); }},
        {"zone collider disabled",
         [](GameObject& z, GameObject&) { z.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject& z, GameObject&) { z.GetComponent<Collider>()->SetEnabled(true); }},
        {"train deactivated", [](GameObject&, GameObject& t) { t.SetActive(false); },
         [](GameObject&, GameObject& t) { t.SetActive(true); }},
        {"zone destroyed", [this](GameObject& z, GameObject&) { engine.Destroy(&z); }, nullptr},
        {"zone's parent destroyed",
         [this](GameObject& z, GameObject&) { engine.Destroy(z.parent()); }, nullptr},
        {"train destroyed", [this](GameObject&, GameObject& t) { engine.Destroy(&t); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* zone = nullptr;
        GameObject* train = nullptr;
        // The zone hangs below a parent so that the cases can switch off or destroy it indirectly
        // through z.parent().
        engine.LoadSceneNow(c.what, [&](Scene& scene) {
            zone = Zone("Zone", {0, 0, 0}, {2, 2, 2}, scene.CreateRoot("Stop"));
            train = Body("Train", {0, 0, 0});
        });
        EXPECT_EQ(Step(), (Lines{"Zone:Enter:Train", "Train:Enter:Zone"}));
        c.off(*zone, *train);
        // The silence covers Exit as well: a side that is switched off or destroyed ends the pair
        // without telling the other one. The overlap count below shows that the pair is really
        // gone and not just muted.
        EXPECT_EQ(Step(3), Lines{});
        EXPECT_EQ(world().overlapCount(), 0);
        // In the destroyed cases this is empty, which also keeps the stale object pointers from
        // being used again.
        if (c.on) {
            // Back on while still overlapping: a new entry (the side switched on again is now
            // the newer registration, so which side hears first depends on the case).
            c.on(*zone, *train);
            Lines lines = Step();
            // Sorting removes the dependence on registration order; "Train" sorts before "Zone",
            // which gives the order expected below.
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(lines, (Lines{"Train:Enter:Zone", "Zone:Enter:Train"}));
        }
    }
}

// Places a reaction between two recorders on the train, so an event that reaches all of its
// components shows up twice for the train. Hiding the zone from the reaction must cut off the
// second recorder at once, and the later move away must not produce an Exit for a pair that has
// already ended.
TEST_F(PhysicsWorldTest, StopThatHidesItsZoneFromStayIsNotALeave) {
    GameObject* stop = engine.CreateObject("Stop");
    Zone("Parking", {0, 0, 0}, {2, 2, 2}, stop)->SetTag("Parking");
    GameObject* train = Body("Train", {-3, 0, 0});
    auto* sensor = train->AddComponent<Reaction>();
    int stays = 0;
    sensor->onStay = [&](Collider& other) {
        // The tag is tested first, so only stays in the parking zone are counted. The entering
        // step does not count, which puts the second stay, and with it the hiding, in the third
        // step.
        if (other.CompareTag("Parking") && ++stays == 2) {
            other.gameObject().parent()->SetActive(false);  // the correct stop hides the zone
        }
    };
    train->AddComponent<Recorder>(events);  // after the sensor: sees what follows it
    train->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Parking:Enter:Train", "Train:Enter:Parking", "Train:Enter:Parking"}));
    EXPECT_EQ(Step(), (Lines{"Parking:Stay:Train", "Train:Stay:Parking", "Train:Stay:Parking"}));
    // The sensor hides the zone in the middle of the train's components: nothing follows.
    EXPECT_EQ(Step(), (Lines{"Parking:Stay:Train", "Train:Stay:Parking"}));
    // The train really leaves the area now, but the pair ended when the zone was hidden, so there
    // is no Exit left to send.
    train->transform().SetPosition({10, 0, 0});
    EXPECT_EQ(Step(3), Lines{});
}

TEST_F(PhysicsWorldTest, ZoneSwitchedOffByAnEarlierHandlerGetsNothingMore) {
    GameObject* first = Zone("First", {0, 0, 0});
    // This zone spans -0.5 to 1.5 along z, so at the origin the train overlaps both zones. Only
    // being switched off by the reaction to the first zone keeps its events out of the list.
    GameObject* second = Zone("Second", {0, 0, 0.5f});
    GameObject* train = Body("Train", {0, 0, -5});
    auto* sensor = train->AddComponent<Reaction>();
    sensor->onEnter = [&](Collider& other) {
        if (&other.gameObject() == first) {
            second->SetActive(false);
        }
    };
    train->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Step(), (Lines{"First:Enter:Train", "Train:Enter:First"}));
    EXPECT_EQ(Step(), (Lines{"First:Stay:Train", "Train:Stay:First"}));
}

TEST_F(PhysicsWorldTest, DestroyedInAHandlerGetsNothingForTheRestOfTheFrame) {
    GameObject* zone = Zone("Zone", {0, 0, 0});
    GameObject* train = Body("Train", {0, 0, -5});
    train->AddComponent<Reaction>()->onEnter = [&](Collider& other) {
        // The object stays in place until the frame ends, so the two remaining steps still find it
        // overlapping. Without a check for pending destruction they would each add a Stay for both
        // sides.
        engine.Destroy(&other.gameObject());
    };
    train->transform().SetPosition({0, 0, 0});
    // The helper would run one step per frame, which leaves no later step within the frame to
    // check. Hence the direct call with a longer frame, and the list cleared by hand.
    events.clear();
    engine.Step(0.06f);  // three physics steps before the frame ends and the zone goes
    EXPECT_EQ(events, (Lines{"Zone:Enter:Train", "Train:Enter:Zone"}));
    EXPECT_EQ(Step(2), Lines{});
    (void)zone;
}

TEST_F(PhysicsWorldTest, TurnedAndScaledBoxesAreExact) {
    GameObject* frame = engine.CreateObject("Frame");
    frame->transform().SetLocalEulerAngles({0, 45, 0});
    frame->transform().SetLocalScale({2, 2, 2});
    // Size 1 under a scale of 2 gives half extents of 1. Turned by 45 degrees, the box reaches
    // sqrt(2), about 1.414, along x and z, while its height stays at 1 because the turn is about
    // y.
    GameObject* zone = Zone("Zone", {0, 0, 0}, {1, 1, 1}, frame);  // 2x2x2, turned 45 about y
    const Aabb bounds = zone->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(bounds.max.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(bounds.min.z, -std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(bounds.max.y, 1.0f, 1e-4f);
    // The small radius of 0.05 makes the probe nearly a point. At (1, 0, 1) it is about 0.41 from
    // the nearest face and must miss, while at x = 1.3 it lies within the reach of 1.414.
    GameObject* probe = Body("Probe", {10, 0, 0}, 0.05f);
    struct Case {
        glm::vec3 at;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{{{1.3f, 0, 0}, true},  // beyond the unturned box
                                           {{1, 0, 1}, false},    // the unturned box's corner
                                           {{0, 0, 1.35f}, true},
                                           {{0.8f, 0.95f, 0}, true},
                                           {{0, 1.1f, 0}, false}}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.at.x, c.at.y, c.at.z}));
        // Parking the probe outside for a step uses up the Exit of the previous case. Going
        // straight from an inside point to an outside one would record that Exit, and the outside
        // case would wrongly look like a hit.
        probe->transform().SetPosition({10, 0, 0});
        Step();
        probe->transform().SetPosition(c.at);
        const Lines lines = Step();
        EXPECT_EQ(!lines.empty(), c.inside);
    }
}

TEST_F(PhysicsWorldTest, SceneryMovedByScriptIsSeen) {
    // Static zones keep their shape between steps until they, a parent or their size change.
    struct Case {
        const char* what;
        std::function<void(GameObject& stop, GameObject& zone)> change;
    };
    // Filled in anew for each scene. The re-parenting case captures it by reference, so it sees
    // the object of the current scene and not the null it starts with.
    GameObject* elsewhere = nullptr;
    const std::vector<Case> cases = {
        {"parent moved",
         [](GameObject& s, GameObject&) {
             // The zone's centre moves from 2 to 8, so it spans 5 to 11 along x and leaves the
             // probe at 4 behind.
             s.transform().SetPosition({6, 0, 0});
         }},
        {"parent turned",
         [](GameObject& s, GameObject&) {
             // The zone's offset turns with the parent, from +x onto the z axis. Its long side
             // then runs along z, and it covers only -0.5 to 0.5 along x.
             s.transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"parent scaled",
         [](GameObject& s, GameObject&) {
             // Offset and size both shrink: the centre goes to 0.2 and the length to 0.6, so the
             // zone ends at x = 0.5.
             s.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
         }},
        {"zone resized",
         [](GameObject&, GameObject& z) {
             z.GetComponent<BoxCollider>()->size = {1, 1, 1};
         }},
        {"zone centre moved",
         [](GameObject&, GameObject& z) {
             z.GetComponent<BoxCollider>()->center = {0, 0, 5};
         }},
        {"zone re-parented", [&](GameObject&, GameObject& z) { z.SetParent(elsewhere, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* stop = nullptr;
        GameObject* zone = nullptr;
        engine.LoadSceneNow(c.what, [&](Scene& scene) {
            stop = scene.CreateRoot("Stop");
            // A long zone off to one side, so only turning it brings it to the probe.
            zone = Zone("Zone", {2, 0, 0}, {6, 1, 1}, stop);
            elsewhere = scene.CreateRoot("Elsewhere");
            elsewhere->transform().SetPosition({40, 0, 0});
            Body("Probe", {4, 0, 0}, 0.1f);
        });
        EXPECT_EQ(Step(), (Lines{"Zone:Enter:Probe", "Probe:Enter:Zone"}));
        EXPECT_EQ(Step().size(), 2u);  // stays while nothing changes
        c.change(*stop, *zone);
        // Each change moves the zone off the probe while both sides stay active, so this must be a
        // regular Exit to both, unlike the silent end when a side is switched off.
        EXPECT_EQ(Step(), (Lines{"Zone:Exit:Probe", "Probe:Exit:Zone"}));
    }
}

TEST_F(PhysicsWorldTest, StandingBodyChangedByScriptIsSeen) {
    // A body that stood for some steps keeps its shape and the scenery it met until it, a parent,
    // its shape fields or a trigger flag change.
    struct Case {
        const char* what;
        std::function<void(GameObject& cart, GameObject& probe, GameObject& zone)> change;
    };
    const std::vector<Case> cases = {
        {"cart moved",
         [](GameObject& c, GameObject&, GameObject&) {
             c.transform().SetPosition({0, 0, 9});
         }},
        {"cart turned",
         [](GameObject& c, GameObject&, GameObject&) {
             // The probe's offset of 2 swings from x onto z, so it sits at (-0.8, 0, -2) and ends
             // at z = -1.5, short of the zone's face at -1.
             c.transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"cart scaled",
         [](GameObject& c, GameObject&, GameObject&) {
             // The offset scales too: the probe's centre goes to -0.8 + 2 * 3 = 5.2 with a width
             // of 3, so it starts at 3.7, clear of the zone.
             c.transform().SetLocalScale({3, 3, 3});
         }},
        {"probe centre moved",
         [](GameObject&, GameObject& p, GameObject&) {
             p.GetComponent<BoxCollider>()->center = {0, 0, 9};
         }},
        {"probe shrunk",
         [](GameObject&, GameObject& p, GameObject&) {
             // Around the unchanged centre at 1.2 the probe now spans 1.15 to 1.25, just past the
             // zone's edge at 1.
             p.GetComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
         }},
        {"probe re-parented",
         [](GameObject&, GameObject& p, GameObject&) { p.SetParent(nullptr, false); }},
        {"no side a trigger",
         [](GameObject&, GameObject& p, GameObject& z) {
             // The shapes still overlap here. Losing the last trigger flag ends the pair with an
             // Exit, as if the two had moved apart.
             p.GetComponent<BoxCollider>()->isTrigger = false;
             z.GetComponent<BoxCollider>()->isTrigger = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* cart = nullptr;
        GameObject* probe = nullptr;
        GameObject* zone = nullptr;
        engine.LoadSceneNow(c.what, [&](Scene& scene) {
            zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
            cart = scene.CreateRoot("Cart");
            // The probe has no body of its own and is moving only through this one, so changes to
            // the cart have to reach the collider below it.
            cart->AddComponent<Rigidbody>();
            // Off to one side of the cart and over the zone's edge (0.7 to 1.7 along x).
            probe = cart->AddChild("Probe");
            probe->transform().SetLocalPosition({2, 0, 0});
            probe->AddComponent<BoxCollider>()->size = {1, 1, 1};
            probe->AddComponent<Recorder>(events);
            cart->transform().SetPosition({-0.8f, 0, 0});
        });
        EXPECT_EQ(Step(), (Lines{"Zone:Enter:Probe", "Probe:Enter:Zone"}));
        EXPECT_EQ(Step(3).size(), 6u);  // stays while nothing changes
        c.change(*cart, *probe, *zone);
        EXPECT_EQ(Step(), (Lines{"Zone:Exit:Probe", "Probe:Exit:Zone"}));
    }
    // And the other way: a flag set again on a standing pair brings it back.
    GameObject* zone = Zone("Zone", {30, 0, 0});
    zone->GetComponent<BoxCollider>()->isTrigger = false;
    GameObject* body = Body("Body", {30, 0, 0});
    body->GetComponent<SphereCollider>()->isTrigger = false;
    EXPECT_EQ(Step(2), Lines{});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(Step(), (Lines{"Zone:Enter:Body", "Body:Enter:Zone"}));
}

TEST_F(PhysicsWorldTest, ComponentsAndBodiesAddedLaterTakePart) {
    GameObject* zone = Zone("Zone", {0, 0, 0});
    GameObject* crate = Zone("Crate", {0.5f, 0, 0});
    EXPECT_EQ(Step(), Lines{});  // static and static
    // Nothing moves or changes shape; gaining a body is enough to turn two overlapping pieces of
    // scenery into a pair.
    crate->AddComponent<Rigidbody>();
    EXPECT_EQ(Step(), (Lines{"Zone:Enter:Crate", "Crate:Enter:Zone"}));
    zone->AddComponent<Recorder>(events);
    EXPECT_EQ(Step(), (Lines{"Zone:Stay:Crate", "Zone:Stay:Crate", "Crate:Stay:Zone"}));
    // Disabling the body leaves both colliders active, so both sides still hear Exit, unlike when
    // a collider itself is disabled.
    crate->GetComponent<Rigidbody>()->SetEnabled(false);  // scenery again: the pair ends
    EXPECT_EQ(Step(), (Lines{"Zone:Exit:Crate", "Zone:Exit:Crate", "Crate:Exit:Zone"}));
}

// The sweep must find exactly the pairs an all-pairs test finds, as things move, including when
// the colliders' spread changes the sweep axis.
TEST_F(PhysicsWorldTest, BroadPhaseFindsWhatAllPairsFind) {
    // The fixed seed makes a failure repeatable, and the step and names in the message point to
    // the pair.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Collider*> colliders;
    std::vector<GameObject*> movers;
    for (int i = 0; i < 120; ++i) {
        GameObject* go = engine.CreateObject("Zone" + std::to_string(i));
        go->transform().SetLocalPosition({unit(rng) * 60.0f, unit(rng) * 4.0f, unit(rng) * 6.0f});
        go->transform().SetLocalEulerAngles({0, unit(rng) * 360.0f, unit(rng) * 20.0f});
        if (i % 3 == 0) {
            go->AddComponent<SphereCollider>()->radius = 0.5f + unit(rng) * 2.0f;
        } else {
            go->AddComponent<BoxCollider>()->size = {1 + unit(rng) * 4, 1 + unit(rng) * 2,
                                                     1 + unit(rng) * 4};
        }
        colliders.push_back(go->GetComponent<Collider>());
    }
    for (int i = 0; i < 12; ++i) {
        GameObject* body = engine.CreateObject("Body" + std::to_string(i));
        body->AddComponent<Rigidbody>();
        body->transform().SetLocalPosition({unit(rng) * 60.0f, 2.0f, unit(rng) * 6.0f});
        // Parts 1.4 wide at a spacing of 1.5 give the body a row of three boxes. Several colliders
        // sharing one body exercise the rule that they never pair with each other.
        for (int k = 0; k < 3; ++k) {
            GameObject* part = body->AddChild("Part" + std::to_string(k));
            part->transform().SetLocalPosition({float(k) * 1.5f, 0, 0});
            part->AddComponent<BoxCollider>()->size = {1.4f, 1, 1};
            colliders.push_back(part->GetComponent<Collider>());
        }
        movers.push_back(body);
    }
    // The colliders' world shapes, taken afresh after each step.
    struct Shape {
        const Rigidbody* body;
        bool box;
        Obb obb;
        Sphere sphere;
    };
    // There are 120 static colliders and 36 parts, which makes 12090 pairs per step. Working out
    // each shape once per step saves repeating it for every pair.
    std::vector<Shape> shapes(colliders.size());
    auto takeShapes = [&] {
        for (size_t i = 0; i < colliders.size(); ++i) {
            const Collider& c = *colliders[i];
            shapes[i].body = c.attachedRigidbody();
            shapes[i].box = c.kind() == Collider::Kind::Box;
            if (shapes[i].box) {
                shapes[i].obb = static_cast<const BoxCollider&>(c).WorldBox();
            } else {
                shapes[i].sphere = static_cast<const SphereCollider&>(c).WorldSphere();
            }
        }
    };
    auto shouldTouch = [](const Shape& a, const Shape& b) {
        // This mirrors the ownership rule of the world: at least one side needs a body, and the
        // two must not share it. Trigger flags are left out because every collider here keeps its
        // default.
        if ((a.body == nullptr && b.body == nullptr) || a.body == b.body) {
            return false;
        }
        if (a.box && b.box) {
            return Overlaps(a.obb, b.obb);
        }
        if (a.box != b.box) {
            return a.box ? Overlaps(b.sphere, a.obb) : Overlaps(a.sphere, b.obb);
        }
        return Overlaps(a.sphere, b.sphere);
    };
    int touching = 0;
    for (int step = 0; step < 40; ++step) {
        for (GameObject* m : movers) {
            // The first 20 steps carry a body 26 units along x and the next 20 carry it 180 along
            // z, far beyond the 60 units over which the static colliders are spread along x.
            glm::vec3 p = m->transform().position();
            // First along x, later mostly across z, so the sweep axis has to change.
            p += step < 20 ? glm::vec3(1.3f, 0, 0) : glm::vec3(0, 0, 9.0f);
            m->transform().SetPosition(p);
            m->transform().Rotate({0, 7, 0});
        }
        engine.Step(kFixed);
        // The shapes have to be taken after the step and before the next move, so that both sides
        // of the comparison describe the same positions.
        takeShapes();
        for (size_t i = 0; i < colliders.size(); ++i) {
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                const bool want = shouldTouch(shapes[i], shapes[j]);
                touching += want ? 1 : 0;
                ASSERT_EQ(world().AreTouching(*colliders[i], *colliders[j]), want)
                    << "step " << step << ": " << colliders[i]->gameObject().name() << " / "
                    << colliders[j]->gameObject().name();
            }
        }
    }
    EXPECT_GT(touching, 100);  // the scene really has overlaps to find
}

// Scenery is kept between steps and looked up by the cells a moving collider covers. Whatever
// happens to it between steps (moved itself or through a parent, read by someone else before the
// step, resized, switched off and on, turned into a moving body and back, far out or huge) the
// pairs must be exactly those an all-pairs test finds.
TEST_F(PhysicsWorldTest, SceneryLookUpFindsWhatAllPairsFind) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<GameObject*> stops;
    std::vector<Collider*> colliders;
    for (int i = 0; i < 40; ++i) {
        GameObject* stop = engine.CreateObject("Stop" + std::to_string(i));
        stop->transform().SetLocalPosition({float(i) * 6.0f, 0, unit(rng) * 8.0f});
        stops.push_back(stop);
        for (int k = 0; k < 3; ++k) {
            GameObject* zone = stop->AddChild("Zone" + std::to_string(i) + "." + std::to_string(k));
            zone->transform().SetLocalPosition({unit(rng) * 4.0f, 0, unit(rng) * 4.0f});
            zone->transform().SetLocalEulerAngles({0, unit(rng) * 90.0f, 0});
            // Mostly zone-sized, now and then a long platform or a whole-yard box.
            const float scale = k == 2 && i % 10 == 0 ? 120.0f : (k == 1 ? 6.0f : 1.0f);
            // The scale affects only the x size: up to 3 normally, 13 for the middle zone of a
            // stop and 241 for the last zone of every tenth stop. Sizes this far apart make some
            // zones cover many more cells than others.
            if (i % 4 == 3 && k == 0) {
                zone->AddComponent<SphereCollider>()->radius = 0.5f + unit(rng) * 2.0f;
            } else {
                zone->AddComponent<BoxCollider>()->size = {1 + unit(rng) * 2 * scale, 2,
                                                           1 + unit(rng) * 2};
            }
            colliders.push_back(zone->GetComponent<Collider>());
        }
    }
    GameObject* far = Zone("Far", {3.0e9f, 0, 0}, {1, 1, 1});  // beyond what the cells index
    // This collider lands at index 120, right behind the 40 * 3 zones. The scripted changes below
    // pick an index under 120, so they leave it and the body parts alone.
    colliders.push_back(far->GetComponent<Collider>());
    std::vector<GameObject*> movers;
    for (int i = 0; i < 4; ++i) {
        GameObject* body = engine.CreateObject("Body" + std::to_string(i));
        body->AddComponent<Rigidbody>();
        for (int k = 0; k < 2; ++k) {
            GameObject* part = body->AddChild("Part" + std::to_string(i) + "." + std::to_string(k));
            part->transform().SetLocalPosition({float(k) * 3.0f, 0, 0});
            // The last body's parts are 300 deep, so a moving collider also has to look up a very
            // large area.
            part->AddComponent<BoxCollider>()->size = {2.5f, 1, i == 3 ? 300.0f : 1.5f};
            colliders.push_back(part->GetComponent<Collider>());
        }
        movers.push_back(body);
    }
    auto shapeOf = [](const Collider& c) {
        return c.kind() == Collider::Kind::Box ? static_cast<const BoxCollider&>(c).WorldBox()
                                               : Obb{};
    };
    // Reads the live colliders for each pair instead of a stored copy, because scripts alter
    // sizes, parents, bodies and enabled flags between steps. A side that is inactive or disabled
    // touches nothing, whatever its shape.
    auto shouldTouch = [&](const Collider& a, const Collider& b) {
        if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled()) {
            return false;
        }
        const Rigidbody* ra = a.attachedRigidbody();
        const Rigidbody* rb = b.attachedRigidbody();
        if ((ra == nullptr && rb == nullptr) || ra == rb) {
            return false;
        }
        const bool aBox = a.kind() == Collider::Kind::Box;
        const bool bBox = b.kind() == Collider::Kind::Box;
        auto sphere = [](const Collider& c) {
            return static_cast<const SphereCollider&>(c).WorldSphere();
        };
        if (aBox && bBox) {
            return Overlaps(shapeOf(a), shapeOf(b));
        }
        if (aBox != bBox) {
            return aBox ? Overlaps(sphere(b), shapeOf(a)) : Overlaps(sphere(a), shapeOf(b));
        }
        return Overlaps(sphere(a), sphere(b));
    };
    int touching = 0;
    for (int step = 0; step < 60; ++step) {
        for (size_t m = 0; m < movers.size(); ++m) {
            Transform& t = movers[m]->transform();
            // The bodies start 30 apart, advance 4 per step along the row of stops and wrap at
            // 250. At step 40 the last one jumps from 246 to 0, so large leaps between steps are
            // covered too.
            t.SetPosition({float((step * 4 + int(m) * 30) % 250), 0, 2.0f + float(m) * 2.0f});
            t.Rotate({0, 5, 0});
        }
        // Scripted changes to the scenery between steps.
        GameObject* stop = stops[size_t(step) % stops.size()];
        Collider* some = colliders[size_t(step * 7) % 120];
        switch (step % 6) {
            case 0:
                stop->transform().SetPosition(stop->transform().position() + glm::vec3(3, 0, 1));
                (void)stop->GetChild(0)->transform().position();  // read before the step
                break;
            case 1:
                stop->transform().Rotate({0, 40, 0});
                break;
            case 2:
                if (auto* box = dynamic_cast<BoxCollider*>(some)) {
                    box->size = {4, 2, 9};
                } else {
                    static_cast<SphereCollider*>(some)->radius = 3.0f;
                }
                break;
            case 3:
                some->SetEnabled(!some->enabled());
                break;
            case 4:
                // A stop starts with three zones and is the source of such a move at most once in
                // 60 steps, so child 1 exists. Keeping the local offset shifts the zone along with
                // its new parent's position.
                stop->GetChild(1)->SetParent(stops[(size_t(step) + 5) % stops.size()], false);
                break;
            default:
                // A body on the stop claims the zones below it: they can now pair with scenery,
                // but no longer with each other.
                if (Rigidbody* rb = stop->GetComponent<Rigidbody>()) {
                    rb->SetEnabled(!rb->enabled());
                } else {
                    stop->AddComponent<Rigidbody>();
                }
                break;
        }
        engine.Step(kFixed);
        for (size_t i = 0; i < colliders.size(); ++i) {
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                // The expectation is worked out after the step from the current state, so a stale
                // shape or cell entry kept by the world shows up as a mismatch.
                const bool want = shouldTouch(*colliders[i], *colliders[j]);
                touching += want ? 1 : 0;
                ASSERT_EQ(world().AreTouching(*colliders[i], *colliders[j]), want)
                    << "step " << step << ": " << colliders[i]->gameObject().name() << " / "
                    << colliders[j]->gameObject().name();
            }
        }
    }
    EXPECT_GT(touching, 200);  // the scene really has overlaps to find
}

}  // namespace
}  // namespace cl
