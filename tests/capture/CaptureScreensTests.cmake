# On two screens: the primary at (400, 0), another to its left and lower (two-screens.json).
quire_add_test(capture_screens LABEL gui SOURCES CaptureScreensTest.cpp LIBS quire_capture)
set_property(TEST capture_screens APPEND PROPERTY ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two-screens.json")
