quire_add_test(data_compact_png LABEL unit CORE SOURCES CompactPngTest.cpp LIBS quire_core)
