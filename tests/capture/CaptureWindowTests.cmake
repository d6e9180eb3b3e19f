quire_add_test(capture_window LABEL gui SOURCES CaptureWindowTest.cpp LIBS quire_capture)
