quire_add_test(shell_key_routing LABEL unit SOURCES KeyRoutingTest.cpp LIBS quire_shell)
