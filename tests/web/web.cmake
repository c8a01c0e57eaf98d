# The browser tests under CTest (label "web"): one test per behaviour, after
# a setup that installs their npm packages from the lock file (no browser
# download). They run one at a time: each drives a whole browser in real time.
find_program(NODE node REQUIRED)
find_program(NPM npm REQUIRED)
set(WEB_TEST_DIR ${PROJECT_SOURCE_DIR}/tests/web)
add_test(NAME web.npm-ci COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1
         ${NPM} ci --no-audit --no-fund --loglevel=error WORKING_DIRECTORY ${WEB_TEST_DIR})
set_tests_properties(web.npm-ci PROPERTIES FIXTURES_SETUP web_npm LABELS web TIMEOUT 300)
foreach(t first-frame piano-key parents-gate song-and-board settings-reload offline random-touches many-voices page-guards background resize bad-input damaged-files gesture-gate)
  add_test(NAME web.${t}
           COMMAND ${NODE} ${WEB_TEST_DIR}/run.js --web ${WIMBREL_WEB_DIR} --exe $<TARGET_FILE:wimbrel> ${t})
  set_tests_properties(web.${t} PROPERTIES FIXTURES_REQUIRED web_npm LABELS web RUN_SERIAL TRUE TIMEOUT 600
                       FAIL_REGULAR_EXPRESSION "^FAIL ")
endforeach()
