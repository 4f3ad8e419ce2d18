/* Host stand-in: the native manager behind a Java AssetManager object. */
#ifndef ANDROID_ASSET_MANAGER_JNI_H
#define ANDROID_ASSET_MANAGER_JNI_H

#include <jni.h>

#include <android/asset_manager.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host has one package, so every non-null object gives the same manager;
   null gives null, as on a phone. */
AAssetManager *AAssetManager_fromJava(JNIEnv *env, jobject assetManager);

#ifdef __cplusplus
}
#endif

#endif
