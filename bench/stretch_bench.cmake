# Peer of the stretch benchmark: pixman from Debian.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NUV_STRETCH_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::NUV_STRETCH_PIXMAN)
