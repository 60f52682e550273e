# korvel_test(NAME <name> LABEL <unit|integration|e2e> [SERIAL] SOURCES ... LIBS ...)
# One GoogleTest executable; every TEST in it becomes a CTest case with the label.
# SERIAL runs its cases alone: for tests that compare a recording with a clock,
# which a machine busy with other tests would make late.
include(GoogleTest)
function(korvel_test)
  cmake_parse_arguments(T "SERIAL" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korvel_test_support GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} RUN_SERIAL ${serial})
endfunction()
