quire_add_test(paper_straighten LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/StraightenTest.cpp
    LIBS quire_paper quire_paperfixture)
