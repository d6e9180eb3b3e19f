quire_add_test(data_program_folders LABEL unit CORE SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramFoldersTest.cpp LIBS quire_core)
