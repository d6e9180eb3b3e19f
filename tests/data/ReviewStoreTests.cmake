quire_add_test(data_review_store LABEL unit SOURCES ReviewStoreTest.cpp LIBS quire_data)
