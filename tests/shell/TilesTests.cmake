quire_add_test(shell_tiles LABEL gui SOURCES TilesTest.cpp LIBS quire_shell)
add_dependencies(shell_tiles shipped_folders)
