quire_add_test(data_ui_probe LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiProbeTest.cpp LIBS quire_ui)
