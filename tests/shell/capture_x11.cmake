quire_add_test(shell_capture_x11 LABEL x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureX11Test.cpp LIBS quire_shell)
