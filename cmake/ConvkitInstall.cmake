# What `cmake --install` puts under the prefix: the public header, the shared
# library with its SONAME links, the tool, a pkg-config file and a CMake
# package exporting convkit::convkit, the manual page, the completion and
# the JSON Schemas of the tool's output.
#
# The ABI is the fourteen exported functions with their declarations and
# meaning. SOVERSION (the major number) changes only when one of them changes
# its declaration or meaning or goes away; a new export or a mend that callers
# cannot tell from the documented behaviour raises the minor or patch number.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Before anything is installed: the folders this install will create are
# recorded beside install_manifest.txt (install_dirs.txt; both with
# "_COMPONENT" when one component is installed), so that uninstalling
# (cmake/install/uninstall.cmake) removes them again and no folder that was
# there before.
set(convkit_install_dirs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_INCLUDEDIR}/convkit
    ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_LIBDIR}/cmake/convkit ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions ${CMAKE_INSTALL_DATADIR}/convkit/json)
install(CODE "
  set(CONVKIT_INSTALL_DIRS \"${convkit_install_dirs}\")
  set(CONVKIT_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install/record_install_dirs.cmake\")
")

set(CONVKIT_ABI_VERSION 0)
if(PROJECT_VERSION_PATCH STREQUAL "")
  set(convkit_library_version ${PROJECT_VERSION}.0)
else()
  set(convkit_library_version ${PROJECT_VERSION})
endif()
set_target_properties(convkit PROPERTIES VERSION ${convkit_library_version}
                                         SOVERSION ${CONVKIT_ABI_VERSION})

install(TARGETS convkit EXPORT convkitTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/convkit/convkit.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/convkit)
# The C interface (convkit_api.h, libconvkitapi.so.1) beside it: its own
# SONAME, its own pkg-config file (convkitapi.pc) and the target
# convkit::convkitapi in the same CMake package. Its major number changes
# only when a function of the interface changes or goes away
# (tests/abi holds the baseline that says so).
install(TARGETS convkitapi EXPORT convkitTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/convkit/convkit_api.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/convkit)
# The tool links libconvkitapi.so.1: installed in any prefix, it finds the
# one installed beside it, wherever the prefix is moved.
file(RELATIVE_PATH tool_to_libdir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(convkit_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${tool_to_libdir}")
install(TARGETS convkit_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# convkit.pc is written when installing, for the prefix installed to
# (`cmake --install --prefix` may name another than the build's): absolute,
# normalised paths, as pkg-config users and packagers expect them.
install(CODE "
  set(CONVKIT_PC_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/install/convkit.pc.in\")
  set(CONVKIT_PC_FILE \"${PROJECT_BINARY_DIR}/install/convkit.pc\")
  set(CONVKIT_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CONVKIT_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CONVKIT_VERSION \"${PROJECT_VERSION}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install/write_pkg_config.cmake\")
")
install(CODE "
  set(CONVKIT_PC_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/install/convkitapi.pc.in\")
  set(CONVKIT_PC_FILE \"${PROJECT_BINARY_DIR}/install/convkitapi.pc\")
  set(CONVKIT_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CONVKIT_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CONVKIT_VERSION \"${CONVKIT_API_VERSION}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install/write_pkg_config.cmake\")
")
install(FILES ${PROJECT_BINARY_DIR}/install/convkit.pc ${PROJECT_BINARY_DIR}/install/convkitapi.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/convkit)
install(EXPORT convkitTargets NAMESPACE convkit:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/install/convkitConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/convkitConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
# Same major version only: a new SOVERSION is a new ABI.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/convkitConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/convkitConfig.cmake
              ${PROJECT_BINARY_DIR}/convkitConfigVersion.cmake
        DESTINATION ${package_dir})

# The manual page and the completion are generated from the tool's own help.
install(FILES ${CONVKIT_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CONVKIT_BASH_COMPLETION} RENAME convkit
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The JSON Schemas of the tool's --json output, for scripts that check what
# they read.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/json/ DESTINATION ${CMAKE_INSTALL_DATADIR}/convkit/json
        FILES_MATCHING PATTERN "*.schema.json")
