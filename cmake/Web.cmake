# The game for the browser, built with emscripten (emcmake cmake). Only
# header-only libraries from Debian here: the toolchain has no libpng,
# libdeflate, FreeType or pugixml, and its port cache cannot be fetched.
# Pictures: stb_image (and stb_image_write); glyphs: stb_truetype; particle
# plists: rapidxml; skeletons: nlohmann-json. docs/web.md says more.

set(WIMBREL_WEB_RESOURCES "" CACHE PATH "The generated resources to ship (the desktop build's resources folder)")
set(WIMBREL_APPICON "" CACHE FILEPATH "The desktop build's appicon program, for the home-screen icons")
set(WIMBREL_WEB_NOTICES "" CACHE FILEPATH "The desktop build's copyright file, shipped as notices.txt")

# -O2 (Debian's optimizer needs node-acorn and NODE_PATH=/usr/share/nodejs).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-O2")

# The system's header folders cannot go on emscripten's include path whole
# (their libc would shadow the toolchain's), so only these libraries are
# linked into a folder of their own.
set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
foreach(lib stb rapidxml nlohmann)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/install-deps")
  endif()
  if(NOT EXISTS ${WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

# As in the fuzz build: the gcc builds hold the code to its warnings, clang's
# extra ones stay warnings here.
list(APPEND WIMBREL_WARNINGS -Wno-error)

# Exceptions on: the skeleton and particle readers catch their parsers' errors.
# WebAssembly's own exceptions rather than emulated ones: smaller, faster code.
set(WEB_FLAGS -fwasm-exceptions)
add_compile_options(${WEB_FLAGS})
add_link_options(${WEB_FLAGS})

# The engine from its one source list (engine/CMakeLists.txt).
add_subdirectory(${PROJECT_SOURCE_DIR}/engine ${CMAKE_BINARY_DIR}/engine)

# The game as on the desktop: it needs nothing but the engine.
add_subdirectory(${PROJECT_SOURCE_DIR}/Classes ${CMAKE_BINARY_DIR}/Classes)

# The page's entry, with the desktop's keyboard play.
add_executable(wimbrel ${PROJECT_SOURCE_DIR}/platform/web/main.cpp
                       ${PROJECT_SOURCE_DIR}/platform/desktop/KeyboardPlay.cpp)
target_include_directories(wimbrel PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
target_compile_options(wimbrel PRIVATE ${WIMBREL_WARNINGS})
target_link_libraries(wimbrel PRIVATE wimbrel_game wimbrel_engine)
set_target_properties(wimbrel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The page's side of the backend: page services, sound, the microphone and
# the lasting files, each in a file of its own. All go into wimbrel.js, which
# is what the service worker keeps.
set(WEB_RUNTIME_DIR ${PROJECT_SOURCE_DIR}/engine/backend/web)
set(WEB_RUNTIME ${WEB_RUNTIME_DIR}/runtime.js ${WEB_RUNTIME_DIR}/audio.js ${WEB_RUNTIME_DIR}/capture.js
    ${WEB_RUNTIME_DIR}/lasting.js)
set_property(TARGET wimbrel APPEND PROPERTY LINK_DEPENDS ${WEB_RUNTIME})
target_link_options(wimbrel PRIVATE
  -sMAX_WEBGL_VERSION=1 -sMIN_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[FS,ccall,addRunDependency,removeRunDependency]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  # SHELL: so that CMake does not fold the repeated --pre-js into one.
  "SHELL:--pre-js ${WEB_RUNTIME_DIR}/runtime.js" "SHELL:--pre-js ${WEB_RUNTIME_DIR}/audio.js"
  "SHELL:--pre-js ${WEB_RUNTIME_DIR}/capture.js" "SHELL:--pre-js ${WEB_RUNTIME_DIR}/lasting.js")

# The page around it, the resource packs and the icons, into the build folder.
add_custom_target(web_page ALL
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/platform/web/make_page.py
          ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${WIMBREL_WEB_RESOURCES} ${WIMBREL_APPICON}
          ${WIMBREL_WEB_NOTICES}
  DEPENDS wimbrel
  COMMENT "Writing the page, its resource packs and its service worker")
