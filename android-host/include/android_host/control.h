/* The test control surface of the host stand-ins for the Android platform.
   Tests include this; the library never does. */
#ifndef NUV_ANDROID_HOST_CONTROL_H
#define NUV_ANDROID_HOST_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Log capture: every __android_log_* call is recorded in order. */
void android_host_log_clear(void);
int android_host_log_count(void);
/* Entry i (0 = oldest). Returns 0, or -1 when i is out of range. The strings
   stay valid until the next clear. */
int android_host_log_entry(int i, int *prio, const char **tag, const char **text);
/* Also echo each entry to standard error as "tag: text" (off by default). */
void android_host_log_echo(int on);

/* System properties: a null value removes the property. */
void android_host_set_property(const char *name, const char *value);
void android_host_clear_properties(void);

/* Assets: the folder whose files AAssetManager_open serves (copied, so the
   argument need not stay); null serves nothing. Names containing ".." or
   starting with "/" are never found, as in a package. */
void android_host_assets_set_root(const char *dir);
struct AAssetManager;
/* The manager AAssetManager_fromJava hands out, for tests without a VM. */
struct AAssetManager *android_host_asset_manager(void);
/* Assets opened and not yet closed. */
int android_host_assets_open_count(void);
/* Configuration: the locale AConfiguration reports (null or "" = unset),
   and whether AConfiguration_new fails. */
void android_host_set_locale(const char *language, const char *country);
void android_host_fail_configuration(int fail);

#ifdef __cplusplus
}
#endif

#endif
