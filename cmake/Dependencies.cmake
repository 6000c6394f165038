# Third-party dependencies, all from Debian 12 packages (see scripts/deps.sh).

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Widgets PrintSupport Svg)

set(QUILL_HAVE_WEBENGINE OFF)
if(QUILL_WITH_WEBENGINE)
  find_package(Qt6 6.4 QUIET COMPONENTS WebEngineWidgets)
  if(Qt6WebEngineWidgets_FOUND)
    set(QUILL_HAVE_WEBENGINE ON)
  endif()
endif()
message(STATUS "Chromium preview (Qt WebEngine): ${QUILL_HAVE_WEBENGINE}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
find_package(OpenSSL 3 REQUIRED)
find_package(Threads REQUIRED)

# Debian ships QScintilla for Qt 6 without a CMake package or a .pc file.
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/qt6 /usr/include/qt6
  REQUIRED)
add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
set_target_properties(QScintilla::QScintilla PROPERTIES
  IMPORTED_LOCATION "${QSCINTILLA_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QSCINTILLA_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES Qt6::Widgets)

find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
