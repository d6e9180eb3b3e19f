quire_add_test(capture_moduleinput_layers LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleInputCaptureLayersTest.cpp LIBS quire_capture)
quire_add_test(capture_moduleinput LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleInputTest.cpp LIBS quire_capture)
