# Installing and packaging for Debian: `cmake --install` puts the game under
# the prefix, and `cpack -G DEB` in the build folder makes
# wimbrel_<version>_<arch>.deb from the same rules:
#   games/wimbrel                                the game (WIMBREL_INSTALL_GAMEDIR)
#   share/wimbrel/resources/                     its generated pictures and sounds
#   share/applications/wimbrel.desktop           the menu entry
#   share/metainfo/org.wimbrel.Wimbrel.metainfo.xml   what software centres list
#   share/icons/hicolor/<N>x<N>/apps/wimbrel.png its icons, 16 to 512
#   share/man/man6/wimbrel.6.gz                  the manual page
#   share/doc/wimbrel/copyright, changelog.gz    the notices and the history
# The game finds its resources from its own place (the path from its folder
# to share/wimbrel/resources), so the tree runs wherever it lies.

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/appicon ${CMAKE_BINARY_DIR}/tools/appicon)

# Installing (and so cpack) takes what the build made and builds nothing: the
# package test runs inside ctest, after the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(WIMBREL_MAINTAINER "Wimbrel developers <developers@wimbrel.org>"
    CACHE STRING "The package's Maintainer field (the project's address)")
set(WIMBREL_LINUX_DIR ${PROJECT_SOURCE_DIR}/platform/linux)
set(WIMBREL_APP_ID org.wimbrel.Wimbrel)

# --- notices -------------------------------------------------------------------
# The package's copyright file, in Debian's machine-readable form (DEP-5):
# our code under the MIT licence, then what the generated files are made
# from. The same file is the browser build's notices. A new source is one
# more wimbrel_notice() call: sources that name the same files share one
# Files paragraph (their licences joined with "and"), and each licence's
# text is a paragraph of its own after them.
set(WIMBREL_COPYRIGHT_PARTS)
set(WIMBREL_NOTICE_GROUPS)
set(WIMBREL_NOTICE_LICENSES)
# wimbrel_notice(FILES patterns... COPYRIGHT lines... LICENSE name TEXT file COMMENT text)
# The licence text is the source's own Debian copyright file, word for word.
# (No semicolon in COMMENT: CMake would split the text there.)
function(wimbrel_notice)
  cmake_parse_arguments(N "" "LICENSE;TEXT;COMMENT" "FILES;COPYRIGHT" ${ARGN})
  list(JOIN N_FILES " " _files)
  string(MD5 _group "${_files}")
  if(NOT _group IN_LIST WIMBREL_NOTICE_GROUPS)
    set(WIMBREL_NOTICE_GROUPS ${WIMBREL_NOTICE_GROUPS} ${_group} PARENT_SCOPE)
    list(JOIN N_FILES "\n " _lines)
    set_property(GLOBAL PROPERTY WIMBREL_NOTICE_${_group}_FILES "${_lines}")
  endif()
  set_property(GLOBAL APPEND PROPERTY WIMBREL_NOTICE_${_group}_COPYRIGHT ${N_COPYRIGHT})
  set_property(GLOBAL APPEND PROPERTY WIMBREL_NOTICE_${_group}_LICENSE ${N_LICENSE})
  set_property(GLOBAL APPEND_STRING PROPERTY WIMBREL_NOTICE_${_group}_COMMENT "\n ${N_COMMENT}")
  if(NOT N_LICENSE IN_LIST WIMBREL_NOTICE_LICENSES)
    set(WIMBREL_NOTICE_LICENSES ${WIMBREL_NOTICE_LICENSES} ${N_LICENSE} PARENT_SCOPE)
    set_property(GLOBAL PROPERTY WIMBREL_NOTICE_TEXT_${N_LICENSE} ${N_TEXT})
  endif()
  set(WIMBREL_COPYRIGHT_PARTS ${WIMBREL_COPYRIGHT_PARTS} ${N_TEXT} PARENT_SCOPE)
endfunction()

# A file's text as DEP-5 continuation lines: one space in front, an empty
# line as " .".
function(wimbrel_dep5_text file out)
  file(READ ${file} _text)
  string(REGEX REPLACE "[ \t]+\n" "\n" _text "${_text}")
  string(REGEX REPLACE "\n+$" "" _text "${_text}")
  # Keep CMake's list separator out of the text while splitting it in lines.
  string(REPLACE ";" "\\;" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_body "")
  foreach(_line IN LISTS _lines)
    if(_line STREQUAL "")
      string(APPEND _body "\n .")
    else()
      string(APPEND _body "\n ${_line}")
    endif()
  endforeach()
  set(${out} "${_body}" PARENT_SCOPE)
endfunction()

set(_res usr/share/wimbrel/resources)
wimbrel_notice(
  FILES ${_res}/ARLRDBD.TTF ${_res}/ARLRDBD_LICENSE.txt ${_res}/font.fnt ${_res}/font.png
  COPYRIGHT "2003 Bitstream, Inc. Bitstream Vera is a trademark of Bitstream, Inc."
            "DejaVu changes are in the public domain."
  LICENSE bitstream-vera
  TEXT /usr/share/doc/fonts-dejavu-core/copyright
  COMMENT "ARLRDBD.TTF is DejaVu Sans Bold (fonts-dejavu-core), unchanged under
 the name the game loads. font.fnt and font.png are rendered from DejaVu Sans
 Condensed Bold (fonts-dejavu-extra, the same licence).")
wimbrel_notice(
  FILES ${_res}/*.mp3
  COPYRIGHT "2026-2027 The Wimbrel developers"
  LICENSE Expat
  TEXT ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "The sounds are made by Wimbrel's own generator when the package is
 built.")
wimbrel_notice(
  FILES ${_res}/*.mp3
  COPYRIGHT "1999-2001 Language Technologies Institute, Carnegie Mellon University"
            "1998-2001 Carnegie Mellon University and CSTR, University of Edinburgh"
  LICENSE flite
  TEXT /usr/share/doc/flite1-dev/copyright
  COMMENT "The spoken clips (letters, numbers, animal names, words of praise) are
 read by CMU Flite's cmu_us_rms voice, the letters board's by its
 cmu_us_awb voice. Flite is a build tool only: its output
 ships.")
# The sampled instrument notes: the generator renders every note and tune
# from this SoundFont (the build stops without it).
wimbrel_notice(
  FILES ${_res}/*.mp3
  COPYRIGHT "2000-2002, 2008 Frank Wen" "2008 Toby Smithe"
  LICENSE fluid-soundfont
  TEXT /usr/share/doc/fluid-soundfont-gm/copyright
  COMMENT "The instrument notes, tunes and music are rendered from FluidR3_GM.sf2
 (fluid-soundfont-gm).")

set(_stanzas "")
foreach(_group IN LISTS WIMBREL_NOTICE_GROUPS)
  foreach(_field FILES COPYRIGHT LICENSE COMMENT)
    get_property(_${_field} GLOBAL PROPERTY WIMBREL_NOTICE_${_group}_${_field})
  endforeach()
  list(JOIN _COPYRIGHT "\n " _COPYRIGHT)
  list(JOIN _LICENSE " and " _LICENSE)
  string(APPEND _stanzas "\nFiles: ${_FILES}\nCopyright: ${_COPYRIGHT}\nLicense: ${_LICENSE}\nComment:${_COMMENT}\n")
endforeach()
foreach(_license IN LISTS WIMBREL_NOTICE_LICENSES)
  get_property(_text GLOBAL PROPERTY WIMBREL_NOTICE_TEXT_${_license})
  wimbrel_dep5_text(${_text} _body)
  string(APPEND _stanzas "\nLicense: ${_license}${_body}\n")
endforeach()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WIMBREL_COPYRIGHT_PARTS})
file(WRITE ${CMAKE_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Wimbrel
Upstream-Contact: ${WIMBREL_MAINTAINER}
Comment: A music and early-learning game for small children. The pictures,
 sounds and fonts in ${_res} are generated when the
 package is built; the paragraphs after the first name what they are made
 from. Each licence text from another project is that project's Debian
 copyright file, word for word.

Files: *
Copyright: 2026-2027 The Wimbrel developers
License: Expat
${_stanzas}")

# --- generated documents ---------------------------------------------------------
# Compressed as Debian wants them: gzip -9n, no name or time inside.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(WIMBREL_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
file(STRINGS ${WIMBREL_LINUX_DIR}/changelog _changelog_top LIMIT_COUNT 1)
if(NOT _changelog_top MATCHES "^wimbrel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "platform/linux/changelog starts with '${_changelog_top}', "
                      "not an entry for version ${PROJECT_VERSION}")
endif()
set(_docs)
foreach(_doc changelog wimbrel.6)
  add_custom_command(
    OUTPUT ${WIMBREL_DOC_DIR}/${_doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WIMBREL_DOC_DIR}
    COMMAND ${GZIP_EXECUTABLE} -9nc ${WIMBREL_LINUX_DIR}/${_doc} > ${WIMBREL_DOC_DIR}/${_doc}.gz
    DEPENDS ${WIMBREL_LINUX_DIR}/${_doc}
    COMMENT "gzip: ${_doc}.gz")
  list(APPEND _docs ${WIMBREL_DOC_DIR}/${_doc}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${_docs})

# --- install rules ------------------------------------------------------------------
install(TARGETS wimbrel RUNTIME DESTINATION ${WIMBREL_INSTALL_GAMEDIR})
install(DIRECTORY ${WIMBREL_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wimbrel/resources)
# Exec=wimbrel: the command on PATH, wherever the prefix is.
install(FILES ${WIMBREL_LINUX_DIR}/wimbrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WIMBREL_LINUX_DIR}/${WIMBREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${WIMBREL_ICON_SIZES})
  install(FILES ${WIMBREL_ICON_DIR}/${size}x${size}/wimbrel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${WIMBREL_DOC_DIR}/wimbrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${WIMBREL_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian's remaining notes on the package, each explained in the file.
install(FILES ${WIMBREL_LINUX_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME wimbrel)

# --- the Debian package ----------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Wimbrel")
set(CPACK_PACKAGE_CONTACT "${WIMBREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WIMBREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music and early-learning game for small children")
# Lines of at most 80 columns: CPack keeps the line breaks as they are, and
# puts the summary above them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A toy piano, a xylophone and a drum kit to play freely, and 31 nursery songs
to play along with: the key to press next blinks, and every song can be
heard first. Picture boards for letters, numbers and farm and forest animals
say each name, or the animal's call, when it is touched.
.
Every screen is made for a small finger and nothing needs reading; touch
screens, the mouse and the keyboard all play. Parents reach the settings
(music and sound effects on or off) through a small arithmetic gate.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library packages the binary links against, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers are loaded at run time, not linked: name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0")
# Every time stamp in the package is the last commit's: cpack reads this
# file when it runs, so `cpack` by hand is reproducible too.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackEpoch.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "set(ENV{SOURCE_DATE_EPOCH} ${WIMBREL_SOURCE_DATE_EPOCH})\n")
include(CPack)

if(BUILD_TESTING AND NOT WIMBREL_SANITIZE)
  # Builds the package, checks it with lintian and appstreamcli, unpacks it
  # into an empty folder and plays the unpacked binary headless against the
  # unpacked resources.
  add_test(NAME DebPackage.InstallsAndRuns
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/deb-package-test.sh
                   ${CMAKE_BINARY_DIR} $<TARGET_FILE:assetgen> ${PROJECT_VERSION})
  set_tests_properties(DebPackage.InstallsAndRuns PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;LP_NUM_THREADS=1")
  # `cmake --install` into a fresh prefix, and the installed game runs from it.
  add_test(NAME CMakeInstall.InstallsAndRuns
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/install-test.sh ${CMAKE_BINARY_DIR}
                   ${WIMBREL_INSTALL_GAMEDIR} ${CMAKE_INSTALL_DATADIR} ${CMAKE_INSTALL_MANDIR})
  set_tests_properties(CMakeInstall.InstallsAndRuns PROPERTIES
    TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;LP_NUM_THREADS=1")
endif()
