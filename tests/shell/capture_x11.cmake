quire_add_test(shell_capture_x11 LABEL x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureX11Test.cpp LIBS quire_shell)
# The same capture on a desktop scaled by 1.5 (a HiDPI screen).
quire_add_test(shell_capture_scaled_x11 LABEL x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureScaledX11Test.cpp
    LIBS quire_capture)
set_property(TEST shell_capture_scaled_x11 APPEND PROPERTY ENVIRONMENT "QT_SCALE_FACTOR=1.5")
