# Android (armeabi-v7a) configuration. The NDK is not available on the
# development machines, so this path is kept small: configure with
#   cmake -B build-android -DCMAKE_TOOLCHAIN_FILE=$NDK/build/cmake/android.toolchain.cmake \
#         -DANDROID_ABI=armeabi-v7a -DANDROID_PLATFORM=android-21 \
#         -C cmake/android.cmake
set(NUV_PLATFORM android CACHE STRING "" FORCE)
set(NUV_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(NUV_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
