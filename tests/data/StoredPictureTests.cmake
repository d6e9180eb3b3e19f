quire_add_test(data_stored_picture LABEL unit SOURCES StoredPictureTest.cpp LIBS quire_data)
