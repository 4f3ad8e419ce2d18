/*
 * Checks the hint store: how explicit values, priorities and environment variables decide what a
 * lookup returns, and when watchers are told. A recording callback logs each notification together
 * with what a lookup returned at that moment, and the tests compare that log with the expected
 * order. The store is shared by the whole process, so the fixture empties it after each test.
 * Registering a watcher calls it at once, which is why many tests clear the log before the step
 * they examine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "NUV_error.h"
#include "NUV_hints.h"

namespace {

struct Call {
    std::string name;
    std::string old_value;  // "<null>" for null
    std::string new_value;
    // Looked up from inside the callback, which shows whether the store had already changed by
    // then.
    std::string seen_by_get;
};

std::string text(const char* s) { return s ? s : "<null>"; }

struct Recorder {
    std::vector<Call> calls;
};

void record(void* userdata, const char* name, const char* old_value, const char* new_value) {
    auto* r = static_cast<Recorder*>(userdata);
    r->calls.push_back({name, text(old_value), text(new_value), text(NUV_GetHint(name))});
}

class Hints : public testing::Test {
protected:
    // Recorders are locals of the test body and are gone by now, though their callbacks may still
    // be registered. Clearing drops them without calling them; a reset would notify them through
    // dangling pointers.
    void TearDown() override {
        NUV_ClearHints();
        unsetenv(kEnvHint);
    }
    static constexpr const char* kEnvHint = "NUV_TEST_HINT_FROM_ENV";
    static constexpr const char* kHint = "NUV_TEST_HINT";
};

}  // namespace

TEST_F(Hints, EnvironmentWinsUnlessOverridden) {
    setenv(kEnvHint, "1", 1);
    // With the variable set, both the plain call and normal priority are refused. Only an override
    // gets past the environment.
    EXPECT_FALSE(NUV_SetHint(kEnvHint, "0"));
    EXPECT_STREQ("1", NUV_GetHint(kEnvHint));
    EXPECT_FALSE(NUV_SetHintWithPriority(kEnvHint, "0", NUV_HINT_NORMAL));
    EXPECT_TRUE(NUV_SetHintWithPriority(kEnvHint, "0", NUV_HINT_OVERRIDE));
    EXPECT_STREQ("0", NUV_GetHint(kEnvHint));
    // A lower-priority entry never hides the environment.
    NUV_ResetHint(kEnvHint);
    EXPECT_STREQ("1", NUV_GetHint(kEnvHint));
}

TEST_F(Hints, PriorityOrderAndStoredPriority) {
    Recorder r;
    EXPECT_TRUE(NUV_SetHint(kHint, "a"));
    NUV_AddHintCallback(kHint, record, &r);
    ASSERT_EQ(1u, r.calls.size());  // told the current value at once
    EXPECT_EQ("a", r.calls[0].old_value);
    EXPECT_EQ("a", r.calls[0].new_value);
    // Same value: no callback, but the priority is stored.
    EXPECT_TRUE(NUV_SetHintWithPriority(kHint, "a", NUV_HINT_OVERRIDE));
    EXPECT_EQ(1u, r.calls.size());
    // The plain call ranks below the override stored just above, so it is refused and the value
    // stays.
    EXPECT_FALSE(NUV_SetHint(kHint, "b"));
    EXPECT_STREQ("a", NUV_GetHint(kHint));
    // Null is a value like any other here: it is accepted at equal priority and watchers hear of
    // the change.
    EXPECT_TRUE(NUV_SetHintWithPriority(kHint, nullptr, NUV_HINT_OVERRIDE));
    ASSERT_EQ(2u, r.calls.size());
    EXPECT_EQ("<null>", r.calls[1].new_value);
    EXPECT_EQ(nullptr, NUV_GetHint(kHint));
}

TEST_F(Hints, CallbacksRunBeforeTheStoreChanges) {
    Recorder r;
    NUV_AddHintCallback(kHint, record, &r);
    ASSERT_EQ(1u, r.calls.size());
    EXPECT_EQ("<null>", r.calls[0].old_value);
    EXPECT_EQ("<null>", r.calls[0].new_value);
    NUV_SetHint(kHint, "one");
    NUV_SetHint(kHint, "two");
    ASSERT_EQ(3u, r.calls.size());
    // The callback is handed "one" while a lookup still finds nothing. Code that needs the new
    // value inside a callback must use the argument, not NUV_GetHint.
    EXPECT_EQ("<null>", r.calls[1].seen_by_get);
    EXPECT_EQ("one", r.calls[1].new_value);
    EXPECT_EQ("one", r.calls[2].old_value);
    EXPECT_EQ("one", r.calls[2].seen_by_get);
    EXPECT_EQ("two", r.calls[2].new_value);
}

TEST_F(Hints, OneRegistrationPerPairAndRemoval) {
    Recorder r, other;
    // A registration is identified by the callback together with its userdata. The repeated pair
    // counts once, while the same function with another recorder is separate.
    NUV_AddHintCallback(kHint, record, &r);
    NUV_AddHintCallback(kHint, record, &r);
    NUV_AddHintCallback(kHint, record, &other);
    r.calls.clear();
    other.calls.clear();
    NUV_SetHint(kHint, "x");
    EXPECT_EQ(1u, r.calls.size());
    EXPECT_EQ(1u, other.calls.size());
    NUV_DelHintCallback(kHint, record, &r);
    NUV_DelHintCallback(kHint, record, &r);  // already gone: nothing happens
    NUV_DelHintCallback("NUV_TEST_NO_SUCH_HINT", record, &r);
    NUV_SetHint(kHint, "y");
    EXPECT_EQ(1u, r.calls.size());
    // The removed recorder stays at one call while the other goes on to two, so removal matches
    // userdata as well as the function.
    EXPECT_EQ(2u, other.calls.size());
}

namespace {
int g_self_removals = 0;
void remove_self(void* userdata, const char* name, const char*, const char* new_value) {
    // Registration calls this at once with a null value when the hint is unset, so null must be
    // ruled out before the string is built.
    if (new_value && std::string(new_value) == "go") {
        ++g_self_removals;
        NUV_DelHintCallback(name, remove_self, userdata);
    }
}
}  // namespace

TEST_F(Hints, ACallbackMayRemoveItself) {
    g_self_removals = 0;
    Recorder r;
    NUV_AddHintCallback(kHint, record, &r);
    NUV_AddHintCallback(kHint, remove_self, nullptr);  // newest: called first
    r.calls.clear();
    // The callback unregisters itself while the watchers are being called, and the recorder is
    // still due after it. The walk must therefore not depend on the entry just removed.
    NUV_SetHint(kHint, "go");
    NUV_SetHint(kHint, "stay");
    EXPECT_EQ(1, g_self_removals);
    // One call for each change: the recorder missed neither the change during which its neighbour
    // left nor the next one.
    EXPECT_EQ(2u, r.calls.size());
}

TEST_F(Hints, ResetGoesBackToTheEnvironment) {
    Recorder r;
    NUV_SetHint(kHint, "set");
    NUV_AddHintCallback(kHint, record, &r);
    r.calls.clear();
    EXPECT_TRUE(NUV_ResetHint(kHint));
    // With no environment variable behind it, the hint falls back to null, and the watcher is told
    // as for any other change.
    ASSERT_EQ(1u, r.calls.size());
    EXPECT_EQ("set", r.calls[0].old_value);
    EXPECT_EQ("<null>", r.calls[0].new_value);
    EXPECT_EQ(nullptr, NUV_GetHint(kHint));
    EXPECT_FALSE(NUV_ResetHint("NUV_TEST_NO_SUCH_HINT"));

    // ResetHints does the same for every entry, each with its own
    // environment value, and keeps the watchers.
    Recorder env_watch;
    NUV_SetHintWithPriority(kEnvHint, "mine", NUV_HINT_OVERRIDE);
    // Set after the override, so the stored value is still "mine" and the reset has a different
    // value to fall back to.
    setenv(kEnvHint, "env", 1);
    NUV_AddHintCallback(kEnvHint, record, &env_watch);
    NUV_SetHint(kHint, "again");
    r.calls.clear();
    env_watch.calls.clear();
    NUV_ResetHints();
    ASSERT_EQ(1u, env_watch.calls.size());
    EXPECT_EQ("mine", env_watch.calls[0].old_value);
    EXPECT_EQ("env", env_watch.calls[0].new_value);
    ASSERT_EQ(1u, r.calls.size());
    EXPECT_EQ("<null>", r.calls[0].new_value);
    EXPECT_STREQ("env", NUV_GetHint(kEnvHint));
    NUV_SetHint(kHint, "watched");
    // One call from the reset and one from this change, which shows the watcher is still
    // registered.
    EXPECT_EQ(2u, r.calls.size());
}

TEST_F(Hints, ClearCallsNothingAndForgetsEverything) {
    Recorder r;
    NUV_SetHint(kHint, "v");
    NUV_AddHintCallback(kHint, record, &r);
    r.calls.clear();
    NUV_ClearHints();
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(nullptr, NUV_GetHint(kHint));
    NUV_SetHint(kHint, "w");
    // Clearing removes the watchers along with the values, unlike a reset, so this new value
    // reaches nobody.
    EXPECT_TRUE(r.calls.empty());
}

// A value starting with 0, or the word false in any letter case, reads as false. Null and empty
// give the default, and other text is true, even "no" and "off". The word must match whole, so
// "falsey" is true.
TEST_F(Hints, BooleanReading) {
    struct Case {
        const char* value;
        NUV_bool default_value;
        NUV_bool want;
    } cases[] = {
        {"0", NUV_TRUE, NUV_FALSE},     {"0abc", NUV_TRUE, NUV_FALSE}, {"FALSE", NUV_TRUE, NUV_FALSE},
        {"False", NUV_TRUE, NUV_FALSE}, {"", NUV_TRUE, NUV_TRUE},      {"", NUV_FALSE, NUV_FALSE},
        {nullptr, NUV_TRUE, NUV_TRUE},  {nullptr, NUV_FALSE, NUV_FALSE}, {"no", NUV_FALSE, NUV_TRUE},
        {"off", NUV_FALSE, NUV_TRUE},   {"1", NUV_FALSE, NUV_TRUE},    {"yes", NUV_FALSE, NUV_TRUE},
        {"falsey", NUV_TRUE, NUV_TRUE},
    };
    for (const Case& c : cases) {
        NUV_SetHint(kHint, c.value);
        EXPECT_EQ(c.want, NUV_GetHintBoolean(kHint, c.default_value))
            << text(c.value) << " default " << c.default_value;
    }
    EXPECT_TRUE(NUV_GetHintBoolean("NUV_TEST_NEVER_SET", NUV_TRUE));
}

TEST_F(Hints, NullAndEmptyArguments) {
    Recorder r;
    EXPECT_FALSE(NUV_SetHint(nullptr, "x"));
    EXPECT_FALSE(NUV_SetHintWithPriority(nullptr, "x", NUV_HINT_OVERRIDE));
    EXPECT_EQ(nullptr, NUV_GetHint(nullptr));
    EXPECT_TRUE(NUV_GetHintBoolean(nullptr, NUV_TRUE));
    EXPECT_FALSE(NUV_ResetHint(nullptr));
    // Cleared before each null or empty name, so that the message must come from the call under
    // test and not from an earlier one.
    NUV_ClearError();
    NUV_AddHintCallback(nullptr, record, &r);
    EXPECT_STREQ("Parameter 'name' is invalid", NUV_GetError());
    NUV_ClearError();
    NUV_AddHintCallback("", record, &r);
    EXPECT_STREQ("Parameter 'name' is invalid", NUV_GetError());
    NUV_AddHintCallback(kHint, nullptr, &r);
    EXPECT_STREQ("Parameter 'callback' is invalid", NUV_GetError());
    // A refused registration must not make the immediate first call either.
    EXPECT_TRUE(r.calls.empty());
    NUV_DelHintCallback(nullptr, record, &r);
}
