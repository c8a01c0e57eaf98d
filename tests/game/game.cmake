# Extra wiring of game_tests: the headless driver (its script language and
# the `wimbrel` binary the end-to-end tests run) and the JNI host bridge.
if(TARGET game_tests AND TARGET wimbrel_driver)
  target_link_libraries(game_tests PRIVATE wimbrel_driver)
  add_dependencies(game_tests wimbrel)
  target_compile_definitions(game_tests PRIVATE WIMBREL_EXE="$<TARGET_FILE:wimbrel>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jni/jni.cmake)
