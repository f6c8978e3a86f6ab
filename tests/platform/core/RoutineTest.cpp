// Routines: run at once to their first suspension, then resume once per frame from the next one;
// they belong to the component that started them and stop with its object.

#include <algorithm>

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Journal;
using testing::Recorder;

// Notes "name i" at each of its n steps, then "name done".
Routine Steps(std::shared_ptr<Journal> journal, std::string name, int n) {
    // The journal and the name are parameters by value, so the coroutine keeps its own copies
    // across suspensions. A reference to a temporary name would dangle once the starting statement
    // ended. With n = 2 the notes are "r 0" at the start, "r 1" on the first resumption and "r
    // done" on the second.
    for (int i = 0; i < n; ++i) {
        journal->Note(name + " " + std::to_string(i));
        co_await NextFrame{};
    }
    journal->Note(name + " done");
}

class RoutineTest : public testing::CoreTest {
protected:
    void SetUp() override { r = RecordedRoot("R"); }
    // The journal without the recorders' hook entries, except Update.
    Entries Notes() const {
        Entries out;
        for (const auto& e : journal->entries()) {
            // Hook entries are told from notes by their dot, so a note text with a dot in it would
            // be dropped here unless it ended in ".Update".
            if (e.find('.') == std::string::npos || e.ends_with(".Update")) {
                out.push_back(e);
            }
        }
        return out;
    }
    Recorder* r = nullptr;
};

TEST_F(RoutineTest, RunsToItsFirstSuspensionInsideStartCoroutine) {
    // Drops what creating the recorder has journaled, so that the next Take shows the routine's
    // notes alone.
    journal->Take();
    const RoutineId id = r->StartCoroutine(Steps(journal, "r", 2));
    // Zero is the id a refused start returns, so a started routine must have another one.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(journal->Take(), (Entries{"r 0"}));
    EXPECT_EQ(engine.runningRoutineCount(), 1);
}

TEST_F(RoutineTest, NextFrameResumesOnTheFollowingFrameEvenWhenStartedInUpdate) {
    StepFrames(1);
    r->On(Hook::Update, [this](Recorder& self) {
        self.StartCoroutine(Steps(journal, "r", 2));
        // Without this each later Update would start one more routine. Clearing the action while
        // it runs works because Recorder calls a copy of it.
        self.On(Hook::Update, nullptr);
    });
    journal->Take();

    engine.Step(1.0f / 60.0f);
    // Routines resume after Update, so this frame's pass still lies ahead when the routine starts.
    // It must leave the newcomer alone, or "r 1" would show up here too.
    EXPECT_EQ(Notes(), (Entries{"R.Update", "r 0"})) << "not resumed again in the same frame";
    journal->Take();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "r 1"}));
    journal->Take();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "r done"}));
    EXPECT_EQ(engine.runningRoutineCount(), 0);
}

TEST_F(RoutineTest, StartedBetweenFramesItResumesInTheNextFrame) {
    StepFrames(1);
    r->StartCoroutine(Steps(journal, "r", 1));
    // Removes "r 0", which was written inside StartCoroutine.
    journal->Take();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "r done"}));
}

Routine WaitThenNote(std::shared_ptr<Journal> journal, float seconds) {
    co_await WaitForSeconds{seconds};
    journal->Note("waited");
}

struct WaitCase {
    float scale;
    float seconds;
    int frames;  // of 0.125 s until it resumes
};

TEST_F(RoutineTest, WaitForSecondsCountsScaledTime) {
    const WaitCase cases[] = {
        {1.0f, 0.5f, 4}, {0.5f, 0.5f, 8}, {2.0f, 0.5f, 2}, {1.0f, 0.0f, 1}, {1.0f, 0.2f, 2}};
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " seconds " << c.seconds);
        engine.SetTimeScale(c.scale);
        journal->Take();
        r->StartCoroutine(WaitThenNote(journal, c.seconds));
        auto waited = [&] {
            return std::count(journal->entries().begin(), journal->entries().end(), "waited") > 0;
        };
        int frames = 0;
        while (!waited() && frames < 20) {
            engine.Step(0.125f);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

Routine WaitForFlag(std::shared_ptr<Journal> journal, const bool* flag, int* tests) {
    // The condition keeps the two pointers between frames, so the variables behind them must
    // outlive the routine. Counting inside it shows how often the engine asks.
    co_await WaitUntil{[flag, tests] {
        ++*tests;
        return *flag;
    }};
    journal->Note("flag seen");
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameTheConditionHolds) {
    // The flag is true at the start on purpose for the check below: a condition tested at once
    // would raise the count to 1.
    bool flag = true;
    int tests = 0;
    r->StartCoroutine(WaitForFlag(journal, &flag, &tests));
    EXPECT_EQ(tests, 0) << "tested from the next frame on, not at once";
    flag = false;
    StepFrames(3);
    EXPECT_EQ(tests, 3) << "once per frame";
    r->On(Hook::Update, [&](Recorder&) { flag = true; });  // Update runs before routines
    journal->Take();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "flag seen"}));
    // Three tests with the flag false plus the one that saw it true.
    EXPECT_EQ(tests, 4);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Recorder&)> end;
    };
    // The cases end the owner from different sides: its own object, the parent above it, the
    // component alone and the whole scene.
    const Case cases[] = {
        {"own object deactivated", [](Engine&, Recorder& c) { c.gameObject().SetActive(false); }},
        {"parent deactivated",
         [](Engine&, Recorder& c) { c.gameObject().parent()->SetActive(false); }},
        {"object destroyed", [](Engine& e, Recorder& c) { e.Destroy(&c.gameObject()); }},
        {"component destroyed", [](Engine& e, Recorder& c) { e.Destroy(&c); }},
        {"scene unloaded", [](Engine& e, Recorder&) { e.LoadSceneNow("Next", nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new owner, since the previous one was left inactive or destroyed.
        Recorder* owner = RecordedChild(engine.CreateObject("Parent"), "Owner");
        // A hundred steps cannot run out in the five frames of a case, so a count of zero means
        // the routine was stopped.
        owner->StartCoroutine(Steps(journal, "r", 100));
        StepFrames(1);
        // After some of these cases the owner is destroyed by the next step, so the pointer is not
        // used again below.
        c.end(engine, *owner);
        StepFrames(1);  // destruction takes effect at the end of this frame
        journal->Take();
        StepFrames(3);
        // The count covers the whole engine, so a routine left over from an earlier case would
        // fail here as well.
        EXPECT_EQ(engine.runningRoutineCount(), 0);
        for (const auto& e : journal->entries()) {
            EXPECT_FALSE(e.starts_with("r ")) << e;
        }
    }
}

Routine SwitchOwnObjectOff(std::shared_ptr<Journal> journal, Component& self) {
    co_await NextFrame{};
    // Deactivating stops further resumptions but does not unwind the running body, which goes on
    // to its next co_await.
    self.gameObject().SetActive(false);
    journal->Note("rest of the step");
    co_await NextFrame{};
    journal->Note("never");
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectStopsAfterThatStep) {
    r->StartCoroutine(SwitchOwnObjectOff(journal, *r));
    r->StartCoroutine(Steps(journal, "sibling", 100));
    journal->Take();
    StepFrames(3);
    // Over three frames there is one Update, because the object is inactive from the first frame's
    // routine pass on. The sibling was started second and is stopped before its turn in that same
    // pass, so "sibling 1" is missing.
    EXPECT_EQ(Notes(), (Entries{"R.Update", "rest of the step"}));
    EXPECT_EQ(engine.runningRoutineCount(), 0);
}

class Door : public Component {
public:
    explicit Door(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    // As a member coroutine this reads journal_ through the Door each time it resumes. The Door
    // must therefore exist as long as the routine runs, even when another component started it;
    // being inactive does not matter.
    Routine Swing() {
        for (;;) {
            journal_->Note("swing");
            co_await NextFrame{};
        }
    }

private:
    std::shared_ptr<Journal> journal_;
};

TEST_F(RoutineTest, ARoutineMadeByAnotherComponentBelongsToTheStarter) {
    Door* door = engine.CreateObject("Door")->AddComponent<Door>(journal);
    StepFrames(1);
    r->StartCoroutine(door->Swing());
    door->gameObject().SetActive(false);  // the maker going away does not stop it
    // The first "swing" was noted inside StartCoroutine and is dropped here.
    journal->Take();
    StepFrames(2);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "swing", "R.Update", "swing"}));

    r->gameObject().SetActive(false);  // the starter going away does
    journal->Take();
    StepFrames(2);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(engine.runningRoutineCount(), 0);
}

TEST_F(RoutineTest, StopCoroutineStopsOneAndStopAllCoroutinesTheRest) {
    const RoutineId a = r->StartCoroutine(Steps(journal, "a", 100));
    r->StartCoroutine(Steps(journal, "b", 100));
    r->StartCoroutine(Steps(journal, "c", 100));
    EXPECT_EQ(engine.runningRoutineCount(), 3);
    r->StopCoroutine(a);
    EXPECT_EQ(engine.runningRoutineCount(), 2);
    journal->Take();
    engine.Step(1.0f / 60.0f);
    // The routines left resume in the order they were started. "a" shows just its first note,
    // which the Take above removed.
    EXPECT_EQ(Notes(), (Entries{"R.Update", "b 1", "c 1"}));
    r->StopAllCoroutines();
    journal->Take();
    StepFrames(2);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "R.Update"}));
}

TEST_F(RoutineTest, RoutinesThatEndedOrWereStoppedLeaveTheRestToStopWithTheObject) {
    // Each way a routine ends is counted once: a routine that finished, one stopped twice and a
    // stop of an unknown id must not let the object's deactivation miss the one still running.
    const RoutineId done = r->StartCoroutine(Steps(journal, "done", 1));
    const RoutineId twice = r->StartCoroutine(Steps(journal, "twice", 100));
    r->StartCoroutine(Steps(journal, "left", 100));
    // With n = 1 the single suspension ends in this frame.
    engine.Step(1.0f / 60.0f);  // "done" finishes
    r->StopCoroutine(twice);
    r->StopCoroutine(twice);
    r->StopCoroutine(done);
    r->StopCoroutine(9999);
    EXPECT_EQ(engine.runningRoutineCount(), 1);

    r->gameObject().SetActive(false);
    // Checked without a step in between: deactivation stops routines at once, not at the end of
    // the frame.
    EXPECT_EQ(engine.runningRoutineCount(), 0);
    // Switching the object on again must not revive the stopped routines, so the two frames below
    // show plain updates.
    r->gameObject().SetActive(true);
    journal->Take();
    StepFrames(2);
    EXPECT_EQ(Notes(), (Entries{"R.Update", "R.Update"})) << "nothing resumes after deactivation";
}

TEST_F(RoutineTest, StartingOnAnInactiveComponentIsRefused) {
    r->gameObject().SetActive(false);
    journal->Take();
    // Calling Steps only creates the routine. Its body first runs inside a StartCoroutine that
    // accepts it, so a refused start leaves no note.
    EXPECT_EQ(r->StartCoroutine(Steps(journal, "r", 1)), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StartCoroutine: 'R' is inactive or disabled"));
    EXPECT_TRUE(journal->entries().empty()) << "the routine never ran";
    EXPECT_EQ(engine.runningRoutineCount(), 0);

    Routine once = Steps(journal, "once", 1);
    r->gameObject().SetActive(true);
    // A successful start takes the routine out of once, so the second attempt has nothing to run
    // and gets id 0.
    r->StartCoroutine(std::move(once));
    EXPECT_EQ(r->StartCoroutine(std::move(once)), 0u);  // NOLINT: moved-from on purpose
    EXPECT_TRUE(log.Contains(LogLevel::Error, "already started or moved from"));
}

Routine Parent(std::shared_ptr<Journal> journal, Component& owner) {
    journal->Note("parent 0");
    // The child runs to its first suspension inside this call, which is why "child 0" lands
    // between the parent's two notes.
    owner.StartCoroutine(Steps(journal, "child", 1));
    journal->Note("parent after start");
    co_await NextFrame{};
    journal->Note("parent 1");
}

TEST_F(RoutineTest, ARoutineStartedByARoutineRunsAtOnceAndResumesNextFrame) {
    StepFrames(1);
    journal->Take();
    r->StartCoroutine(Parent(journal, *r));
    EXPECT_EQ(Notes(), (Entries{"parent 0", "child 0", "parent after start"}));
    journal->Take();
    engine.Step(1.0f / 60.0f);
    // The parent resumes first because it was started first, although the child was the first of
    // the two to suspend.
    EXPECT_EQ(Notes(), (Entries{"R.Update", "parent 1", "child done"}));
}

}  // namespace
}  // namespace cl
