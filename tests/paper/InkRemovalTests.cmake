# 去除笔迹 on rendered marked pages, the recognition of the cleaned page included (PP-OCR's models
# come with the build).
quire_add_test(paper_ink LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/InkRemovalTest.cpp
    LIBS quire_paper quire_paperfixture quire_imaging quire_recognition ocr_exam_lines)
target_include_directories(paper_ink PRIVATE ${PROJECT_SOURCE_DIR}/tests/ocr)
