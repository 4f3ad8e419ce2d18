/* Host stand-in for the NDK's configuration header: the locale part. */
#ifndef NUV_HOST_ANDROID_CONFIGURATION_H
#define NUV_HOST_ANDROID_CONFIGURATION_H

#ifdef __cplusplus
extern "C" {
#endif

struct AAssetManager;
typedef struct AConfiguration AConfiguration;

AConfiguration *AConfiguration_new(void);
void AConfiguration_delete(AConfiguration *config);
void AConfiguration_fromAssetManager(AConfiguration *out, struct AAssetManager *am);
/* Two characters each, not NUL-terminated; 0 where unset. */
void AConfiguration_getLanguage(AConfiguration *config, char *outLanguage);
void AConfiguration_getCountry(AConfiguration *config, char *outCountry);

#ifdef __cplusplus
}
#endif

#endif
