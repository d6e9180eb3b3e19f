quire_add_test(paper_corners_dialog LABEL gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/PageCornersDialogTest.cpp
    LIBS quire_ui)
