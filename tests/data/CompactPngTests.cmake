quire_add_test(data_compact_png LABEL unit SOURCES CompactPngTest.cpp LIBS quire_data)
