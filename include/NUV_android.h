/* Android-specific functions. On a phone the Java glue is the host glue's
   activity; these reach it through JNI. Thread: any thread; each attaches
   itself to the Java VM on first use. */
#ifndef NUV_android_h_
#define NUV_android_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* The calling thread's JNIEnv* (attached if needed), or null. */
NUV_DECLSPEC void *NUV_AndroidGetJNIEnv(void);
/* A new local reference to the activity object; the caller deletes it. */
NUV_DECLSPEC void *NUV_AndroidGetActivity(void);
/* "ro.build.version.sdk" as a number; 0 while it cannot be read. */
NUV_DECLSPEC int NUV_GetAndroidSDKVersion(void);
NUV_DECLSPEC NUV_bool NUV_IsAndroidTV(void);
NUV_DECLSPEC NUV_bool NUV_IsChromebook(void);
NUV_DECLSPEC NUV_bool NUV_IsDeXMode(void);
NUV_DECLSPEC void NUV_AndroidBackButton(void);

#define NUV_ANDROID_EXTERNAL_STORAGE_READ 0x01
#define NUV_ANDROID_EXTERNAL_STORAGE_WRITE 0x02

/* Paths are cached for the process; null with the error set on failure. */
NUV_DECLSPEC const char *NUV_AndroidGetInternalStoragePath(void);
NUV_DECLSPEC int NUV_AndroidGetExternalStorageState(void);
NUV_DECLSPEC const char *NUV_AndroidGetExternalStoragePath(void);
/* Blocks until the user answers; never call it from the Java UI thread. */
NUV_DECLSPEC NUV_bool NUV_AndroidRequestPermission(const char *permission);
NUV_DECLSPEC int NUV_AndroidShowToast(const char *message, int duration, int gravity, int xoffset,
                                      int yoffset);
/* Commands from 0x8000 up are the application's own; others give -1. */
NUV_DECLSPEC int NUV_AndroidSendMessage(uint32_t command, int param);

NUV_END_C_DECLS

#endif
