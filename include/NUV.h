/* The whole public interface. */
#ifndef NUV_h_
#define NUV_h_

#include "NUV_stdinc.h"
#include "NUV_version.h"
#include "NUV_error.h"
#include "NUV_atomic.h"
#include "NUV_mutex.h"
#include "NUV_thread.h"
#include "NUV_hints.h"
#include "NUV_log.h"
#include "NUV_events.h"
#include "NUV_scancode.h"
#include "NUV_keycode.h"
#include "NUV_keyboard.h"
#include "NUV_mouse.h"
#include "NUV_touch.h"
#include "NUV_init.h"
#include "NUV_timer.h"
#include "NUV_endian.h"
#include "NUV_rwops.h"
#include "NUV_cpuinfo.h"
#include "NUV_loadso.h"
#include "NUV_filesystem.h"
#include "NUV_locale.h"
#include "NUV_power.h"
#include "NUV_misc.h"
#include "NUV_blendmode.h"
#include "NUV_pixels.h"
#include "NUV_rect.h"
#include "NUV_surface.h"

#endif
