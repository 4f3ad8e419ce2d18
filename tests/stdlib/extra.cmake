# zlib is the CRC-32 oracle. The armhf sysroot has no zlib, so the test
# falls back to its own independent formulation there.
find_package(ZLIB QUIET)
if(ZLIB_FOUND)
  target_link_libraries(test_stdlib PRIVATE ZLIB::ZLIB)
  target_compile_definitions(test_stdlib PRIVATE NUV_TEST_HAVE_ZLIB=1)
endif()
