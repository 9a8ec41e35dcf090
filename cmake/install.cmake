# What `cmake --install` puts under the prefix, and the Debian package of the
# same files (`cpack -G DEB` in the build directory):
#   bin/<tool>                     the tools
#   share/man/man1/<tool>.1        one manual page per tool
#   lib/cmake/pctools/             the package: find_package(pctools) imports
#                                  pctools::<tool> and defines the generator
#                                  functions of generators.cmake and
#                                  suiterun_add_tests of suiterun.cmake
#   libexec/pctools/bcc, tcc       suiterun's compiler wrapper (suiterun/)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The installed tools. A tool joins this list together with its manual page.
set(PCTOOLS_INSTALLED pagegen recgen topicgen suiterun diagsift stampline blankfile)

set(PCTOOLS_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/pctools)

install(TARGETS ${PCTOOLS_INSTALLED} EXPORT pctoolsTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT pctoolsTargets NAMESPACE pctools:: DESTINATION ${PCTOOLS_CMAKEDIR})

configure_package_config_file(cmake/pctoolsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfig.cmake
  INSTALL_DESTINATION ${PCTOOLS_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfigVersion.cmake
  cmake/generators.cmake
  cmake/suiterun.cmake
  DESTINATION ${PCTOOLS_CMAKEDIR})

# Manual pages carry the project version and the date of this release, filled
# in at configure time.
set(PCTOOLS_DATE 2026-12-22)
foreach(tool IN LISTS PCTOOLS_INSTALLED)
  configure_file(man/${tool}.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/${tool}.1 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${tool}.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_PACKAGE_NAME pctools)
set(CPACK_PACKAGE_VENDOR "pctools")
set(CPACK_PACKAGE_CONTACT "pctools maintainers <pctools@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
The record and page definition converters (recgen, pagegen), the help \
compiler (topicgen), the test-suite runner (suiterun), the compiler log \
check (diagsift) and two small utilities (stampline, blankfile), with a \
manual page each and a CMake package whose recgen_target, pagegen_target \
and topicgen_target run the converters at build time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The libraries the tools link (libc, libstdc++, libgcc) are read off the
# binaries by dpkg-shlibdeps; where it is missing they are stated by name.
find_program(PCTOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(PCTOOLS_DPKG_SHLIBDEPS)
if(PCTOOLS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.20)")
include(CPack)
