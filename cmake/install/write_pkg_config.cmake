# Run by `cmake --install` (ConvkitInstall.cmake): writes CONVKIT_PC_FILE
# from CONVKIT_PC_TEMPLATE for the prefix being installed to. The folders
# are below ${prefix} unless the build was given absolute ones.
string(REGEX REPLACE "(.)/+$" "\\1" pc_prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "//+" "/" pc_prefix "${pc_prefix}")
foreach(kind LIBDIR INCLUDEDIR)
  string(TOLOWER ${kind} name)
  if(IS_ABSOLUTE "${CONVKIT_${kind}}")
    set(pc_${name} "${CONVKIT_${kind}}")
  else()
    set(pc_${name} "\${prefix}/${CONVKIT_${kind}}")
  endif()
endforeach()
configure_file("${CONVKIT_PC_TEMPLATE}" "${CONVKIT_PC_FILE}" @ONLY)
