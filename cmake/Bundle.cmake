# korvel_bundle_page(<target> SOURCE <page dir> OUTPUT_DIR <dir>)
# Bundles the page at build time, so the window loads two files instead of a
# chain of module imports: the stylesheets index.html links become one
# "app.css", its module script with everything it imports one "app.js", and
# index.html is rewritten to load these two. The sources stay as they are for
# editing and for the node tests. Sets <target>_FILES in the caller's scope to
# the three outputs (for korvel_embed) and adds a target that builds them.
find_program(KORVEL_ESBUILD esbuild)
if(NOT KORVEL_ESBUILD)
  message(FATAL_ERROR "esbuild not found: scripts/setup.sh installs it (Debian package esbuild)")
endif()

function(korvel_bundle_page target)
  cmake_parse_arguments(B "" "SOURCE;OUTPUT_DIR" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${B_SOURCE}/*)
  set(outputs ${B_OUTPUT_DIR}/index.html ${B_OUTPUT_DIR}/app.js ${B_OUTPUT_DIR}/app.css)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DESBUILD=${KORVEL_ESBUILD} -DSOURCE=${B_SOURCE} -DOUT=${B_OUTPUT_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/bundle_page.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/bundle_page.cmake
    COMMENT "Bundling the page"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${outputs})
  set(${target}_FILES ${outputs} PARENT_SCOPE)
endfunction()
