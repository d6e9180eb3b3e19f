quire_add_test(data_list_helpers LABEL gui SOURCES ListHelpersTest.cpp LIBS quire_ui)
add_dependencies(data_list_helpers shipped_folders)
