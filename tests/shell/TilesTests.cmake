quire_add_test(shell_tiles LABEL gui SOURCES TilesTest.cpp OwnDesktop.cpp LIBS quire_shell)
add_dependencies(shell_tiles shipped_folders)
quire_add_test(shell_help_x11 LABEL x11 SOURCES HelpX11Test.cpp OwnDesktop.cpp LIBS quire_shell)
add_dependencies(shell_help_x11 shipped_folders)
