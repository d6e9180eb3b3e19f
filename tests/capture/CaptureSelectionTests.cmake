quire_add_test(capture_selection LABEL unit SOURCES CaptureSelectionTest.cpp LIBS quire_capture)
