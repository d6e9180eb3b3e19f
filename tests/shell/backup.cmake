# Backup, merge and import: the logic without a display, and the completion dialog.
# The logic classes are built here on their own (they need only the data layer and libzip), so
# these tests do not wait for the whole shell.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BACKUP_TEST_ZIP REQUIRED IMPORTED_TARGET libzip)
set(_backup_src ${PROJECT_SOURCE_DIR}/src/shell)
add_library(quire_backup_core STATIC
    ${_backup_src}/BackupArchiveReader.cpp ${_backup_src}/DataBackup.cpp ${_backup_src}/DataImport.cpp
    ${_backup_src}/V3CategoryUpgrade.cpp ${_backup_src}/ZipFileWriter.cpp ${_backup_src}/TfrmHandleV3Data.cpp
    ${_backup_src}/TfrmHandleV3Data.h)
target_include_directories(quire_backup_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quire_backup_core PUBLIC quire_data PkgConfig::BACKUP_TEST_ZIP)
set_target_properties(quire_backup_core PROPERTIES AUTOMOC ON)

add_library(quire_backup_fixtures STATIC BackupFixtures.cpp BackupFixtures.h)
target_link_libraries(quire_backup_fixtures PUBLIC quire_testmain quire_backup_core)

quire_add_test(shell_backup_archive LABEL unit SOURCES BackupArchiveTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_merge LABEL unit SOURCES MergeTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_import_v3_dialog LABEL gui SOURCES ImportV3DialogTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_merge_ctl LABEL unit SOURCES MergeCtlTest.cpp LIBS quire_backup_fixtures)
add_dependencies(shell_merge_ctl quirectl)
quire_add_test(shell_backup_tiles LABEL gui SOURCES BackupTilesTest.cpp LIBS quire_backup_fixtures quire_shell)
add_dependencies(shell_backup_tiles shipped_folders)
