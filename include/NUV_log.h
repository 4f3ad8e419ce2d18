/* Logging by category and priority through one replaceable output function.
   The default output writes to the Android log (tag "NUV/<category>") and
   echoes to standard error. Thread: any; output calls are serialized. */
#ifndef NUV_log_h_
#define NUV_log_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

#define NUV_MAX_LOG_MESSAGE 4096

typedef enum NUV_LogCategory {
    /* Only this value is written out and the rest count up from it, so an entry inserted in the
       middle renumbers all that follow and breaks applications already compiled against them. */
    NUV_LOG_CATEGORY_APPLICATION = 0,
    NUV_LOG_CATEGORY_ERROR,
    NUV_LOG_CATEGORY_ASSERT,
    NUV_LOG_CATEGORY_SYSTEM,
    NUV_LOG_CATEGORY_AUDIO,
    NUV_LOG_CATEGORY_VIDEO,
    NUV_LOG_CATEGORY_RENDER,
    NUV_LOG_CATEGORY_INPUT,
    NUV_LOG_CATEGORY_TEST,
    /* The reserved run takes 9 to 18, so one can be renamed for a new library category without
       moving NUV_LOG_CATEGORY_CUSTOM from 19. */
    NUV_LOG_CATEGORY_RESERVED1,
    NUV_LOG_CATEGORY_RESERVED2,
    NUV_LOG_CATEGORY_RESERVED3,
    NUV_LOG_CATEGORY_RESERVED4,
    NUV_LOG_CATEGORY_RESERVED5,
    NUV_LOG_CATEGORY_RESERVED6,
    NUV_LOG_CATEGORY_RESERVED7,
    NUV_LOG_CATEGORY_RESERVED8,
    NUV_LOG_CATEGORY_RESERVED9,
    NUV_LOG_CATEGORY_RESERVED10,
    NUV_LOG_CATEGORY_CUSTOM
} NUV_LogCategory;

typedef enum NUV_LogPriority {
    /* Numbering starts at 1, so 0 is not a named priority. */
    NUV_LOG_PRIORITY_VERBOSE = 1,
    NUV_LOG_PRIORITY_DEBUG,
    NUV_LOG_PRIORITY_INFO,
    NUV_LOG_PRIORITY_WARN,
    NUV_LOG_PRIORITY_ERROR,
    NUV_LOG_PRIORITY_CRITICAL,
    /* One past the highest priority, 7 for six names, so a table of this size can be indexed
       directly by priority with slot 0 spare. */
    NUV_NUM_LOG_PRIORITIES
} NUV_LogPriority;

/* Runs on the thread that logged, under the output lock. */
typedef void (*NUV_LogOutputFunction)(void *userdata, int category, NUV_LogPriority priority,
                                      const char *message);

NUV_DECLSPEC void NUV_LogSetAllPriority(NUV_LogPriority priority);
/* category is a plain int, so values beyond the enum, such as NUV_LOG_CATEGORY_CUSTOM + 1 = 20,
   can be passed. */
NUV_DECLSPEC void NUV_LogSetPriority(int category, NUV_LogPriority priority);
NUV_DECLSPEC NUV_LogPriority NUV_LogGetPriority(int category);
NUV_DECLSPEC void NUV_LogResetPriorities(void);

NUV_DECLSPEC void NUV_Log(const char *fmt, ...) NUV_PRINTF_FORMAT(1, 2);
NUV_DECLSPEC void NUV_LogVerbose(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogDebug(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogInfo(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogWarn(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogError(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogCritical(int category, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC void NUV_LogMessage(int category, NUV_LogPriority priority, const char *fmt, ...)
    NUV_PRINTF_FORMAT(3, 4);
/* The 0 marks a va_list, whose arguments the compiler cannot match against fmt. The caller still
   owns ap and must call va_end on it. */
NUV_DECLSPEC void NUV_LogMessageV(int category, NUV_LogPriority priority, const char *fmt,
                                  va_list ap) NUV_PRINTF_FORMAT(3, 0);

NUV_DECLSPEC void NUV_LogGetOutputFunction(NUV_LogOutputFunction *callback, void **userdata);
/* callback and userdata are set as a pair; read both with NUV_LogGetOutputFunction first if they
   are to be restored later. */
NUV_DECLSPEC void NUV_LogSetOutputFunction(NUV_LogOutputFunction callback, void *userdata);

NUV_END_C_DECLS

#endif
