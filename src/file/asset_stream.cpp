// Streams over the application package's assets, through the NDK asset
// manager (the JNI bridge supplies the manager itself).
#include <android/asset_manager.h>

#include <cstdint>

#include "file_internal.h"
#include "internal.h"

namespace nuv::file {
namespace {

// Adapts an NDK asset to the stream operations. rw_from_asset opens the asset, fills in the
// function table and stores the handle in the stream, where each operation except the write finds
// it again through asset_of.
AAsset* asset_of(NUV_RWops* context) {
    return static_cast<AAsset*>(context->hidden.androidio.asset);
}

int64_t asset_size(NUV_RWops* context) { return AAsset_getLength64(asset_of(context)); }

int64_t asset_seek(NUV_RWops* context, int64_t offset, int whence) {
    // The asset manager takes the standard whence values, which ours equal.
    static_assert(NUV_RW_SEEK_SET == SEEK_SET && NUV_RW_SEEK_CUR == SEEK_CUR &&
                      NUV_RW_SEEK_END == SEEK_END,
                  "whence values are passed through");
    return AAsset_seek64(asset_of(context), offset, whence);
}

size_t asset_read(NUV_RWops* context, void* ptr, size_t size, size_t maxnum) {
    // Refuses a product that would wrap, and a zero size that would be divided by below.
    if (size == 0 || maxnum == 0 || maxnum > SIZE_MAX / size) return 0;
    int bytes = AAsset_read(asset_of(context), ptr, size * maxnum);
    // Counts whole items only: 10 bytes read at size 4 give 2. End of asset (0) and an error
    // (negative) both give 0.
    return bytes > 0 ? static_cast<size_t>(bytes) / size : 0;
}

size_t asset_write(NUV_RWops*, const void*, size_t, size_t) {
    set_error("Cannot write to Android package filesystem");
    return 0;
}

int asset_close(NUV_RWops* context) {
    // The handle lives inside the stream record, so it must be closed before the record is freed.
    AAsset_close(asset_of(context));
    NUV_FreeRW(context);
    return 0;
}

}  // namespace

NUV_RWops* rw_from_asset(AAssetManager* manager, const char* name) {
    NUV_RWops* stream = NUV_AllocRW();
    if (!stream) return nullptr;
    AAsset* asset = manager ? AAssetManager_open(manager, name, AASSET_MODE_UNKNOWN) : nullptr;
    // A null manager ends here too; the stream was allocated first and has to be released.
    if (!asset) {
        NUV_FreeRW(stream);
        return nullptr;
    }
    stream->size = asset_size;
    stream->seek = asset_seek;
    stream->read = asset_read;
    stream->write = asset_write;
    stream->close = asset_close;
    stream->type = NUV_RWOPS_JNIFILE;
    stream->hidden.androidio.asset = asset;
    return stream;
}

}  // namespace nuv::file
