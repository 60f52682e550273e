# Script mode: bundles the page in SOURCE into OUT with ESBUILD (see Bundle.cmake).
file(READ ${SOURCE}/index.html html)

# The stylesheets in the order the page links them, as one @import list.
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[^\"]+\">" links "${html}")
if(NOT links)
  message(FATAL_ERROR "index.html links no stylesheet")
endif()
set(css_entry "")
foreach(link IN LISTS links)
  string(REGEX REPLACE ".*href=\"([^\"]+)\".*" "\\1" href "${link}")
  string(APPEND css_entry "@import \"${SOURCE}/${href}\";\n")
endforeach()
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/styles.entry.css "${css_entry}")

string(REGEX MATCHALL "<script type=\"module\" src=\"[^\"]+\"></script>" scripts "${html}")
list(LENGTH scripts script_count)
if(NOT script_count EQUAL 1)
  message(FATAL_ERROR "index.html must load exactly one module script (found ${script_count})")
endif()
string(REGEX REPLACE ".*src=\"([^\"]+)\".*" "\\1" entry "${scripts}")

# ES module output keeps the entry's exports and its top-level await.
foreach(step "${SOURCE}/${entry};--format=esm;--outfile=${OUT}/app.js"
             "${OUT}/styles.entry.css;--outfile=${OUT}/app.css")
  execute_process(COMMAND ${ESBUILD} ${step} --bundle --minify --charset=utf8 --log-level=warning
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "esbuild failed (${rc})")
  endif()
endforeach()

# The page loads the two bundles where it loaded the first stylesheet and the module.
list(GET links 0 first_link)
string(REPLACE "${first_link}" "@bundled-styles@" html "${html}")
string(REGEX REPLACE "\n[ \t]*<link rel=\"stylesheet\" href=\"[^\"]+\">" "" html "${html}")
string(REPLACE "@bundled-styles@" "<link rel=\"stylesheet\" href=\"app.css\">" html "${html}")
string(REPLACE "${scripts}" "<script type=\"module\" src=\"app.js\"></script>" html "${html}")
file(WRITE ${OUT}/index.html "${html}")
