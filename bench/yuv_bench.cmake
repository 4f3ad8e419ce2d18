# libyuv is the peer for every YUV conversion.
find_library(NUV_YUV_LIBRARY yuv REQUIRED)
target_link_libraries(${name} PRIVATE ${NUV_YUV_LIBRARY})
