# Unit tests of the shells and the bridge.
korvel_test(NAME platform_shell_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contained_file_test.cpp ${CMAKE_CURRENT_LIST_DIR}/worker_pool_test.cpp
  LIBS korvel_platform_shell)

korvel_test(NAME platform_trash_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trash_test.cpp
  LIBS korvel_platform_shell)

korvel_test(NAME platform_open_external_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_external_test.cpp
  LIBS korvel_platform_shell)
