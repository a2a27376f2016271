# The editor command: its pictures through cairo and its window on X11 through Xlib.
pkg_check_modules(TULVO_HOST_CAIRO REQUIRED IMPORTED_TARGET cairo)
find_package(X11 REQUIRED)
target_sources(tulvo-host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EditorCommand.cpp ${CMAKE_CURRENT_LIST_DIR}/EditorEvents.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/EditorHostView.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenEditor.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/X11EditorWindow.cpp)
target_link_libraries(tulvo-host PRIVATE PkgConfig::TULVO_HOST_CAIRO X11::X11)
