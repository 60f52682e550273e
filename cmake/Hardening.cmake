# The distribution's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on (stack protector, format checks, _FORTIFY_SOURCE, full
# RELRO with BIND_NOW). The optimisation and debug flags stay the build
# type's. Off for the sanitizer and fuzzing builds, whose runtimes replace the
# checked library calls, and for builds without optimisation, where
# _FORTIFY_SOURCE does nothing but warn.
option(KORVEL_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(KORVEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(KORVEL_HARDENING AND NOT KORVEL_SANITIZE AND NOT KORVEL_FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug"
   AND KORVEL_DPKG_BUILDFLAGS)
  set(korvel_hardening_compile "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${KORVEL_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-O|^-g$|prefix-map=")
        continue()
      endif()
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flag})
      else()
        add_compile_options(${flag})
      endif()
    endforeach()
  endforeach()
  message(STATUS "Hardening: the distribution's flags (dpkg-buildflags, hardening=+all)")
endif()
