// Empty subsystem slots: each entry is removed from here when its subsystem
// is built, so that NUV_Init and the event pump never need to change.
#include "subsystems.h"

namespace nuv {

int joystick_init() { return 0; }
void joystick_quit() {}
int gamecontroller_init() { return 0; }
void gamecontroller_quit() {}
int haptic_init() { return 0; }
void haptic_quit() {}
int sensor_init() { return 0; }
void sensor_quit() {}

void joystick_update() {}
void sensor_update() {}

}  // namespace nuv
