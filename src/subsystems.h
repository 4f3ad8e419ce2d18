// How the core frame reaches each subsystem: the start-up and shut-down that
// NUV_InitSubSystem and NUV_QuitSubSystem run, and the steps of the event
// pump. Each subsystem defines its own entries in its folder; slots.cpp
// holds empty ones for subsystems that are not built yet.
#ifndef NUV_SRC_SUBSYSTEMS_H_
#define NUV_SRC_SUBSYSTEMS_H_

namespace nuv {

// Start-ups return 0 or -1 with the error text set. Shut-downs leave a
// stopped subsystem untouched, since NUV_Quit may reach one twice.
int events_init();
void events_quit();
int timer_init();
void timer_quit();
int video_init();  // NUV_VideoInit(nullptr)
void video_quit();
int audio_init();  // NUV_AudioInit(nullptr)
void audio_quit();
int joystick_init();
void joystick_quit();
int gamecontroller_init();
void gamecontroller_quit();
int haptic_init();
void haptic_quit();
int sensor_init();
void sensor_quit();

// Steps of one poll cycle, in pump order.
void keyboard_release_auto_release_keys();
void video_pump_events();
void joystick_update();
void sensor_update();

}  // namespace nuv

#endif
