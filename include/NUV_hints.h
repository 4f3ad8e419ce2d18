/* Hints: named string settings with priorities; the process environment
   supplies them too and wins unless a value is set with NUV_HINT_OVERRIDE.
   Thread: hints are set, read and watched from one thread at a time. */
#ifndef NUV_hints_h_
#define NUV_hints_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_HintPriority {
    NUV_HINT_DEFAULT = 0,
    NUV_HINT_NORMAL = 1,
    NUV_HINT_OVERRIDE = 2
} NUV_HintPriority;

/* Called on the thread that changes the hint, before the store changes. */
typedef void (*NUV_HintCallback)(void *userdata, const char *name, const char *old_value,
                                 const char *new_value);

NUV_DECLSPEC NUV_bool NUV_SetHintWithPriority(const char *name, const char *value,
                                              NUV_HintPriority priority);
NUV_DECLSPEC NUV_bool NUV_SetHint(const char *name, const char *value);
NUV_DECLSPEC NUV_bool NUV_ResetHint(const char *name);
NUV_DECLSPEC void NUV_ResetHints(void);
/* Valid until the hint next changes; null when unset. */
NUV_DECLSPEC const char *NUV_GetHint(const char *name);
NUV_DECLSPEC NUV_bool NUV_GetHintBoolean(const char *name, NUV_bool default_value);
NUV_DECLSPEC void NUV_AddHintCallback(const char *name, NUV_HintCallback callback,
                                      void *userdata);
NUV_DECLSPEC void NUV_DelHintCallback(const char *name, NUV_HintCallback callback,
                                      void *userdata);
NUV_DECLSPEC void NUV_ClearHints(void);

NUV_END_C_DECLS

#endif
