# Per-user protection of stored secrets (access token, browser cookies), and
# the desktop's secret service (libsecret) that keeps the token where it runs;
# together they are the settings store's token safe (token_safe.*).
add_library(korvel_platform_protection STATIC ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secret_service.cpp ${CMAKE_CURRENT_LIST_DIR}/token_safe.cpp)
target_include_directories(korvel_platform_protection PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvel_platform_protection PUBLIC korvel_base korvel_config PRIVATE PkgConfig::SODIUM PkgConfig::LIBSECRET
  PkgConfig::GIO)
