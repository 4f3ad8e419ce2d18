// Clock control for the core frame.
#ifndef NUV_SRC_TIMER_TIMER_INTERNAL_H_
#define NUV_SRC_TIMER_TIMER_INTERNAL_H_

namespace nuv::timer {

// Records the start time unless the clock already runs.
void ticks_init();
// The next query or init takes a new start time, so ticks restart at 0.
void ticks_quit();

}  // namespace nuv::timer

#endif
