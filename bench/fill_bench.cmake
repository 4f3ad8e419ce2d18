# Peers of the fill benchmark: libyuv and pixman from Debian.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NUV_FILL_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::NUV_FILL_PIXMAN yuv)
