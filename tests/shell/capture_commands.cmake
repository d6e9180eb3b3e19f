quire_add_test(shell_capture_commands LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureCommandsTest.cpp LIBS quire_shell)
