# Per-user protection of stored secrets (access token, browser cookies).
add_library(korvel_platform_protection STATIC ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp)
target_include_directories(korvel_platform_protection PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvel_platform_protection PUBLIC korvel_base PRIVATE PkgConfig::SODIUM)
