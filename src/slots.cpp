// Empty subsystem slots: each entry is removed from here when its subsystem
// is built, so that NUV_Init and the event pump never need to change.
#include "subsystems.h"

namespace nuv {

int video_init() { return 0; }
void video_quit() {}
int audio_init() { return 0; }
void audio_quit() {}
int joystick_init() { return 0; }
void joystick_quit() {}
int gamecontroller_init() { return 0; }
void gamecontroller_quit() {}
int haptic_init() { return 0; }
void haptic_quit() {}
int sensor_init() { return 0; }
void sensor_quit() {}

void keyboard_release_auto_release_keys() {}
void video_pump_events() {}
void joystick_update() {}
void sensor_update() {}

}  // namespace nuv
