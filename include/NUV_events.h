/* The process-wide event queue and the event record. */
#ifndef NUV_events_h_
#define NUV_events_h_

#include "NUV_stdinc.h"
#include "NUV_version.h"

NUV_BEGIN_C_DECLS

#define NUV_RELEASED 0
#define NUV_PRESSED 1

/* Event type numbers: blocks of 256 per area. */
typedef enum NUV_EventType {
    NUV_FIRSTEVENT = 0,

    NUV_QUIT = 0x100,
    NUV_APP_TERMINATING,
    NUV_APP_LOWMEMORY,
    NUV_APP_WILLENTERBACKGROUND,
    NUV_APP_DIDENTERBACKGROUND,
    NUV_APP_WILLENTERFOREGROUND,
    NUV_APP_DIDENTERFOREGROUND,
    NUV_LOCALECHANGED,

    NUV_DISPLAYEVENT = 0x150,

    NUV_WINDOWEVENT = 0x200,
    NUV_SYSWMEVENT,

    NUV_KEYDOWN = 0x300,
    NUV_KEYUP,
    NUV_TEXTEDITING,
    NUV_TEXTINPUT,
    NUV_KEYMAPCHANGED,
    NUV_TEXTEDITING_EXT,

    NUV_MOUSEMOTION = 0x400,
    NUV_MOUSEBUTTONDOWN,
    NUV_MOUSEBUTTONUP,
    NUV_MOUSEWHEEL,

    NUV_JOYAXISMOTION = 0x600,
    NUV_JOYBALLMOTION,
    NUV_JOYHATMOTION,
    NUV_JOYBUTTONDOWN,
    NUV_JOYBUTTONUP,
    NUV_JOYDEVICEADDED,
    NUV_JOYDEVICEREMOVED,
    NUV_JOYBATTERYUPDATED,

    NUV_CONTROLLERAXISMOTION = 0x650,
    NUV_CONTROLLERBUTTONDOWN,
    NUV_CONTROLLERBUTTONUP,
    NUV_CONTROLLERDEVICEADDED,
    NUV_CONTROLLERDEVICEREMOVED,
    NUV_CONTROLLERDEVICEREMAPPED,
    NUV_CONTROLLERTOUCHPADDOWN,
    NUV_CONTROLLERTOUCHPADMOTION,
    NUV_CONTROLLERTOUCHPADUP,
    NUV_CONTROLLERSENSORUPDATE,

    NUV_FINGERDOWN = 0x700,
    NUV_FINGERUP,
    NUV_FINGERMOTION,

    NUV_DOLLARGESTURE = 0x800,
    NUV_DOLLARRECORD,
    NUV_MULTIGESTURE,

    NUV_CLIPBOARDUPDATE = 0x900,

    NUV_DROPFILE = 0x1000,
    NUV_DROPTEXT,
    NUV_DROPBEGIN,
    NUV_DROPCOMPLETE,

    NUV_AUDIODEVICEADDED = 0x1100,
    NUV_AUDIODEVICEREMOVED,

    NUV_SENSORUPDATE = 0x1200,

    NUV_RENDER_TARGETS_RESET = 0x2000,
    NUV_RENDER_DEVICE_RESET,

    /* Internal marker that ends one poll cycle; never returned by polling. */
    NUV_POLLSENTINEL = 0x7F00,

    /* 0x8000 - 0xFFFF belong to the application (NUV_RegisterEvents). */
    NUV_USEREVENT = 0x8000,

    NUV_LASTEVENT = 0xFFFF
} NUV_EventType;

/* The `event` byte of NUV_WINDOWEVENT. */
typedef enum NUV_WindowEventID {
    NUV_WINDOWEVENT_NONE,
    NUV_WINDOWEVENT_SHOWN,
    NUV_WINDOWEVENT_HIDDEN,
    NUV_WINDOWEVENT_EXPOSED,
    NUV_WINDOWEVENT_MOVED,
    NUV_WINDOWEVENT_RESIZED,
    NUV_WINDOWEVENT_SIZE_CHANGED,
    NUV_WINDOWEVENT_MINIMIZED,
    NUV_WINDOWEVENT_MAXIMIZED,
    NUV_WINDOWEVENT_RESTORED,
    NUV_WINDOWEVENT_ENTER,
    NUV_WINDOWEVENT_LEAVE,
    NUV_WINDOWEVENT_FOCUS_GAINED,
    NUV_WINDOWEVENT_FOCUS_LOST,
    NUV_WINDOWEVENT_CLOSE,
    NUV_WINDOWEVENT_TAKE_FOCUS,
    NUV_WINDOWEVENT_HIT_TEST,
    NUV_WINDOWEVENT_ICCPROF_CHANGED,
    NUV_WINDOWEVENT_DISPLAY_CHANGED
} NUV_WindowEventID;

/* The `event` byte of NUV_DISPLAYEVENT. */
typedef enum NUV_DisplayEventID {
    NUV_DISPLAYEVENT_NONE,
    NUV_DISPLAYEVENT_ORIENTATION,
    NUV_DISPLAYEVENT_CONNECTED,
    NUV_DISPLAYEVENT_DISCONNECTED,
    NUV_DISPLAYEVENT_MOVED
} NUV_DisplayEventID;

/* A key as the keyboard reports it. scancode holds an NUV_Scancode and
   keycode an NUV_Keycode; both are 32 bits wide on every ABI. */
typedef struct NUV_Keysym {
    uint32_t scancode;
    int32_t keycode;
    uint16_t mod;
    uint32_t unused;
} NUV_Keysym;

#define NUV_TEXTEDITINGEVENT_TEXT_SIZE 32
#define NUV_TEXTINPUTEVENT_TEXT_SIZE 32

typedef struct NUV_CommonEvent {
    uint32_t type;
    uint32_t timestamp;
} NUV_CommonEvent;

typedef struct NUV_DisplayEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t display;
    uint8_t event;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int32_t data1;
} NUV_DisplayEvent;

typedef struct NUV_WindowEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    uint8_t event;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int32_t data1;
    int32_t data2;
} NUV_WindowEvent;

typedef struct NUV_KeyboardEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    uint8_t state;
    uint8_t repeat;
    uint8_t padding2;
    uint8_t padding3;
    NUV_Keysym keysym;
} NUV_KeyboardEvent;

typedef struct NUV_TextEditingEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    char text[NUV_TEXTEDITINGEVENT_TEXT_SIZE];
    int32_t start;
    int32_t length;
} NUV_TextEditingEvent;

/* text is allocated; the application frees it with NUV_free. */
typedef struct NUV_TextEditingExtEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    char *text;
    int32_t start;
    int32_t length;
} NUV_TextEditingExtEvent;

typedef struct NUV_TextInputEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    char text[NUV_TEXTINPUTEVENT_TEXT_SIZE];
} NUV_TextInputEvent;

typedef struct NUV_MouseMotionEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    uint32_t which;
    uint32_t state;
    int32_t x;
    int32_t y;
    int32_t xrel;
    int32_t yrel;
} NUV_MouseMotionEvent;

typedef struct NUV_MouseButtonEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    uint32_t which;
    uint8_t button;
    uint8_t state;
    uint8_t clicks;
    uint8_t padding1;
    int32_t x;
    int32_t y;
} NUV_MouseButtonEvent;

typedef struct NUV_MouseWheelEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    uint32_t which;
    int32_t x;
    int32_t y;
    uint32_t direction;
    float preciseX;
    float preciseY;
    int32_t mouseX;
    int32_t mouseY;
} NUV_MouseWheelEvent;

typedef struct NUV_JoyAxisEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t axis;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int16_t value;
    uint16_t padding4;
} NUV_JoyAxisEvent;

typedef struct NUV_JoyBallEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t ball;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int16_t xrel;
    int16_t yrel;
} NUV_JoyBallEvent;

typedef struct NUV_JoyHatEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t hat;
    uint8_t value;
    uint8_t padding1;
    uint8_t padding2;
} NUV_JoyHatEvent;

typedef struct NUV_JoyButtonEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t button;
    uint8_t state;
    uint8_t padding1;
    uint8_t padding2;
} NUV_JoyButtonEvent;

/* which: device index for ADDED, instance id for REMOVED. */
typedef struct NUV_JoyDeviceEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
} NUV_JoyDeviceEvent;

typedef struct NUV_JoyBatteryEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    int32_t level;
} NUV_JoyBatteryEvent;

typedef struct NUV_ControllerAxisEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t axis;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int16_t value;
    uint16_t padding4;
} NUV_ControllerAxisEvent;

typedef struct NUV_ControllerButtonEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    uint8_t button;
    uint8_t state;
    uint8_t padding1;
    uint8_t padding2;
} NUV_ControllerButtonEvent;

typedef struct NUV_ControllerDeviceEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
} NUV_ControllerDeviceEvent;

typedef struct NUV_ControllerTouchpadEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    int32_t touchpad;
    int32_t finger;
    float x;
    float y;
    float pressure;
} NUV_ControllerTouchpadEvent;

typedef struct NUV_ControllerSensorEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    int32_t sensor;
    float data[3];
    uint64_t timestamp_us;
} NUV_ControllerSensorEvent;

/* which: device index for ADDED, device id for REMOVED. */
typedef struct NUV_AudioDeviceEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t which;
    uint8_t iscapture;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
} NUV_AudioDeviceEvent;

typedef struct NUV_TouchFingerEvent {
    uint32_t type;
    uint32_t timestamp;
    int64_t touchid;
    int64_t fingerid;
    float x;
    float y;
    float dx;
    float dy;
    float pressure;
    uint32_t windowid;
} NUV_TouchFingerEvent;

typedef struct NUV_MultiGestureEvent {
    uint32_t type;
    uint32_t timestamp;
    int64_t touchid;
    float dtheta;
    float ddist;
    float x;
    float y;
    uint16_t numfingers;
    uint16_t padding;
} NUV_MultiGestureEvent;

typedef struct NUV_DollarGestureEvent {
    uint32_t type;
    uint32_t timestamp;
    int64_t touchid;
    int64_t gestureid;
    uint32_t numfingers;
    float error;
    float x;
    float y;
} NUV_DollarGestureEvent;

/* file is allocated (or null); the application frees it with NUV_free. */
typedef struct NUV_DropEvent {
    uint32_t type;
    uint32_t timestamp;
    char *file;
    uint32_t windowid;
} NUV_DropEvent;

typedef struct NUV_SensorEvent {
    uint32_t type;
    uint32_t timestamp;
    int32_t which;
    float data[6];
    uint64_t timestamp_us;
} NUV_SensorEvent;

typedef struct NUV_QuitEvent {
    uint32_t type;
    uint32_t timestamp;
} NUV_QuitEvent;

typedef struct NUV_OSEvent {
    uint32_t type;
    uint32_t timestamp;
} NUV_OSEvent;

typedef struct NUV_UserEvent {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowid;
    int32_t code;
    void *data1;
    void *data2;
} NUV_UserEvent;

/* A window-system message: who sent it and one payload word. */
typedef struct NUV_SysWMmsg {
    NUV_version version;
    uint32_t subsystem;
    uint32_t data;
} NUV_SysWMmsg;

/* msg points at a copy owned by the queue; it stays valid until the next
   call that takes events (GET). */
typedef struct NUV_SysWMEvent {
    uint32_t type;
    uint32_t timestamp;
    NUV_SysWMmsg *msg;
} NUV_SysWMEvent;

typedef union NUV_Event {
    uint32_t type;
    NUV_CommonEvent common;
    NUV_DisplayEvent display;
    NUV_WindowEvent window;
    NUV_KeyboardEvent key;
    NUV_TextEditingEvent edit;
    NUV_TextEditingExtEvent editExt;
    NUV_TextInputEvent text;
    NUV_MouseMotionEvent motion;
    NUV_MouseButtonEvent button;
    NUV_MouseWheelEvent wheel;
    NUV_JoyAxisEvent jaxis;
    NUV_JoyBallEvent jball;
    NUV_JoyHatEvent jhat;
    NUV_JoyButtonEvent jbutton;
    NUV_JoyDeviceEvent jdevice;
    NUV_JoyBatteryEvent jbattery;
    NUV_ControllerAxisEvent caxis;
    NUV_ControllerButtonEvent cbutton;
    NUV_ControllerDeviceEvent cdevice;
    NUV_ControllerTouchpadEvent ctouchpad;
    NUV_ControllerSensorEvent csensor;
    NUV_AudioDeviceEvent adevice;
    NUV_SensorEvent sensor;
    NUV_QuitEvent quit;
    NUV_UserEvent user;
    NUV_SysWMEvent syswm;
    NUV_TouchFingerEvent tfinger;
    NUV_MultiGestureEvent mgesture;
    NUV_DollarGestureEvent dgesture;
    NUV_DropEvent drop;

    /* Fixes the record at 56 bytes on every ABI (applications built
       against these headers rely on it). */
    uint8_t padding[56];
} NUV_Event;

typedef enum NUV_eventaction {
    NUV_ADDEVENT = 0,
    NUV_PEEKEVENT = 1,
    NUV_GETEVENT = 2
} NUV_eventaction;

#define NUV_QUERY -1
#define NUV_IGNORE 0
#define NUV_DISABLE 0
#define NUV_ENABLE 1

/* Called on the pushing thread, never concurrently with another filter or
   watcher call. A filter's 0 drops the event; a watcher's result is
   ignored. */
typedef int (*NUV_EventFilter)(void *userdata, NUV_Event *event);

/* Makes the video driver, joysticks and sensors produce events.
   Thread: the application thread. */
NUV_DECLSPEC void NUV_PumpEvents(void);

/* ADD: queues numevents records; PEEK copies and GET takes up to numevents
   records whose type lies in [minType, maxType]. events may be null for
   PEEK and GET, which then count matches. Returns the number handled or -1
   (queue not started; GET sets the error). Thread: any. */
NUV_DECLSPEC int NUV_PeepEvents(NUV_Event *events, int numevents, NUV_eventaction action,
                                uint32_t minType, uint32_t maxType);

NUV_DECLSPEC NUV_bool NUV_HasEvent(uint32_t type);
NUV_DECLSPEC NUV_bool NUV_HasEvents(uint32_t minType, uint32_t maxType);
/* Drops queued events; strings they own (drop and long editing texts) are
   not freed. */
NUV_DECLSPEC void NUV_FlushEvent(uint32_t type);
NUV_DECLSPEC void NUV_FlushEvents(uint32_t minType, uint32_t maxType);

/* 1 when an event was taken (or, with null, is waiting), 0 when none.
   A poll cycle ends after the events queued when it began. */
NUV_DECLSPEC int NUV_PollEvent(NUV_Event *event);
NUV_DECLSPEC int NUV_WaitEvent(NUV_Event *event);
/* timeout_ms < 0 waits without limit; 0 on time-out or error. */
NUV_DECLSPEC int NUV_WaitEventTimeout(NUV_Event *event, int timeout_ms);

/* Stamps the record and queues it: 1 queued, 0 dropped by the filter,
   -1 on failure ("Event queue is full (%d events)", not started, or out
   of memory). The filter and the watchers run on the calling thread. */
NUV_DECLSPEC int NUV_PushEvent(NUV_Event *event);

/* Sets the filter and flushes the whole queue. */
NUV_DECLSPEC void NUV_SetEventFilter(NUV_EventFilter filter, void *userdata);
/* True when a filter is set; either pointer may be null. */
NUV_DECLSPEC NUV_bool NUV_GetEventFilter(NUV_EventFilter *filter, void **userdata);
/* Watchers are called, in the order added, for every event that passes the
   filter. A watcher may add or remove watchers from inside its call. */
NUV_DECLSPEC void NUV_AddEventWatch(NUV_EventFilter filter, void *userdata);
NUV_DECLSPEC void NUV_DelEventWatch(NUV_EventFilter filter, void *userdata);
/* Removes every queued event for which filter returns 0. */
NUV_DECLSPEC void NUV_FilterEvents(NUV_EventFilter filter, void *userdata);

/* state NUV_QUERY, NUV_DISABLE or NUV_ENABLE; returns the state before the
   call. Disabling a type drops its queued events. Thread: any. */
NUV_DECLSPEC uint8_t NUV_EventState(uint32_t type, int state);
#define NUV_GetEventState(type) NUV_EventState(type, NUV_QUERY)

/* First of numevents consecutive user types, or 0xFFFFFFFF when numevents
   is below 1 or the range is used up. Never undone. */
NUV_DECLSPEC uint32_t NUV_RegisterEvents(int numevents);

NUV_END_C_DECLS

#endif
