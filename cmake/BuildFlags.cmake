# Compiler and linker flags of the desktop build that do not depend on the
# code: Debian's hardening flags and what keeps the build reproducible.

# Debian's hardening (stack protector, _FORTIFY_SOURCE, full RELRO with
# BIND_NOW, format checks) as dpkg-buildflags gives it, so that the package
# is built the way Debian builds its own. Not with the sanitizers, whose
# interceptors and _FORTIFY_SOURCE's checked functions get in each other's way.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(_hardening_default OFF)
if(DPKG_BUILDFLAGS AND NOT WIMBREL_SANITIZE AND NOT WIMBREL_FUZZ)
  set(_hardening_default ON)
endif()
option(WIMBREL_HARDENING "Build with the hardening flags of dpkg-buildflags" ${_hardening_default})

if(WIMBREL_HARDENING)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "WIMBREL_HARDENING needs dpkg-buildflags (package dpkg-dev)")
  endif()
  foreach(_kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${_kind}
      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    # The build type chooses optimisation and debug info, and the prefix map
    # below covers both our folders (dpkg's maps only the folder it ran in).
    list(FILTER _flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
    set(DPKG_${_kind} ${_flags})
  endforeach()
  # _FORTIFY_SOURCE warns (and with -Werror fails) without optimisation.
  if(CMAKE_BUILD_TYPE STREQUAL Debug)
    list(FILTER DPKG_CPPFLAGS EXCLUDE REGEX "_FORTIFY_SOURCE")
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${DPKG_CPPFLAGS};${DPKG_CXXFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:C>:${DPKG_CPPFLAGS};${DPKG_CFLAGS}>")
  add_link_options(${DPKG_LDFLAGS})
endif()

# No build folder in what we build: file names in debug info and __FILE__
# are relative, so two checkouts in different places make the same bytes
# (the link's build ID hashes the debug info too).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# The time stamp of whatever the build dates (the package's files): the last
# commit's, unless the builder sets SOURCE_DATE_EPOCH, as Debian's tools do.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WIMBREL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE WIMBREL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE _git_result)
    if(NOT _git_result EQUAL 0)
      set(WIMBREL_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(NOT WIMBREL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # A tarball without history: any fixed time keeps the build reproducible.
    set(WIMBREL_SOURCE_DATE_EPOCH 0)
  endif()
  # Re-read after every commit.
  if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE _git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${_git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_git_dir}/logs/HEAD")
    endif()
  endif()
endif()
