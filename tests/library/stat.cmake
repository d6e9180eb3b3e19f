quire_add_test(library_stat LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatTest.cpp LIBS library_fixture)
add_dependencies(library_stat shipped_folders)
