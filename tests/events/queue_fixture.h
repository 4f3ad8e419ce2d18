// A started event subsystem per test, stopped again (with all hints
// cleared) afterwards.
#ifndef NUV_TESTS_EVENTS_QUEUE_FIXTURE_H_
#define NUV_TESTS_EVENTS_QUEUE_FIXTURE_H_

#include <gtest/gtest.h>

#include "NUV.h"
#define NUV_MAIN_HANDLED
#include "NUV_main.h"

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before NUV_Init. Tests that stop the library and start it again repeat both
        // calls in this order.
        NUV_SetMainReady();
        ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0) << NUV_GetError();
    }
    void TearDown() override { NUV_Quit(); }

    // Fields other than the three given are zero.
    static NUV_Event user_event(uint32_t type, int32_t code, void* data1 = nullptr) {
        NUV_Event e = {};
        e.user.type = type;
        e.user.code = code;
        e.user.data1 = data1;
        return e;
    }
    static int push_user(int32_t code, uint32_t type = NUV_USEREVENT) {
        NUV_Event e = user_event(type, code);
        return NUV_PushEvent(&e);
    }
    // A null buffer makes the peek count the matching events without taking them. It gives -1 when
    // the queue is stopped.
    static int queued() { return NUV_PeepEvents(nullptr, 0, NUV_PEEKEVENT, 0, 0xFFFF); }
};

#endif
