quire_add_test(paper_pdf LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/PdfPaperTest.cpp
    LIBS quire_paper quire_paperfixture)
