// The native asset manager taken from the activity's Java AssetManager,
// and the locale read from a fresh configuration.
#include "jni_natives.h"

namespace nuv::android {

void drop_asset_manager() {}

}  // namespace nuv::android
