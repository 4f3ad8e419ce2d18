/* Starting and stopping the library's subsystems, and identity queries. */
#ifndef NUV_init_h_
#define NUV_init_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

#define NUV_INIT_TIMER 0x00000001u
#define NUV_INIT_AUDIO 0x00000010u
#define NUV_INIT_VIDEO 0x00000020u /* implies NUV_INIT_EVENTS */
#define NUV_INIT_JOYSTICK 0x00000200u /* implies NUV_INIT_EVENTS */
#define NUV_INIT_HAPTIC 0x00001000u
#define NUV_INIT_GAMECONTROLLER 0x00002000u /* implies NUV_INIT_JOYSTICK */
#define NUV_INIT_EVENTS 0x00004000u
#define NUV_INIT_SENSOR 0x00008000u
#define NUV_INIT_EVERYTHING                                                          \
    (NUV_INIT_TIMER | NUV_INIT_AUDIO | NUV_INIT_VIDEO | NUV_INIT_EVENTS |            \
     NUV_INIT_JOYSTICK | NUV_INIT_HAPTIC | NUV_INIT_GAMECONTROLLER | NUV_INIT_SENSOR)

/* Takes one reference on each named subsystem (and those it implies),
   starting those not yet running. 0 on success; -1 with the error set, and
   then the call has released what it took. Fails until NUV_SetMainReady
   ran. Thread: the application's main thread. */
NUV_DECLSPEC int NUV_Init(uint32_t flags);
NUV_DECLSPEC int NUV_InitSubSystem(uint32_t flags);
/* Releases one reference on each named subsystem (and those it implies). */
NUV_DECLSPEC void NUV_QuitSubSystem(uint32_t flags);
/* The running subsystems among flags (0 asks for all). */
NUV_DECLSPEC uint32_t NUV_WasInit(uint32_t flags);
/* Stops everything and returns the library to its state before the first
   NUV_Init; hints are cleared. The library can be started again. */
NUV_DECLSPEC void NUV_Quit(void);

/* "Android". */
NUV_DECLSPEC const char *NUV_GetPlatform(void);
/* The activity's verdict; false without a Java VM. Thread: any. */
NUV_DECLSPEC NUV_bool NUV_IsTablet(void);

NUV_END_C_DECLS

#endif
