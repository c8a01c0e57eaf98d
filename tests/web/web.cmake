# The browser tests under CTest (label "web"): one test per behaviour. They
# run one at a time: each drives a whole browser in real time.
find_program(NODE node REQUIRED)
set(WEB_TEST_DIR ${PROJECT_SOURCE_DIR}/tests/web)
foreach(t first-frame piano-key parents-gate song-and-board settings-reload offline random-touches many-voices page-guards background resize bad-input damaged-files gesture-gate
       slow-network broken-downloads damaged-cache update deploy-mid-load density test-hook manifest-notices
       damaged-store-kept glyph-atlas-pages long-effect-refused
       upright-phone phone-turns context-loss frames-by-boxes hidden-page sound-comes-back canvas-and-code audio-contract
       voices-record voices-script-processor voices-update voices-delete-all voices-refused voices-no-microphone voices-quota voices-damaged-entry)
  add_test(NAME web.${t}
           COMMAND ${NODE} ${WEB_TEST_DIR}/run.js --web ${WIMBREL_WEB_DIR} --exe $<TARGET_FILE:wimbrel> ${t})
  set_tests_properties(web.${t} PROPERTIES LABELS web RUN_SERIAL TRUE TIMEOUT 600
                       FAIL_REGULAR_EXPRESSION "^FAIL ")
endforeach()
