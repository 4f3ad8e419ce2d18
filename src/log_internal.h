// What the start-up and shut-down of the library ask of the logging code.
#ifndef NUV_SRC_LOG_INTERNAL_H_
#define NUV_SRC_LOG_INTERNAL_H_

namespace nuv {

// Creates the output lock if it does not exist yet (subsystem start-up).
void log_init();
// Resets the thresholds and destroys the output lock; the output function
// stays as the application set it.
void log_quit();

}  // namespace nuv

#endif
