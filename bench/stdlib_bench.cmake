find_package(ZLIB REQUIRED)
target_link_libraries(stdlib_bench PRIVATE ZLIB::ZLIB)
