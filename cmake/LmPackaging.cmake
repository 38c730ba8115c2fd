# Install rules and the Debian packages: `cpack` in the build folder makes lanmu-server
# (LmServer as a system service, lmsql, lmreport, lmmkroot) and lanmu-client (LmClient, lmcal, the
# user manual, the menu entry) from one build. scripts/package.sh runs it.
#
# An installed client finds its read-only files (manual, demo data) in share/lanmu beside
# bin/ and keeps each user's own files in that user's data folder (client/data/ClientPaths).

set(LM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LM_SHARED_FILES share/lanmu)

install(TARGETS LmServer lmsql lmreport lmmkroot RUNTIME DESTINATION bin COMPONENT server)
# Debian keeps the units of packages in /lib until the move to /usr is finished.
install(FILES ${LM_PACKAGING_DIR}/server/lanmu-server.service DESTINATION /lib/systemd/system COMPONENT server)

install(TARGETS LmClient lmcal RUNTIME DESTINATION bin COMPONENT client)
install(DIRECTORY ${CMAKE_BINARY_DIR}/Client/help DESTINATION ${LM_SHARED_FILES} COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/schema/demo.txt DESTINATION ${LM_SHARED_FILES} COMPONENT client)
install(FILES ${LM_PACKAGING_DIR}/client/lanmu-client.desktop DESTINATION share/applications COMPONENT client)
install(FILES ${LM_PACKAGING_DIR}/client/lanmu-client.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)

# Each package's copyright and changelog, compressed the way Debian expects (no timestamp).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "${GZIP_EXECUTABLE} -9n -c '${LM_PACKAGING_DIR}/changelog' > '${changelog_gz}'"
  DEPENDS ${LM_PACKAGING_DIR}/changelog
  VERBATIM
)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
foreach(component server client)
  install(FILES ${LM_PACKAGING_DIR}/copyright ${changelog_gz}
          DESTINATION share/doc/lanmu-${component} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanmu)
set(CPACK_PACKAGE_VENDOR "Lanmu")
set(CPACK_PACKAGE_CONTACT "Lanmu maintainers <maintainers@users.noreply.c-seed-eb96c600.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server client)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lanmu.example/")
# dpkg-shlibdeps names the libraries the programs link (Qt, SQLite, ICU, libxlsxwriter,
# libzip); the lists below add what is loaded at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lanmu-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, debconf (>= 0.5) | debconf-2.0, init-system-helpers (>= 1.52), qt6-translations-l10n")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_SERVER_DESCRIPTION
"bookkeeping server for small firms (LmServer)
LmServer keeps a firm's account sets and serves them to the LmClient
programs of the firm's computers over the local network. The package runs
it as the system service lanmu-server under its own user, with the books
in /var/lib/lanmu. It also holds lmsql, the administrator's statement
tool, lmreport, which prints the cash and income-expense reports for
month-end scripts, and lmmkroot, which makes a fresh install root.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${LM_PACKAGING_DIR}/server/postinst
  ${LM_PACKAGING_DIR}/server/prerm
  ${LM_PACKAGING_DIR}/server/postrm
  ${LM_PACKAGING_DIR}/server/config
  ${LM_PACKAGING_DIR}/server/templates)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME lanmu-client)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-zenhei")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
"bookkeeping client for small firms (LmClient)
LmClient is the desktop program of the bookkeeping system: stock, sales,
purchases and accounts of a small firm, kept by an LmServer on the local
network. It comes with the user manual, the lunar calendar tool lmcal and
an entry in the desktop's Office menu. Each user of the computer keeps
their own settings in their own data folder.")

include(CPack)

add_subdirectory(${LM_PACKAGING_DIR}/tests ${CMAKE_BINARY_DIR}/packaging/tests)
