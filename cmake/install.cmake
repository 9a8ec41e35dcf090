# What `cmake --install` puts under the prefix, and the Debian package of the
# same files (`cpack -G DEB` in the build directory):
#   bin/<tool>                         the tools
#   share/man/man1/<tool>.1.gz         one manual page per tool
#   share/man/man5/pctools-*.5.gz      the page and record definition and the
#                                      help source languages
#   share/bash-completion/completions/<tool>
#                                      what each tool completes in bash
#   lib/cmake/pctools/                 the package: find_package(pctools) imports
#                                      pctools::<tool> and defines the generator
#                                      functions of generators.cmake and
#                                      suiterun_add_tests of suiterun.cmake
#   libexec/pctools/bcc, tcc           suiterun's compiler wrapper (suiterun/)
#   share/vim/vimfiles/                the Vim plugin of the three languages
#                                      (utils/vim: file types and syntax)
#   share/doc/pctools/LICENSE          the licence (the package has it as
#                                      share/doc/pctools/copyright instead, with
#                                      its changelog.Debian.gz beside it)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The install rules fall into three components: "tools" (everything above
# but the licence), "license" (the licence file) and "debian" (the Debian
# copyright file, changelog and lintian overrides, installed only into the
# package).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tools)

# The installed tools. A tool joins this list together with its manual page.
set(PCTOOLS_INSTALLED pagegen recgen topicgen topicview suiterun diagsift stampline blankfile)

set(PCTOOLS_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/pctools)

install(TARGETS ${PCTOOLS_INSTALLED} EXPORT pctoolsTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT pctoolsTargets NAMESPACE pctools:: DESTINATION ${PCTOOLS_CMAKEDIR})
# suiterun's compiler wrapper, one program under both compilers' names.
install(TARGETS suiterun_bcc suiterun_tcc RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pctools)

configure_package_config_file(cmake/pctoolsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfig.cmake
  INSTALL_DESTINATION ${PCTOOLS_CMAKEDIR})
# The tools run on the build machine, so a 32-bit or cross build takes them
# whatever its own pointer size.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/pctoolsConfigVersion.cmake
  cmake/generators.cmake
  cmake/suiterun.cmake
  DESTINATION ${PCTOOLS_CMAKEDIR})

# Manual pages carry the project version and the date of this release, filled
# in at configure time, and are installed compressed, as man reads them.
set(PCTOOLS_DATE 2026-12-22)
set(PCTOOLS_FORMAT_PAGES pctools-pagedef pctools-recdef pctools-helpsrc)
find_program(PCTOOLS_GZIP gzip)
mark_as_advanced(PCTOOLS_GZIP)
# pctools_gzip(FILE): FILE.gz beside FILE, the same bytes from every build
# (no name, no time stamp in the header).
function(pctools_gzip file)
  if(PCTOOLS_GZIP)
    execute_process(COMMAND ${PCTOOLS_GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${file}: ${rc}")
    endif()
  else()
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    file(ARCHIVE_CREATE OUTPUT ${file}.gz PATHS ${name} FORMAT raw COMPRESSION GZip
         MTIME 0 WORKING_DIRECTORY ${dir})
  endif()
endfunction()
macro(pctools_man name section)
  configure_file(man/${name}.${section}.in ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section} @ONLY)
  pctools_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endmacro()
foreach(tool IN LISTS PCTOOLS_INSTALLED)
  pctools_man(${tool} 1)
endforeach()
foreach(page IN LISTS PCTOOLS_FORMAT_PAGES)
  pctools_man(${page} 5)
endforeach()

# One completion file serves every tool; bash-completion loads it by the name
# of the command being completed.
foreach(tool IN LISTS PCTOOLS_INSTALLED)
  install(FILES completion/pctools.bash RENAME ${tool}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# The Vim plugin, where Vim finds a system-wide plugin (Debian's Vim has
# /usr/share/vim/vimfiles in its runtime path).
install(DIRECTORY utils/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# The Debian package's copyright file, in the machine-readable format, holds
# the licence text of LICENSE; its changelog names the package version.
file(READ LICENSE pctools_license)
string(FIND "${pctools_license}" "Permission is hereby granted" pctools_at)
string(SUBSTRING "${pctools_license}" ${pctools_at} -1 pctools_license)
string(STRIP "${pctools_license}" pctools_license)
string(REPLACE "\n\n" "\n.\n" pctools_license "${pctools_license}")
string(REPLACE "\n" "\n " pctools_license "${pctools_license}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pctools
Upstream-Contact: ${PCTOOLS_MAINTAINER}

Files: *
Copyright: 2026 The pctools developers
License: MIT

License: MIT
 ${pctools_license}
")
set(PCTOOLS_DEB_RELEASE 1)
set(PCTOOLS_DEB_VERSION ${PROJECT_VERSION}-${PCTOOLS_DEB_RELEASE})
set(PCTOOLS_DEB_DATE "Tue, 22 Dec 2026 12:00:00 +0000")
configure_file(cmake/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian @ONLY)
pctools_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pctools
        COMPONENT debian EXCLUDE_FROM_ALL)
# The package is built from this tree, not uploaded to Debian: there is no
# bug that asks for it, so its first changelog entry closes none. The
# overrides of a static build also say why its tools are static.
if(PCTOOLS_RUNTIME_LINK STREQUAL "static")
  set(PCTOOLS_STATIC_OVERRIDE "# The tools are static position-independent executables on purpose: they
# start faster, and a build runs them many times. Having no NEEDED entries,
# each is taken for a shared library without them.
pctools: shared-library-lacks-prerequisites [usr/bin/*]
pctools: shared-library-lacks-prerequisites [usr/libexec/pctools/*]")
else()
  set(PCTOOLS_STATIC_OVERRIDE "")
endif()
configure_file(cmake/debian/lintian-overrides.in ${CMAKE_CURRENT_BINARY_DIR}/debian/lintian-overrides @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/lintian-overrides RENAME pctools
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        COMPONENT debian EXCLUDE_FROM_ALL)

# The package is this project's own; taken into another project, the tools'
# install rules join that project's install and leave its packaging alone.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME pctools)
set(CPACK_PACKAGE_VENDOR "The pctools developers")
set(CPACK_PACKAGE_CONTACT "${PCTOOLS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PCTOOLS_MAINTAINER}")
# The package holds the tools' files and its own Debian files, not LICENSE.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};tools;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
# The synopsis is the project's description; the long description is in
# lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The record and page definition converters (recgen, pagegen), the help
compiler (topicgen), the test-suite runner (suiterun), the compiler log
check (diagsift) and two small utilities (stampline, blankfile) of a library
for text-mode PC applications.
.
Each tool has a manual page, the definition and help languages have theirs
in section 5, and a CMake package runs the converters at build time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PCTOOLS_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The libraries the tools link are read off the binaries by dpkg-shlibdeps;
# where it is missing they are stated by name.
find_program(PCTOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(PCTOOLS_DPKG_SHLIBDEPS)
if(PCTOOLS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(PCTOOLS_RUNTIME_LINK STREQUAL "shared")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
elseif(PCTOOLS_RUNTIME_LINK STREQUAL "static-c++")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.20)")
include(CPack)
