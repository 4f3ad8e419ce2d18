/* Host stand-in for the NDK asset manager: serves the files of a folder that
   a test names (android_host_assets_set_root) as the application's assets. */
#ifndef ANDROID_ASSET_MANAGER_H
#define ANDROID_ASSET_MANAGER_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct AAssetManager;
typedef struct AAssetManager AAssetManager;
struct AAssetDir;
typedef struct AAssetDir AAssetDir;
struct AAsset;
typedef struct AAsset AAsset;

enum {
    AASSET_MODE_UNKNOWN = 0,
    AASSET_MODE_RANDOM = 1,
    AASSET_MODE_STREAMING = 2,
    AASSET_MODE_BUFFER = 3
};

/* Null when the asset does not exist (or names a folder). */
AAsset *AAssetManager_open(AAssetManager *mgr, const char *filename, int mode);
/* Files (not folders) directly inside dirName; "" is the top. */
AAssetDir *AAssetManager_openDir(AAssetManager *mgr, const char *dirName);
const char *AAssetDir_getNextFileName(AAssetDir *assetDir);
void AAssetDir_rewind(AAssetDir *assetDir);
void AAssetDir_close(AAssetDir *assetDir);

/* Bytes read, 0 at the end of the asset, negative on error. */
int AAsset_read(AAsset *asset, void *buf, size_t count);
/* New position, or -1 (position unchanged) for a bad whence or a target
   outside [0, length]. */
off_t AAsset_seek(AAsset *asset, off_t offset, int whence);
int64_t AAsset_seek64(AAsset *asset, int64_t offset, int whence);
void AAsset_close(AAsset *asset);
const void *AAsset_getBuffer(AAsset *asset);
off_t AAsset_getLength(AAsset *asset);
int64_t AAsset_getLength64(AAsset *asset);
off_t AAsset_getRemainingLength(AAsset *asset);
int64_t AAsset_getRemainingLength64(AAsset *asset);
int AAsset_isAllocated(AAsset *asset);

#ifdef __cplusplus
}
#endif

#endif
