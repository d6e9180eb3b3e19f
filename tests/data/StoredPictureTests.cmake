quire_add_test(data_stored_picture LABEL unit CORE SOURCES StoredPictureTest.cpp LIBS quire_core)
