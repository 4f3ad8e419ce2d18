# libyuv is the independent converter the oracle tests compare with; it is
# a host package only, so cross builds run the model tests alone.
find_library(NUV_YUV_ORACLE_LIBRARY yuv)
find_path(NUV_YUV_ORACLE_INCLUDE libyuv.h)
if(NUV_YUV_ORACLE_LIBRARY AND NUV_YUV_ORACLE_INCLUDE)
  target_link_libraries(test_${name} PRIVATE ${NUV_YUV_ORACLE_LIBRARY})
  target_compile_definitions(test_${name} PRIVATE NUV_HAVE_LIBYUV=1)
endif()
