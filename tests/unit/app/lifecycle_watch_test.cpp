// The root's reactions to the application's state: only a return from hidden or suspended
// restarts the activity session; focus changes of a desktop window never do.
#include "app/lifecycle_watch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zuvelo;

namespace {

constexpr auto A = Qt::ApplicationActive;
constexpr auto I = Qt::ApplicationInactive;
constexpr auto H = Qt::ApplicationHidden;
constexpr auto S = Qt::ApplicationSuspended;
constexpr auto None = LifecycleReaction::None;
constexpr auto Resume = LifecycleReaction::Resume;
constexpr auto Pause = LifecycleReaction::Pause;

// The state directly before Active decides: hidden or suspended gives Resume, inactive gives None.
// So S, I, A ends in None although the application was suspended, while I, H, A ends in Resume.
TEST(LifecycleWatch, OnlyAReturnFromHiddenOrSuspendedIsAResume)
{
    struct Case {
        const char* name;
        std::vector<Qt::ApplicationState> states;
        std::vector<LifecycleReaction> reactions;
    };
    // A suspended state answers Pause each time it is reported, even twice in a row; hiding alone
    // answers None.
    const std::vector<Case> cases{
        {"focus lost and regained", {I, A, I, A}, {None, None, None, None}},
        {"active again at start", {A}, {None}},
        {"minimised and restored", {I, H, A}, {None, None, Resume}},
        {"suspended and back", {S, A}, {Pause, Resume}},
        {"suspended through inactive", {S, I, A}, {Pause, None, None}},
        {"hidden, then focus churn", {H, A, I, A}, {None, Resume, None, None}},
        {"suspended twice", {S, S, A}, {Pause, Pause, Resume}},
        {"hidden after suspended", {S, H, A}, {Pause, None, Resume}},
    };
    for (const Case& c : cases) {
        // A new watch for each case: its answer depends on the states it was given before, so a
        // shared one would carry one case's last state into the next.
        LifecycleWatch watch;
        std::vector<LifecycleReaction> got;
        for (const Qt::ApplicationState state : c.states)
            got.push_back(watch.onStateChanged(state));
        EXPECT_EQ(got, c.reactions) << c.name;
    }
}

}  // namespace
