# A whole run of each program, start to normal quit (in the sanitizer build as well).
quire_add_test(shell_clean_exit LABEL gui SOURCES CleanExitTest.cpp LIBS quire_ui)
add_dependencies(shell_clean_exit quiredesk lumiscope shipped_folders)
