quire_add_test(data_review_store LABEL unit CORE SOURCES ReviewStoreTest.cpp LIBS quire_core)
