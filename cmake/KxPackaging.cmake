# What an installation holds besides the programs (their install rules are in src/), and the
# Debian package made from it with CPack. Everything goes below the prefix through GNUInstallDirs,
# so `cmake --install build --prefix STAGE` gives a tree that runs where it lands.
set(KX_DATA "${PROJECT_SOURCE_DIR}/data")

# The release the metainfo announces; the version is the project's.
set(KX_RELEASE_DATE "2026-12-13")
# Where the screenshots of docs/screenshots/ are published; software centres fetch them from there.
set(KX_SCREENSHOT_BASE_URL "https://kaleidopix.org/screenshots" CACHE STRING
    "Address the metainfo's screenshots are published under (files of docs/screenshots/)")
set(KX_PACKAGE_CONTACT "Kaleidopix maintainers <maintainers@kaleidopix.org>" CACHE STRING
    "Maintainer of the Debian package")

# Menu entry and icons.
install(FILES "${KX_DATA}/kaleidopix.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY "${KX_DATA}/icons/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# AppStream metainfo: its media types are the menu entry's, its screenshots the README's.
file(STRINGS "${KX_DATA}/kaleidopix.desktop" kx_mime_line REGEX "^MimeType=")
string(REGEX REPLACE "^MimeType=" "" kx_mime_line "${kx_mime_line}")
string(REPLACE ";" "\n" kx_mime_types "${kx_mime_line}")
string(STRIP "${kx_mime_types}" kx_mime_types)
string(REPLACE "\n" ";" kx_mime_types "${kx_mime_types}")
set(KX_METAINFO_MEDIATYPES "")
foreach(type IN LISTS kx_mime_types)
  string(APPEND KX_METAINFO_MEDIATYPES "    <mediatype>${type}</mediatype>\n")
endforeach()
# file|English caption|Chinese caption, the first one the default.
set(KX_SCREENSHOTS
    "main-window.png|The main window: folder tree, thumbnails, picture and its EXIF data|主窗口：文件夹、缩略图、大图和Exif信息"
    "slide-show.png|The slide show|幻灯浏览"
    "print-export.png|Prints for a photo-print service, with their preview|数码冲印导出及预览"
    "id-photo.png|ID photos laid out on a print sheet|证件照冲印导出"
    "workshop.png|The image workshop with its levels adjustment|图像加油站的色阶调整"
    "rename.png|Renaming pictures by their shooting date|按拍摄时间批量改名")
set(KX_METAINFO_SCREENSHOTS "")
set(kx_first TRUE)
foreach(shot IN LISTS KX_SCREENSHOTS)
  string(REPLACE "|" ";" shot "${shot}")
  list(GET shot 0 file)
  list(GET shot 1 caption)
  list(GET shot 2 caption_zh)
  if(kx_first)
    string(APPEND KX_METAINFO_SCREENSHOTS "    <screenshot type=\"default\">\n")
    set(kx_first FALSE)
  else()
    string(APPEND KX_METAINFO_SCREENSHOTS "    <screenshot>\n")
  endif()
  string(APPEND KX_METAINFO_SCREENSHOTS
         "      <caption>${caption}</caption>\n"
         "      <caption xml:lang=\"zh-CN\">${caption_zh}</caption>\n"
         "      <image>${KX_SCREENSHOT_BASE_URL}/${file}</image>\n"
         "    </screenshot>\n")
endforeach()
# The project's home page, when the build names one (as the About window shows it).
set(KX_METAINFO_URLS "")
if(KX_HOME_PAGE)
  set(KX_METAINFO_URLS "  <url type=\"homepage\">${KX_HOME_PAGE}</url>\n")
endif()
set(KX_METAINFO_FILE "${PROJECT_BINARY_DIR}/data/${KX_APP_ID}.metainfo.xml")
configure_file("${KX_DATA}/metainfo/kaleidopix.metainfo.xml.in" "${KX_METAINFO_FILE}" @ONLY)
install(FILES "${KX_METAINFO_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages. kaleidopix(1) is written by hand; the VERBS section of kaleidopix-cli(1) is the
# program's own --help, run when the program changes (cmake/KxManPage.cmake). Both are
# compressed as Debian keeps them (-n: no time stamp, so a rebuild gives the same bytes).
set(KX_MAN_DIR "${PROJECT_BINARY_DIR}/data/man")
configure_file("${KX_DATA}/man/kaleidopix.1.in" "${KX_MAN_DIR}/kaleidopix.1" @ONLY)
add_custom_command(OUTPUT "${KX_MAN_DIR}/kaleidopix-cli.1"
  COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:kaleidopix-cli-full>
          "-DTEMPLATE=${KX_DATA}/man/kaleidopix-cli.1.in" "-DOUT=${KX_MAN_DIR}/kaleidopix-cli.1"
          "-DPROJECT_VERSION=${PROJECT_VERSION}" "-DKX_RELEASE_DATE=${KX_RELEASE_DATE}"
          "-DKX_INSTALL_LIBEXECDIR=${KX_INSTALL_LIBEXECDIR}"
          -P "${PROJECT_SOURCE_DIR}/cmake/KxManPage.cmake"
  DEPENDS kaleidopix-cli-full "${KX_DATA}/man/kaleidopix-cli.1.in" "${PROJECT_SOURCE_DIR}/cmake/KxManPage.cmake"
  COMMENT "Manual page of kaleidopix-cli from its --help")
find_program(KX_GZIP gzip REQUIRED)
set(kx_man_outputs "")
foreach(page kaleidopix.1 kaleidopix-cli.1)
  add_custom_command(OUTPUT "${KX_MAN_DIR}/${page}.gz"
    COMMAND ${KX_GZIP} -9nc "${KX_MAN_DIR}/${page}" > "${KX_MAN_DIR}/${page}.gz"
    DEPENDS "${KX_MAN_DIR}/${page}"
    COMMENT "Compressing the manual page ${page}")
  list(APPEND kx_man_outputs "${KX_MAN_DIR}/${page}.gz")
endforeach()
add_custom_target(kx_manpages ALL DEPENDS ${kx_man_outputs})
install(FILES ${kx_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Shell completion, found by bash-completion under the name of the command.
install(FILES "${KX_DATA}/completion/kaleidopix-cli.bash" RENAME kaleidopix-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The Debian package (scripts/package-deb.sh). Library dependencies are computed by
# dpkg-shlibdeps from the programs; what the programs load at run time without linking it is named
# here: Qt's image plug-ins (TGA, WebP), Qt's Chinese texts and the fonts the stamped texts use.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kaleidopix")
set(CPACK_PACKAGE_VENDOR "Zoma")
set(CPACK_PACKAGE_CONTACT "${KX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo browser and EXIF workbench for camera pictures")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, qt6-translations-l10n, fonts-noto-cjk, fonts-liberation2")
# gio marks the desktop launcher trusted and gsettings sets GNOME's wallpaper; xdg-user-dir finds
# the desktop folder.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libglib2.0-bin, xdg-user-dirs")
# The long description below the summary; CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kaleidopix browses folders of digital-camera pictures as thumbnails and
pictures with their EXIF data, including the maker notes of Canon, Nikon,
Fujifilm, Olympus and Casio cameras. It collects pictures in a basket, runs
batch tools (rename by shooting date, set or shift the date, orientation,
comment and copyright, thumbnails, EXIF side files, resize, rotate, convert),
prepares prints, video frames and ID-photo sheets, and edits pictures in a
full-screen workshop. Its user interface is in Simplified Chinese.

kaleidopix-cli runs the same tools from the command line, one line per file.")
if(KX_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KX_HOME_PAGE}")
endif()
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_BINARY_DIR}/packages")
include(CPack)
