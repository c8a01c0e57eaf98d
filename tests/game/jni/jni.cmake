# The JNI host bridge, tested against a real JVM. Needs the JDK's headers
# and javac at build time; libjvm is loaded when the test runs, so the test
# binary links without it and the tests skip when no JDK is found.
find_package(Java QUIET COMPONENTS Development)
# The JDK that javac belongs to (FindJNI misses Debian's layout at times).
if(Java_JAVAC_EXECUTABLE)
  get_filename_component(_javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(_jdk ${_javac_real} DIRECTORY)
  get_filename_component(_jdk ${_jdk} DIRECTORY)
  find_path(JAVA_INCLUDE_PATH jni.h HINTS ${_jdk}/include NO_DEFAULT_PATH)
  find_path(JAVA_INCLUDE_PATH2 jni_md.h HINTS ${_jdk}/include/linux NO_DEFAULT_PATH)
  find_library(JAVA_JVM_LIBRARY jvm HINTS ${_jdk}/lib/server NO_DEFAULT_PATH)
endif()
if(NOT JAVA_INCLUDE_PATH OR NOT JAVA_JVM_LIBRARY)
  find_package(JNI QUIET)
endif()
set(_jni_dir ${CMAKE_CURRENT_LIST_DIR})
if(TARGET game_tests AND Java_JAVAC_EXECUTABLE AND JAVA_INCLUDE_PATH AND JAVA_INCLUDE_PATH2 AND JAVA_JVM_LIBRARY)
  add_library(wimbrel_jni_host STATIC ${PROJECT_SOURCE_DIR}/platform/jni/JniHost.cpp)
  target_include_directories(wimbrel_jni_host PUBLIC ${PROJECT_SOURCE_DIR}/platform ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
  target_compile_options(wimbrel_jni_host PRIVATE ${WIMBREL_WARNINGS})
  target_link_libraries(wimbrel_jni_host PUBLIC wimbrel_game)

  set(_classes ${CMAKE_CURRENT_BINARY_DIR}/jni-classes)
  set(_java ${_jni_dir}/wimbrel/test/HostActivity.java ${_jni_dir}/wimbrel/test/BareHostActivity.java)
  add_custom_command(
    OUTPUT ${_classes}/wimbrel/test/HostActivity.class ${_classes}/wimbrel/test/BareHostActivity.class
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} -d ${_classes} ${_java}
    DEPENDS ${_java}
    COMMENT "javac: test host activity")
  add_custom_target(jni_test_classes DEPENDS ${_classes}/wimbrel/test/HostActivity.class)
  add_dependencies(game_tests jni_test_classes)
  target_link_libraries(game_tests PRIVATE wimbrel_jni_host ${CMAKE_DL_LIBS})
  target_compile_definitions(game_tests PRIVATE WIMBREL_HAVE_JNI=1
    WIMBREL_JNI_CLASSES="${_classes}" WIMBREL_LIBJVM="${JAVA_JVM_LIBRARY}")
else()
  message(STATUS "JNI host test: no JDK found, the test will skip")
endif()
