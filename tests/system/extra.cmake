# A real shared object for the loader tests, built with the same toolchain
# (so the armhf suite loads an armhf object under qemu).
add_library(nuv_test_module MODULE ${CMAKE_CURRENT_LIST_DIR}/test_module.c)
set_target_properties(nuv_test_module PROPERTIES PREFIX "" C_VISIBILITY_PRESET default)
add_dependencies(test_system nuv_test_module)
target_compile_definitions(test_system PRIVATE
  NUV_TEST_MODULE_PATH="$<TARGET_FILE:nuv_test_module>")
