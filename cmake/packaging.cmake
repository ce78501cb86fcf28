# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local    installs into a prefix
#   (cd build && cpack)                          writes tealwave-zephran_<version>_<arch>.deb
#
# Layout below the prefix:
#   bin/                          tealwave, zephran, session, tealwave-cut, zephran-check,
#                                 tealwave-zephran (launcher)
#   share/applications/          tealwave.desktop, zephran.desktop
#   share/icons/hicolor/scalable/apps/   tealwave.svg, zephran.svg
#   share/tealwave-zephran/examples/     a ready working directory (data/, RESPfiles/, ...)
#   share/doc/tealwave-zephran/          README.md

include(GNUInstallDirs)

set(TZ_PACKAGE_NAME tealwave-zephran)
set(TZ_PACKAGE_DATADIR ${CMAKE_INSTALL_DATADIR}/${TZ_PACKAGE_NAME})

install(TARGETS tealwave zephran session tealwave-cut zephran-check RUNTIME
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/tealwave-zephran
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/tealwave.desktop
              ${CMAKE_CURRENT_SOURCE_DIR}/packaging/zephran.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/tealwave.svg
              ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/zephran.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The examples as committed: files the programs write when run inside examples/
# (signal output files, response.lst, saved pictures) stay out.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/
        DESTINATION ${TZ_PACKAGE_DATADIR}/examples
        PATTERN "*.OUT" EXCLUDE
        PATTERN "response.lst" EXCLUDE
        PATTERN "*.png" EXCLUDE
        PATTERN "*~" EXCLUDE)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TZ_PACKAGE_NAME})
endif()

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tealwave developers")
set(CPACK_PACKAGE_CONTACT "Tealwave developers <maintainers@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "teaching tools for seismic signal processing: filters and sensor responses")
set(CPACK_PACKAGE_DESCRIPTION
    "Tealwave shows what digital filters do to 256-sample signals: input, filter and\n\
output in time and frequency, filters drawn with the mouse or chosen by name.\n\
Zephran evaluates the sensor stage of a seismometer RESP file: poles and zeros,\n\
the exact normalization factor, the sensitivity, and the response graph;\n\
zephran-check does the same check for every channel of RESP and StationXML files.\n\
tealwave-cut writes a signal file from a miniSEED or SAC recording.\n\
Example signals, recordings, RESP and StationXML files are in /usr/share/tealwave-zephran/examples.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tealwave developers <maintainers@invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The fonts the programs ask for by name (and whose files the canvas model
# measures); the shared libraries are added below.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

# dpkg-shlibdeps (package dpkg-dev) computes the library dependencies with
# versions from the binaries; without it the Qt and C++ runtime packages of
# Debian 12 are named explicitly.
find_program(TZ_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TZ_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6widgets6, libqt6gui6, libqt6core6, libmseed2, libfreetype6, zlib1g, libstdc++6, libc6")
endif()

include(CPack)
