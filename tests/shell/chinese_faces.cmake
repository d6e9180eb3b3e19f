quire_add_test(shell_chinese_faces LABEL gui SOURCES ChineseFacesTest.cpp LIBS quire_shell)
add_dependencies(shell_chinese_faces shipped_folders)
set_property(TEST shell_chinese_faces APPEND PROPERTY ENVIRONMENT "FC_LANG=en")
