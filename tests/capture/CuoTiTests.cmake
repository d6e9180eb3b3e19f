quire_add_test(capture_cuoti_record LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/CuoTiRecordTest.cpp LIBS quire_capture)
quire_add_test(capture_cuoti_editor LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/CuoTiEditorTest.cpp LIBS quire_capture)
