# Desktop services on X11: windows, pointer, button and key presses (XInput 2), the pointer's picture (XFixes), screen size and global hotkeys.
add_library(korvel_platform_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_x11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_connection_loss.cpp)
target_include_directories(korvel_platform_desktop PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvel_platform_desktop PUBLIC korvel_base PRIVATE X11::X11 PkgConfig::XI PkgConfig::XFIXES Threads::Threads)
