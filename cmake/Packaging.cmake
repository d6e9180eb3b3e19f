# The installed layout and the Debian package: programs in bin/, the read-only program files in
# share/quiredesk, and the desktop's entries, icons, MIME type and AppStream data. The pupil's data
# never goes here: an installed quiredesk keeps it in ~/.local/share/quiredesk.
include(GNUInstallDirs)
# Packaging builds only the programs (scripts/package names them), not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QUIRE_HOMEPAGE "https://github.com/quiredesk/quiredesk" CACHE STRING "The project's home page")
set(QUIRE_SCREENSHOTS "https://raw.githubusercontent.com/quiredesk/quiredesk/main/resources/Custom/help"
    CACHE STRING "Where the AppStream data finds the screenshots (resources/Custom/help)")
set(QUIRE_RELEASE_DATE "2026-12-13" CACHE STRING "Release date of this version")

set(_linux ${PROJECT_SOURCE_DIR}/resources/linux)
set(_generated ${CMAKE_BINARY_DIR}/packaging)
set(_app_id io.github.quiredesk.quiredesk)
configure_file(${_linux}/${_app_id}.metainfo.xml.in ${_generated}/${_app_id}.metainfo.xml @ONLY)
configure_file(${_linux}/copyright.in ${_generated}/copyright @ONLY)

install(TARGETS quiredesk lumiscope quirectl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Opened by the programs from ../lib/quiredesk on the first recognition and the first paper tool.
install(TARGETS quire_ppocr quire_papercv quire_pdf LIBRARY DESTINATION lib/quiredesk)
set(_shared ${CMAKE_INSTALL_DATADIR}/quiredesk)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Custom DESTINATION ${_shared})
install(FILES ${QUIRE_OUTPUT_DIR}/Mindora_Quire_V4.db DESTINATION ${_shared})
install(FILES ${_linux}/${_app_id}.desktop ${_linux}/io.github.quiredesk.lumiscope.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_generated}/${_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_linux}/quiredesk-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quiredesk.xml)
set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quiredesk.svg DESTINATION ${_icons}/scalable/apps)
install(FILES ${_linux}/quiredesk-256.png DESTINATION ${_icons}/256x256/apps RENAME quiredesk.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quiredesk.svg DESTINATION ${_icons}/scalable/mimetypes
    RENAME application-x-mindora-quire-rvf.svg)
install(FILES ${_generated}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The rewritten PP-OCR models with their Apache-2.0 licence, where the programs look for them.
if(QUIRE_PPOCR_FILES)
    install(FILES ${QUIRE_PPOCR_FILES} DESTINATION ${_shared}/ppocr)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiredesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The QuireDesk developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mistake notebook (错题本) for school pupils")
set(CPACK_PACKAGE_DESCRIPTION "Capture exam questions from the screen, clean and file them, and print them \
as documents. Includes the image viewer lumiscope and the command-line tool quirectl.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUIRE_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The QuireDesk developers <quiredesk@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time rather than link: image formats, the Wayland platform, the
# recognition engine and its languages, Chinese fonts and the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-wayland, qt6-translations-l10n, \
libtesseract5, tesseract-ocr-chi-sim, tesseract-ocr-script-hans, tesseract-ocr-eng, fonts-noto-cjk, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
