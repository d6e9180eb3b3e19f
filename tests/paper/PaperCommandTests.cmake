# quirectl's paper commands, run as a user runs them.
quire_add_test(paper_quirectl LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/PaperCommandTest.cpp
    LIBS quire_paperfixture)
add_dependencies(paper_quirectl quirectl)
