/* Shared objects loaded at run time. Thread: any. */
#ifndef NUV_loadso_h_
#define NUV_loadso_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Handle or null with "Failed loading <path>: <loader's text>". */
NUV_DECLSPEC void *NUV_LoadObject(const char *sofile);
/* Also finds a symbol exported with a leading underscore. Null with
   "Failed loading <name>: <loader's text>". */
NUV_DECLSPEC void *NUV_LoadFunction(void *handle, const char *name);
/* Ignores null. */
NUV_DECLSPEC void NUV_UnloadObject(void *handle);

NUV_END_C_DECLS

#endif
