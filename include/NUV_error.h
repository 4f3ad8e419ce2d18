/* Per-thread error text. Every failing call stores a message here. */
#ifndef NUV_error_h_
#define NUV_error_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_errorcode {
    NUV_ENOMEM = 0,
    NUV_EFREAD = 1,
    NUV_EFWRITE = 2,
    NUV_EFSEEK = 3,
    NUV_UNSUPPORTED = 4,
    NUV_LASTERROR = 5
} NUV_errorcode;

/* Stores a printf-style message for the calling thread. Always returns -1;
   a null fmt changes nothing. Thread: any (the text is per thread). */
NUV_DECLSPEC int NUV_SetError(const char *fmt, ...) NUV_PRINTF_FORMAT(1, 2);
/* The calling thread's message, or "" when none is set. Never null. */
NUV_DECLSPEC const char *NUV_GetError(void);
/* Copies the message into dst (at most size - 1 characters and a NUL). */
NUV_DECLSPEC char *NUV_GetErrorMsg(char *dst, int size);
NUV_DECLSPEC void NUV_ClearError(void);
/* Stores the message of a code; always returns -1. */
NUV_DECLSPEC int NUV_Error(NUV_errorcode code);

#define NUV_OutOfMemory() NUV_Error(NUV_ENOMEM)
#define NUV_Unsupported() NUV_Error(NUV_UNSUPPORTED)
#define NUV_InvalidParamError(param) NUV_SetError("Parameter '%s' is invalid", (param))

NUV_END_C_DECLS

#endif
