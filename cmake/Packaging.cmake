# The Debian package (scripts/package): what `cmake --install` puts below the
# prefix, installed to /usr. dpkg-shlibdeps finds the libraries the program
# links; what Qt loads at run time is named here by hand: the platform plugins
# (the window system) and the SVG plugins (the pictures of the commands).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VENDOR Brightfold)
set(CPACK_PACKAGE_CONTACT "Quill developers <quill@brightfold.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web editor for writing sites by hand")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quill is an editor for the source files of web sites: HTML documents, style
sheets, JavaScript, PHP, VBScript and Perl scripts, HTML templates and plain
text, each with its own highlighting and settings, in one window with many
documents.

Commands and dialogs write the markup, the charset declaration follows the
file's encoding, and projects publish a folder to an FTP or FTPS server or to
another folder, also from the command line without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The toolkit's own texts (standard buttons) in German and Hungarian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
