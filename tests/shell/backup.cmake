# Backup, merge and import: the logic without a display, and the completion dialog.
add_library(quire_backup_fixtures STATIC BackupFixtures.cpp BackupFixtures.h)
target_link_libraries(quire_backup_fixtures PUBLIC quire_testmain quire_shell)

quire_add_test(shell_backup_archive LABEL unit SOURCES BackupArchiveTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_merge LABEL unit SOURCES MergeTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_import_v3_dialog LABEL gui SOURCES ImportV3DialogTest.cpp LIBS quire_backup_fixtures)
quire_add_test(shell_merge_ctl LABEL unit SOURCES MergeCtlTest.cpp LIBS quire_backup_fixtures)
add_dependencies(shell_merge_ctl quirectl)
quire_add_test(shell_backup_tiles LABEL gui SOURCES BackupTilesTest.cpp LIBS quire_backup_fixtures)
add_dependencies(shell_backup_tiles shipped_folders)
quire_add_test(shell_compaction LABEL unit SOURCES CompactionTest.cpp LIBS quire_backup_fixtures)
add_dependencies(shell_compaction quirectl)
