quire_add_test(capture_saveoptions LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveOptionsTest.cpp LIBS quire_capture)
