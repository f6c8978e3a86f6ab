// Alighting and boarding at a stop: the level starts with a stop step at stop 1 with the train
// standing in its parking zone (front at z = 150).

#include "support/TrainScenes.h"

namespace cl {
namespace {

using testing::PickingStep;
using testing::StepSpec;
using testing::TrainSceneSpec;
using testing::TrainSceneTest;
using testing::TrainWorld;

class Passengers : public TrainSceneTest {
protected:
    // Loads a level whose only step is the stop step, with the two groups given by figure name,
    // and returns once the train stands at the stop. The doors are still to be opened by the test.
    TrainWorld& AtTheStop(std::vector<std::string> riding, std::vector<std::string> waiting) {
        TrainSceneSpec spec;
        spec.riding = std::move(riding);
        spec.stops = {{150.0f}};
        spec.stops[0].waiting = std::move(waiting);
        StepSpec stop = PickingStep(1);
        stop.hasPlayerStartingPoint = true;
        // The front follower stands 25 units ahead of the train's position, so 125 puts it at 150,
        // the centre of the parking zone. Move the stop and this value together.
        stop.trainPosition = 125.0f;
        spec.steps = {stop};
        TrainWorld& w = LoadTrainLevel(spec);
        // As after a completed stop: the zone is gone, so standing in it ends nothing.
        w.stops[0].parking->gameObject().SetActive(false);
        StepFrames(3);  // the train is placed once its followers are ready
        EXPECT_FLOAT_EQ(w.frontZ(), 150.0f);
        return w;
    }
    // The figure's walking value in its animator: 0 while it stands, otherwise the value that
    // WalkValueFor gives for its name.
    static float Walk(PassengersController& group, int i) {
        return group.anims[size_t(i)]->GetFloat("Forward");
    }
    // A figure is the only child looked at under its holder. Leaving hides the figure and not the
    // holder, so the index stays good for riders already off the train.
    GameObject* RidingFigure(int i) {
        return world().riding->passengersParent->GetChild(i)->GetChild(0);
    }
};

TEST_F(Passengers, FiveRidersLeaveOneEveryHalfSecondAndBoardingStartsWhenTwoAreOut) {
    TrainWorld& w =
        AtTheStop({"Rider1", "Rider2", "Rider3", "Rider4", "Rider5"}, {"Adult1", "Adult2"});
    PassengersController& riding = *w.riding;
    PassengersController& waiting = *w.stops[0].waiting;
    level().ui->OpenTrainDoor();
    const float opened = engine.time().time;
    // A negative time marks a rider not yet seen walking, so only the first sighting is recorded.
    std::vector<float> firstStep(5, -1.0f);
    int outWhenBoardingStarted = -1;
    // The condition also does the recording: StepUntil calls it before each frame, so it sees
    // every state on the way and not just the last one.
    ASSERT_TRUE(StepUntil(
        [&] {
            for (int i = 0; i < 5; ++i) {
                if (firstStep[size_t(i)] < 0.0f && Walk(riding, i) > 0.0f) {
                    firstStep[size_t(i)] = engine.time().time - opened;
                }
            }
            // The count is taken once, at the first sight of the signal, since more riders keep
            // leaving afterwards.
            if (outWhenBoardingStarted < 0 && riding.shouldStartMoving) {
                outWhenBoardingStarted = riding.passengersOutCount;
                EXPECT_GT(Walk(waiting, 0), 0.0f) << "the first boards at once";
            }
            if (!riding.shouldStartMoving) {
                EXPECT_EQ(Walk(waiting, 0), 0.0f);
            }
            return riding.isOutside;
        },
        30.0f));
    // Half of five, rounded down.
    EXPECT_EQ(outWhenBoardingStarted, 2);
    for (int i = 0; i < 5; ++i) {
        // The first rider walks half a second after the doors open and the fifth after 2.5
        // seconds. The lower margin allows for float rounding, the upper one for the length of a
        // frame.
        const float due = 0.5f * float(i + 1);
        EXPECT_GE(firstStep[size_t(i)], due - 1e-3f) << i;
        EXPECT_LT(firstStep[size_t(i)], due + 0.05f) << i;
        EXPECT_FALSE(RidingFigure(i)->activeSelf()) << "off the train";
    }
    EXPECT_EQ(riding.passengersOutCount, 5);
    EXPECT_TRUE(log.Contains("isoutside"));
}

TEST_F(Passengers, ALoneRiderStartsTheBoardingOnItsFirstStep) {
    TrainWorld& w = AtTheStop({"Rider1"}, {"Adult1"});
    level().ui->OpenTrainDoor();
    const float opened = engine.time().time;
    // Half of one rounds down to 0, so the condition for boarding is met before anyone is out. It
    // is still not signalled until the rider's first step, half a second after opening.
    ASSERT_TRUE(StepUntil([&] { return w.riding->shouldStartMoving; }, 5.0f));
    EXPECT_EQ(w.riding->passengersOutCount, 0) << "half of one is none";
    EXPECT_NEAR(engine.time().time - opened, 0.5f, 0.02f);
    EXPECT_TRUE(RidingFigure(0)->activeSelf());
}

TEST_F(Passengers, EveryoneAboardShowsTheCloseDoorButton) {
    TrainWorld& w = AtTheStop({"Rider1", "Rider2"}, {"Granny", "Child", "Adult"});
    auto& s = level();
    PassengersController& waiting = *w.stops[0].waiting;
    s.ui->OpenTrainDoor();
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    // Waiting for the first arrival gives a moment when boarding is under way but not complete,
    // which is when the button must still be hidden.
    ASSERT_TRUE(StepUntil([&] { return waiting.passengersInCount > 0; }, 20.0f));
    EXPECT_NEAR(Walk(waiting, 0), 0.39f, 1e-6f);
    EXPECT_NEAR(Walk(waiting, 1), 0.75f, 1e-6f);
    EXPECT_FALSE(s.closeDoorButton->gameObject().activeSelf()) << "not before all are in";
    ASSERT_TRUE(StepUntil([&] { return s.closeDoorButton->gameObject().activeSelf(); }, 20.0f));
    EXPECT_TRUE(waiting.isInside);
    EXPECT_EQ(waiting.passengersInCount, 3);
    EXPECT_FALSE(waiting.gameObject().activeSelf());
}

// On a curve the train's straight inside box can reach over the platform while passengers wait
// there. They have not boarded until their group boards: counted in before, the first to walk
// ended the group and the others could not start (monkey seed 5507).
TEST_F(Passengers, AWaitingFigureTheInsideReachesHasNotBoardedBeforeBoardingBegins) {
    TrainWorld& w = AtTheStop({"Rider1", "Rider2"}, {"Granny", "Child", "Adult"});
    auto& s = level();
    PassengersController& waiting = *w.stops[0].waiting;
    GameObject* inside = w.front->gameObject().FindChild("InsideTrigger");
    ASSERT_NE(inside, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each figure's sensor sits 1 above its holder: all three stand in the box.
        GameObject* holder = waiting.passengersParent->GetChild(i);
        holder->transform().SetPosition(inside->transform().position() +
                                        glm::vec3(0.0f, -1.0f, -4.0f * float(i)));
    }
    StepSeconds(1.0f);
    EXPECT_EQ(waiting.passengersInCount, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(waiting.passengersParent->GetChild(i)->activeSelf()) << "still waiting: " << i;
    }
    s.ui->OpenTrainDoor();
    ASSERT_TRUE(StepUntil([&] { return s.closeDoorButton->gameObject().activeSelf(); }, 20.0f));
    EXPECT_EQ(waiting.passengersInCount, 3);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "StartCoroutine"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(Passengers, AStopWithNobodyWaitingNeverOffersToCloseTheDoors) {
    TrainWorld& w = AtTheStop({"Rider1", "Rider2"}, {});
    level().ui->OpenTrainDoor();
    ASSERT_TRUE(StepUntil([&] { return w.riding->isOutside; }, 20.0f));
    // The riders are already out here. The extra time shows that their leaving does not bring up
    // the button, which depends on a waiting group getting in.
    StepSeconds(10.0f);
    EXPECT_FALSE(level().closeDoorButton->gameObject().activeSelf());
}

TEST_F(Passengers, TheWalkValueComesFromTheFiguresName) {
    struct Case {
        const char* name;
        float walk;
    };
    // The match is on part of the name and minds the case. Granny wins over Child whichever comes
    // first, and a name with neither gets 0.45.
    const Case cases[] = {
        {"Granny", 0.39f},      {"OldGranny2", 0.39f}, {"Child", 0.75f},  {"GrannyChild", 0.39f},
        {"ChildGranny", 0.39f}, {"Adult", 0.45f},      {"granny", 0.45f}, {"", 0.45f}};
    for (const Case& c : cases) {
        EXPECT_EQ(PassengersController::WalkValueFor(c.name), c.walk) << c.name;
    }
}

TEST_F(Passengers, ReEnablingAGroupPutsEveryFigureBack) {
    TrainWorld& w = AtTheStop({"Rider1", "Rider2", "Rider3"}, {"Adult1", "Adult2"});
    PassengersController& riding = *w.riding;
    PassengersController& waiting = *w.stops[0].waiting;
    level().ui->OpenTrainDoor();
    // Both groups must have finished, so that the counts, flags and positions checked below differ
    // from their starting values.
    ASSERT_TRUE(StepUntil([&] { return riding.isOutside && waiting.isInside; }, 30.0f));

    for (PassengersController* group : {&riding, &waiting}) {
        SCOPED_TRACE(group->name());
        // Switching the object off and on is what triggers the reset. A group that has boarded is
        // already inactive, so for it only the second call changes anything.
        group->gameObject().SetActive(false);
        group->gameObject().SetActive(true);
        EXPECT_FALSE(group->isOutside);
        EXPECT_FALSE(group->isInside);
        EXPECT_FALSE(group->shouldStartMoving);
        EXPECT_EQ(group->passengersInCount, 0);
        EXPECT_EQ(group->passengersOutCount, 0);
        EXPECT_TRUE(group->currentPath.empty());
        GameObject* seats = group->passengersParent.Get();
        for (int i = 0; i < seats->childCount(); ++i) {
            GameObject* holder = seats->GetChild(i);
            GameObject* figure = holder->GetChild(0);
            EXPECT_TRUE(figure->activeInHierarchy()) << i;
            EXPECT_LT(glm::length(figure->transform().position() - holder->transform().position()),
                      1e-4f)
                << i;
            EXPECT_EQ(Walk(*group, i), 0.0f) << "standing until told to walk";
        }
    }
    // The waiting group faces its doors point again.
    GameObject* holder = waiting.passengersParent->GetChild(0);
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.999 allows
    // a deviation of about 2.5 degrees.
    const glm::vec3 toDoors =
        waiting.lookAtDirection->transform().position() - holder->transform().position();
    EXPECT_GT(glm::dot(holder->transform().forward(), glm::normalize(toDoors)), 0.999f);
}

}  // namespace
}  // namespace cl
