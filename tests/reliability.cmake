# The monkey soak, as tests of their own: `wimbrel --headless --monkey`
# (platform/desktop/Monkey.h, docs/reliability.md). Five seeds of twenty
# virtual minutes each; a failing seed prints its replay command and the
# last journal lines, and leaves its whole journal in the build folder.
if(TARGET wimbrel)
  set(WIMBREL_SOAK_MINUTES 20 CACHE STRING "Virtual minutes of each soak test")
  set(WIMBREL_SOAK_SEEDS 1 2 3 4 5 CACHE STRING "Seeds of the soak tests")
  foreach(seed ${WIMBREL_SOAK_SEEDS})
    add_test(NAME soak.seed${seed}
             COMMAND wimbrel --headless --monkey ${WIMBREL_SOAK_MINUTES} --seed ${seed}
                     --journal ${CMAKE_BINARY_DIR}/soak-seed${seed}.jsonl)
    # The folder's test environment (TestEnvironment.cmake) applies.
    set_tests_properties(soak.seed${seed} PROPERTIES LABELS soak TIMEOUT 1800)
  endforeach()
endif()

# The window with no sound device, under a virtual X server.
if(TARGET wimbrel)
  add_test(NAME nodisplay.window
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/no-display-window.sh $<TARGET_FILE:wimbrel>
                   ${CMAKE_BINARY_DIR}/nodisplay-window)
  set_tests_properties(nodisplay.window PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "ASAN_OPTIONS=${WIMBREL_SANITIZER_OPTIONS_NO_LEAKS}")
endif()

find_program(WIMBREL_XVFB_RUN xvfb-run)
if(TARGET wimbrel AND WIMBREL_XVFB_RUN)
  add_test(NAME nosound.window
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/no-sound-window.sh $<TARGET_FILE:wimbrel>
                   ${CMAKE_BINARY_DIR}/nosound-window)
  set_tests_properties(nosound.window PROPERTIES TIMEOUT 120
    ENVIRONMENT "ASAN_OPTIONS=${WIMBREL_SANITIZER_OPTIONS_NO_LEAKS}")
endif()

# F11 in a window on an X server with no window manager: the drawn frame
# stays the window's real size.
if(TARGET engine_tests AND WIMBREL_XVFB_RUN)
  add_test(NAME window.fullscreen
           COMMAND ${WIMBREL_XVFB_RUN} -a -s "-screen 0 1280x800x24"
                   $<TARGET_FILE:engine_tests> --gtest_filter=WindowFullscreen.*)
  set_tests_properties(window.fullscreen PROPERTIES TIMEOUT 120
    ENVIRONMENT "SDL_VIDEODRIVER=x11;ASAN_OPTIONS=${WIMBREL_SANITIZER_OPTIONS_NO_LEAKS}")
endif()

# Frames drawn by boxes in a real window: what the X server shows equals a
# whole redraw, by each way the window keeps its pixels. The cases open and
# close windows one after another: -noreset keeps the server from resetting
# when the last one closes, which a busy machine let the next case meet
# ("x11 not available").
if(TARGET engine_tests AND WIMBREL_XVFB_RUN)
  add_test(NAME window.damage
           COMMAND ${WIMBREL_XVFB_RUN} -a -s "-screen 0 1024x768x24 -noreset"
                   $<TARGET_FILE:engine_tests> --gtest_filter=Ways/WindowDamage.*)
  set_tests_properties(window.damage PROPERTIES TIMEOUT 120
    ENVIRONMENT "SDL_VIDEODRIVER=x11;ASAN_OPTIONS=${WIMBREL_SANITIZER_OPTIONS_NO_LEAKS}")
endif()
