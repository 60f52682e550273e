# Shells and the bridge between the page and the studio.

# The request heads as sent (no GTK, no HTTP library): also the fuzz target's.
add_library(korvel_platform_head STATIC ${CMAKE_CURRENT_LIST_DIR}/request_head.cpp)
target_include_directories(korvel_platform_head PUBLIC ${CMAKE_SOURCE_DIR}/src)

add_library(korvel_platform_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bridge_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contained_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_front.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/peer_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lean_webkit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_external.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fit.cpp)
target_include_directories(korvel_platform_shell PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvel_platform_shell
  PUBLIC korvel_base
  PRIVATE korvel_platform_head korvel_platform_desktop PkgConfig::HTTPLIB PkgConfig::SODIUM PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::EGL PkgConfig::APPINDICATOR X11::X11)

# The window icon, so the window has one also when run from the build folder.
korvel_embed(korvel_icons SYMBOL icons BASE ${CMAKE_SOURCE_DIR}/data/icons/hicolor
  FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/48x48/korvel-studio.png
        ${CMAKE_SOURCE_DIR}/data/icons/hicolor/128x128/korvel-studio.png
        ${CMAKE_SOURCE_DIR}/data/icons/hicolor/256x256/korvel-studio.png)
target_link_libraries(korvel_platform_shell PRIVATE korvel_icons)
