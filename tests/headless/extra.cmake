# The frame checks reuse the BMP tests' decoders and comparisons.
target_sources(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bmp/bmp_support_helper.cpp)
