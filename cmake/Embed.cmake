# korvel_embed(<target> SYMBOL <name> BASE <dir> FILES <files...>)
# Builds a small static library holding the files' bytes, reachable as
#   const std::map<std::string, std::string_view>& korvel::embedded::<name>();
# keyed by the path relative to BASE. The header is "embedded/<name>.h".
function(korvel_embed target)
  cmake_parse_arguments(E "" "SYMBOL;BASE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/embedded)
  set(out_cpp ${out_dir}/${E_SYMBOL}.cpp)
  set(out_h ${out_dir}/embedded/${E_SYMBOL}.h)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -DSYMBOL=${E_SYMBOL} -DBASE=${E_BASE} "-DFILES=${E_FILES}"
            -DOUT_CPP=${out_cpp} -DOUT_H=${out_h} -P ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${E_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding ${E_SYMBOL}"
    VERBATIM)
  add_library(${target} STATIC ${out_cpp})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
