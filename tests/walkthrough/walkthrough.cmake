# The "add a screen" recipe of docs/architecture.md, built as the doc says:
# its blocks are added to copies of the sources (extract.py), compiled with
# the project's warnings as errors into a game, an asset generator, a screen
# table and the tests a new screen must pass, all of their own. run.py opens
# the new screen from its menu button (label "walkthrough").
set(WALK_DOC ${PROJECT_SOURCE_DIR}/docs/architecture.md)
set(WALK_EXTRACT ${CMAKE_CURRENT_LIST_DIR}/extract.py)
set(WALK_DIR ${CMAKE_BINARY_DIR}/walkthrough)
set(WALK_PYTHON /usr/bin/python3)
# A new block in the doc may name other files: configure again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WALK_DOC} ${WALK_EXTRACT})
execute_process(COMMAND ${WALK_PYTHON} ${WALK_EXTRACT} ${WALK_DOC} ${PROJECT_SOURCE_DIR} ${WALK_DIR}/src --list
                OUTPUT_VARIABLE _walk_files OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _walk_rc)
if(NOT _walk_rc EQUAL 0)
  message(FATAL_ERROR "the doc's screen recipe cannot be read: ${_walk_rc}")
endif()
string(REPLACE "\n" ";" _walk_files "${_walk_files}")

set(_walk_outputs)
set(_walk_changed)
set(_walk_game)
set(_walk_assetgen)
foreach(f ${_walk_files})
  list(APPEND _walk_outputs ${WALK_DIR}/src/${f})
  if(EXISTS ${PROJECT_SOURCE_DIR}/${f})
    list(APPEND _walk_changed ${PROJECT_SOURCE_DIR}/${f})
  endif()
  if(f MATCHES "^Classes/.*\\.cpp$")
    list(APPEND _walk_game ${WALK_DIR}/src/${f})
  elseif(f MATCHES "^tools/assetgen/src/.*\\.cpp$")
    list(APPEND _walk_assetgen ${WALK_DIR}/src/${f})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${_walk_outputs}
  COMMAND ${WALK_PYTHON} ${WALK_EXTRACT} ${WALK_DOC} ${PROJECT_SOURCE_DIR} ${WALK_DIR}/src
  DEPENDS ${WALK_DOC} ${WALK_EXTRACT} ${_walk_changed}
  COMMENT "walkthrough: the screen recipe of docs/architecture.md")

# The objects come first at the link, so the changed copies stand in for
# the library's own (a static library's member is taken only for a symbol
# nothing before it defines).
add_executable(walkthrough_wimbrel ${PROJECT_SOURCE_DIR}/platform/desktop/main.cpp ${_walk_game})
target_include_directories(walkthrough_wimbrel BEFORE PRIVATE ${WALK_DIR}/src/Classes)
target_compile_options(walkthrough_wimbrel PRIVATE ${WIMBREL_WARNINGS} -Werror)
target_compile_definitions(walkthrough_wimbrel PRIVATE WIMBREL_VERSION="${PROJECT_VERSION}"
                                                       WIMBREL_RESOURCES_FROM_BIN="resources")
target_link_libraries(walkthrough_wimbrel PRIVATE wimbrel_driver wimbrel_game wimbrel_backends)
set_target_properties(walkthrough_wimbrel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WALK_DIR})

add_executable(walkthrough_screentable ${PROJECT_SOURCE_DIR}/tools/screentable/main.cpp ${_walk_game})
target_include_directories(walkthrough_screentable BEFORE PRIVATE ${WALK_DIR}/src/Classes)
target_compile_options(walkthrough_screentable PRIVATE ${WIMBREL_WARNINGS} -Werror)
target_link_libraries(walkthrough_screentable PRIVATE wimbrel_game)
set_target_properties(walkthrough_screentable PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WALK_DIR})

add_executable(walkthrough_assetgen ${PROJECT_SOURCE_DIR}/tools/assetgen/main.cpp ${_walk_assetgen})
target_compile_options(walkthrough_assetgen PRIVATE ${WIMBREL_WARNINGS} -Werror)
target_link_libraries(walkthrough_assetgen PRIVATE assetgen_core)
set_target_properties(walkthrough_assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WALK_DIR})

# The recipe's pictures and sounds beside the build's, and the game's code
# with the recipe in it, for the tests below.
set(WALK_STAMP ${WALK_DIR}/prepared.stamp)
add_custom_command(
  OUTPUT ${WALK_STAMP}
  COMMAND ${WALK_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/run.py --prepare --build ${CMAKE_BINARY_DIR} --walk ${WALK_DIR}
          --source ${PROJECT_SOURCE_DIR} ${_walk_files}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/run.py walkthrough_assetgen assetgen ${WIMBREL_RESOURCES_DIR}/bg.png
          ${_walk_outputs}
  COMMENT "walkthrough: the recipe's assets")
add_custom_target(walkthrough_prepared ALL DEPENDS ${WALK_STAMP})
if(TARGET assets)
  add_dependencies(walkthrough_prepared assets screens_json)
endif()

# The tests that hold a screen's facts together, built with the recipe in:
# the loading screen's routes and the unknown level, the table, the menu,
# the buttons' room, the manifest's coverage of the code, the sound levels.
set(_walk_test_sources
    ${PROJECT_SOURCE_DIR}/tests/game/LoadingScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/game/ScreenTableTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/game/MainScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/tools/PictureAssetTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/tools/ManifestTest.cpp ${PROJECT_SOURCE_DIR}/tests/tools/SoundLevelTest.cpp)
add_executable(walkthrough_tests ${_walk_test_sources} ${_walk_game} ${_walk_assetgen})
target_include_directories(walkthrough_tests BEFORE PRIVATE ${WALK_DIR}/src/Classes)
target_include_directories(walkthrough_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(walkthrough_tests PRIVATE ${WIMBREL_WARNINGS} -Werror)
target_compile_definitions(walkthrough_tests PRIVATE
  WIMBREL_TEST_RESOURCES="${WALK_DIR}/resources"
  WIMBREL_SOURCE_DIR="${WALK_DIR}/tree"
  WIMBREL_BINARY_DIR="${CMAKE_BINARY_DIR}"
  WIMBREL_ASSETGEN="$<TARGET_FILE:walkthrough_assetgen>")
target_link_libraries(walkthrough_tests PRIVATE wimbrel_game wimbrel_backends assetgen_core PkgConfig::PUGIXML
                                                nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
set_target_properties(walkthrough_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WALK_DIR})
add_dependencies(walkthrough_tests walkthrough_prepared)

add_test(NAME walkthrough.add-a-screen
         COMMAND ${WALK_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/run.py --source ${PROJECT_SOURCE_DIR}
                 --build ${CMAKE_BINARY_DIR} --walk ${WALK_DIR} ${_walk_files})
add_test(NAME walkthrough.tests
         COMMAND walkthrough_tests
                 --gtest_filter=Levels/LoadingRouteTest.*:Levels/LoadingHoldTest.*:ScreenTable*:MainScreenTest.*:Buttons/LevelButtonTest.*:Pictures.ButtonsStayClearOfTheirNeighbours:Manifest.CoversEveryNameTheGameCodeLoads:SoundLevels.EveryFileIsAtItsGroupsLevel)
set_tests_properties(walkthrough.add-a-screen walkthrough.tests PROPERTIES LABELS walkthrough TIMEOUT 300)
