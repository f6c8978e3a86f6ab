// Timed calls: keyed by name on a component, on scaled time, alive as long as the component.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Recorder;

// Schedules named, delayed callbacks on a component, steps the engine in fixed frames and checks
// when the callbacks run, in what order, and what cancels them. Frames last 0.125 s and the delays
// are multiples of that; these values are exact in binary floating point, so due times land
// exactly on frames. Callbacks report through local counters or through the journal, which also
// receives the recorders' own hook entries and therefore has to be filtered.
class InvokeTest : public testing::CoreTest {
protected:
    void SetUp() override { r = RecordedRoot("R"); }
    // Schedules a call that notes its name in the journal.
    void NoteIn(Component* c, const std::string& name, float delay) {
        // Journal pointer and name are captured by value, because the callback runs after this
        // function has returned and `name` may refer to a temporary string.
        c->Invoke(name, delay, [j = journal, name] { j->Note(name); });
    }
    Recorder* r = nullptr;
};

TEST_F(InvokeTest, FiresOnceOnTheFirstFrameItsDelayHasPassedOnScaledTime) {
    const float delays[] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (float delay : delays) {
        SCOPED_TRACE(delay);
        // Game time runs on from one delay to the next, so each firing time is measured from its
        // own start.
        const float start = engine.time().time;
        float firedAt = -1.0f;
        int calls = 0;
        r->Invoke("Fire", delay, [&] {
            ++calls;
            firedAt = engine.time().time - start;
        });
        EXPECT_TRUE(r->IsInvoking("Fire"));
        // Twelve frames make 1.5 s, more than the longest delay of 1 s, so a call that repeated or
        // came late would show in the count.
        StepFrames(12, 0.125f);
        EXPECT_EQ(calls, 1);
        // Scheduled between frames, so the first frame already counts towards the delay.
        EXPECT_FLOAT_EQ(firedAt, std::max(delay, 0.125f));
        EXPECT_FALSE(r->IsInvoking("Fire"));
    }
    engine.SetTimeScale(0.5f);
    float firedAt = -1.0f;
    const float unscaledStart = engine.time().unscaledTime;
    r->Invoke("Slow", 0.5f, [&] { firedAt = engine.time().unscaledTime - unscaledStart; });
    // At half speed a frame adds 0.0625 s of game time, so the delay of 0.5 s takes 8 frames, or 1
    // s of unscaled time.
    StepFrames(12, 0.125f);
    EXPECT_FLOAT_EQ(firedAt, 1.0f) << "half speed: half a second of game time takes a second";
}

TEST_F(InvokeTest, IsInvokingAndCancelInvokeGoByName) {
    NoteIn(r, "Open", 0.5f);
    NoteIn(r, "Close", 0.5f);
    NoteIn(r, "Close", 0.75f);  // the same name twice is two calls
    Recorder* other = RecordedRoot("Other");
    NoteIn(other, "Open", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Open"));
    EXPECT_TRUE(r->IsInvoking());
    EXPECT_FALSE(r->IsInvoking("Honk"));

    // Removes both pending calls of that name.
    r->CancelInvoke("Close");
    EXPECT_FALSE(r->IsInvoking("Close"));
    EXPECT_TRUE(r->IsInvoking("Open"));
    r->CancelInvoke("");  // not a wildcard
    EXPECT_TRUE(r->IsInvoking("Open"));
    // Drops the entries from waking the recorders, leaving only what the frames produce.
    journal->Take();
    StepFrames(8, 0.125f);
    Entries notes;
    for (const auto& e : journal->entries()) {
        if (e == "Open" || e == "Close") {
            notes.push_back(e);
        }
    }
    EXPECT_EQ(notes, (Entries{"Open", "Open"})) << "one from each component, no Close";

    NoteIn(r, "A", 0.5f);
    NoteIn(r, "B", 0.5f);
    r->CancelInvoke();
    EXPECT_FALSE(r->IsInvoking());
    // Its only call already ran in the frames above, so nothing is pending here whatever r
    // cancels.
    EXPECT_FALSE(other->IsInvoking());
}

TEST_F(InvokeTest, DueCallsRunByDueTimeThenSchedulingOrderAfterUpdate) {
    NoteIn(r, "later", 0.375f);
    NoteIn(r, "first", 0.25f);
    NoteIn(r, "second", 0.25f);
    r->On(Hook::Update, [this](Recorder& self) {
        // The count already includes the running Update, so this holds during the third frame.
        if (self.count(Hook::Update) == 3) {
            NoteIn(&self, "from Update", 0.0f);  // due at once: runs in this frame's timed phase
        }
    });
    journal->Take();
    StepFrames(3, 0.125f);
    Entries seen;
    for (const auto& e : journal->entries()) {
        // Hook entries have the form "R.Update", so an entry without a dot is a note. The Updates
        // are kept to mark where each frame begins.
        if (e.find('.') == std::string::npos || e == "R.Update") {
            seen.push_back(e);
        }
    }
    // Nothing is due at 0.125. At 0.25 the two equal delays run in scheduling order. At 0.375
    // "later" and "from Update" are both due, and the one scheduled earlier goes first.
    EXPECT_EQ(seen, (Entries{"R.Update", "R.Update", "first", "second", "R.Update", "later",
                             "from Update"}));
}

TEST_F(InvokeTest, StillFiresWhileTheObjectIsInactive) {
    int calls = 0;
    r->Invoke("Fire", 0.25f, [&] { ++calls; });
    // Timed calls outlast deactivation, unlike coroutines, which it stops.
    r->gameObject().SetActive(false);
    EXPECT_TRUE(r->IsInvoking("Fire"));
    StepFrames(4, 0.125f);
    EXPECT_EQ(calls, 1);
}

TEST_F(InvokeTest, DiesWithTheComponent) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Recorder&)> end;
    };
    const Case cases[] = {
        {"component destroyed", [](Engine& e, Recorder& c) { e.Destroy(&c); }},
        {"object destroyed", [](Engine& e, Recorder& c) { e.Destroy(&c.gameObject().Root()); }},
        {"scene unloaded", [](Engine& e, Recorder&) { e.LoadSceneNow("Next", nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target sits below a holder, so the "object destroyed" case, which destroys the
        // topmost object, removes it through an ancestor.
        Recorder* target = RecordedChild(engine.CreateObject("Holder"), "Target");
        int calls = 0;
        target->Invoke("Fire", 0.25f, [&] { ++calls; });
        c.end(engine, *target);
        // The target may be gone by now, so only the local counter is read. Four frames reach 0.5
        // s, well past the due time of 0.25 s.
        StepFrames(4, 0.125f);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(InvokeTest, ACallMayScheduleItselfAgain) {
    int calls = 0;
    // A named std::function lets the callback schedule itself again. It is captured by reference,
    // so it has to outlive the frames stepped below.
    std::function<void()> repeat = [&] {
        ++calls;
        EXPECT_FALSE(r->IsInvoking("Tick")) << "a running call is no longer pending";
        r->Invoke("Tick", 0.25f, repeat);
        EXPECT_TRUE(r->IsInvoking("Tick"));
    };
    r->Invoke("Tick", 0.25f, repeat);
    StepFrames(8, 0.125f);
    // Eight frames make 1 s, with calls at 0.25, 0.5, 0.75 and 1.0.
    EXPECT_EQ(calls, 4);
    // Cancels the fifth call, which was due at 1.25.
    r->CancelInvoke("Tick");
    StepFrames(4, 0.125f);
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace cl
