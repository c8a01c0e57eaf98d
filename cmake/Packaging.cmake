# Installing and packaging for Debian: `cpack -G DEB` in the build folder
# makes wimbrel_<version>_<arch>.deb with
#   /usr/games/wimbrel                                 the game
#   /usr/share/wimbrel/resources/                      its generated pictures and sounds
#   /usr/share/applications/wimbrel.desktop            the menu entry
#   /usr/share/icons/hicolor/256x256/apps/wimbrel.png  its icon
# The game finds its resources from its own place (../share/wimbrel/resources
# next to the binary's folder), so the unpacked tree runs wherever it lies.

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/appicon ${CMAKE_BINARY_DIR}/tools/appicon)

# Installing (and so cpack) takes what the build made and builds nothing: the
# package test runs inside ctest, after the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS wimbrel RUNTIME DESTINATION games)
install(DIRECTORY ${WIMBREL_RESOURCES_DIR}/ DESTINATION share/wimbrel/resources)
install(FILES ${PROJECT_SOURCE_DIR}/platform/linux/wimbrel.desktop DESTINATION share/applications)
install(FILES ${WIMBREL_ICON} DESTINATION share/icons/hicolor/256x256/apps)

# The package's copyright file carries the notices of what the generated
# resources are made with: flite, whose voice reads every spoken clip (a
# build-time tool: only its output ships), the Fluid (R3) SoundFont, whose
# recorded instruments play every note and tune, and the DejaVu font.
set(WIMBREL_COPYRIGHT_PARTS /usr/share/doc/flite1-dev/copyright /usr/share/doc/fluid-soundfont-gm/copyright
                            /usr/share/doc/fonts-dejavu-core/copyright)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WIMBREL_COPYRIGHT_PARTS})
file(READ /usr/share/doc/flite1-dev/copyright FLITE_COPYRIGHT)
file(READ /usr/share/doc/fluid-soundfont-gm/copyright FLUID_COPYRIGHT)
file(READ /usr/share/doc/fonts-dejavu-core/copyright DEJAVU_COPYRIGHT)
file(WRITE ${CMAKE_BINARY_DIR}/copyright
"Wimbrel: a music and early-learning game for small children.

The spoken clips in /usr/share/wimbrel/resources were made with CMU Flite
(its cmu_us_rms and cmu_us_awb voices) when the package was built, and the
instrument notes and tunes were rendered from the Fluid (R3) General MIDI
SoundFont. Their notices follow.

----------------------------------------------------------------------------
CMU Flite (Debian's flite1-dev copyright file)
----------------------------------------------------------------------------
${FLITE_COPYRIGHT}

----------------------------------------------------------------------------
Fluid (R3) SoundFont (Debian's fluid-soundfont-gm copyright file)
----------------------------------------------------------------------------
${FLUID_COPYRIGHT}

----------------------------------------------------------------------------
DejaVu fonts (ARLRDBD.TTF is DejaVu Sans Bold; Debian's fonts-dejavu-core
copyright file)
----------------------------------------------------------------------------
${DEJAVU_COPYRIGHT}")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION share/doc/wimbrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Wimbrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music and early-learning game for small children")
set(CPACK_PACKAGE_DESCRIPTION
    "A toy piano, a xylophone and a drum kit, 31 nursery songs to play along with, and picture boards for letters, numbers and animals that speak. Parents reach the settings through a small arithmetic gate.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Wimbrel developers <wimbrel@localhost>")
# The library packages the binary links against, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers are loaded at run time, not linked: name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0")
include(CPack)

if(WIMBREL_TESTS AND NOT WIMBREL_SANITIZE)
  # Builds the package, unpacks it into an empty folder and plays the
  # unpacked binary headless against the unpacked resources.
  add_test(NAME DebPackage.InstallsAndRuns
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/deb-package-test.sh
                   ${CMAKE_BINARY_DIR} $<TARGET_FILE:assetgen>)
  set_tests_properties(DebPackage.InstallsAndRuns PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;LP_NUM_THREADS=1")
endif()
