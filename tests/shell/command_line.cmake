quire_add_test(shell_command_line LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp LIBS quire_ui)
target_compile_definitions(shell_command_line PRIVATE QUIRE_VERSION="${PROJECT_VERSION}")
add_dependencies(shell_command_line quiredesk lumiscope quirectl)
quire_add_test(shell_command_line_x11 LABEL x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineX11Test.cpp
    LIBS quire_desktop quire_ui)
add_dependencies(shell_command_line_x11 quiredesk lumiscope)
