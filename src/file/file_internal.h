// What the stream kinds share inside src/file. Nothing outside includes it.
#ifndef NUV_SRC_FILE_FILE_INTERNAL_H_
#define NUV_SRC_FILE_FILE_INTERNAL_H_

#include "NUV_rwops.h"

struct AAssetManager;

namespace nuv::file {

// A stream over one asset of the given manager, or null (no error text)
// when there is no manager or no such asset.
NUV_RWops* rw_from_asset(AAssetManager* manager, const char* name);

// fopen behind NUV_RWFromFile's file steps: null without an error text.
NUV_RWops* rw_from_path(const char* path, const char* mode);

int unknown_whence();

}  // namespace nuv::file

#endif
