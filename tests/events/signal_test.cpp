// SIGINT and SIGTERM become one quit event at the next pump.
#include <signal.h>
#include <unistd.h>

#include "queue_fixture.h"

namespace {

void (*current_handler(int sig))(int) {
    struct sigaction sa;
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler;
}

int count_quits() {
    NUV_Event e;
    int quits = 0;
    while (NUV_PollEvent(&e)) quits += e.type == NUV_QUIT;
    return quits;
}

using SignalTest = EventsTest;

TEST_F(SignalTest, EachSignalBecomesExactlyOneQuit) {
    for (int sig : {SIGINT, SIGTERM}) {
        // Never send one unless our handler is in place: the default action
        // would end the test program.
        ASSERT_NE(current_handler(sig), SIG_DFL) << sig;
        ASSERT_EQ(kill(getpid(), sig), 0);
        ASSERT_EQ(kill(getpid(), sig), 0);  // a second one before the pump merges
        EXPECT_EQ(count_quits(), 1) << sig;
        EXPECT_EQ(count_quits(), 0) << sig;
    }
    NUV_Quit();
    EXPECT_EQ(current_handler(SIGINT), SIG_DFL);  // restored at stop
    EXPECT_EQ(current_handler(SIGTERM), SIG_DFL);
}

TEST(SignalStart, NoSignalHandlersHintAndForeignHandlersKept) {
    NUV_SetMainReady();
    NUV_SetHint("NUV_NO_SIGNAL_HANDLERS", "1");
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
    EXPECT_EQ(current_handler(SIGINT), SIG_DFL);
    NUV_Quit();

    signal(SIGTERM, SIG_IGN);
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
    EXPECT_EQ(current_handler(SIGTERM), SIG_IGN);  // not replaced, not reset at stop
    EXPECT_NE(current_handler(SIGINT), SIG_DFL);
    NUV_Quit();
    EXPECT_EQ(current_handler(SIGTERM), SIG_IGN);
    EXPECT_EQ(current_handler(SIGINT), SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

}  // namespace
