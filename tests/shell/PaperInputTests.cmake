quire_add_test(shell_paper_input LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/PaperInputTest.cpp
    LIBS quire_shell quire_paperfixture)
add_dependencies(shell_paper_input shipped_folders)
