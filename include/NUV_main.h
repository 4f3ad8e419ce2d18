/* Include this in the file that holds the application's main(). On Android
   the Java glue loads the application library and calls its entry function
   (named NUV_main by default) with "app_process" as the first argument. */
#ifndef NUV_main_h_
#define NUV_main_h_

#include "NUV_stdinc.h"

#ifndef NUV_MAIN_HANDLED
#define main NUV_main
#endif

NUV_BEGIN_C_DECLS

typedef int (*NUV_main_func)(int argc, char *argv[]);

/* The application's entry point; the JNI bridge calls it. */
extern __attribute__((visibility("default"))) int NUV_main(int argc, char *argv[]);

/* Marks the library as started by a proper host; NUV_Init refuses to run
   before this. The JNI bridge calls it. */
NUV_DECLSPEC void NUV_SetMainReady(void);

NUV_END_C_DECLS

#endif
