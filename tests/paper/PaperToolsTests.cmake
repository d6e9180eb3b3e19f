quire_add_test(paper_tools LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/PaperToolsTest.cpp
    LIBS quire_paper quire_paperfixture)
