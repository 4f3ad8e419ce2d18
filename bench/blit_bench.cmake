# Peers for the blitters: pixman's compositing and libyuv's conversions.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_library(NUV_YUV_LIBRARY yuv REQUIRED)
target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN ${NUV_YUV_LIBRARY})
