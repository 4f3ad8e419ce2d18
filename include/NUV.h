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
#include "NUV_audio.h"

#endif
