quire_add_test(paper_pdf_page_dialog LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/PdfPageDialogTest.cpp
    LIBS quire_ui quire_paperfixture)
