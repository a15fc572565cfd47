# A VERSIONINFO resource for a module of the Windows build, so that the
# system's file properties (and GetFileVersionInfo) tell which module, which
# version and under which licence it is.
#   convkit_version_resource(target FILE_NAME ogg.dll VERSION 1.3.5
#     PRODUCT "libogg" PRODUCT_VERSION "1.3.5 (Debian 1.3.5-3)" DESCRIPTION "..."
#     COPYRIGHT "Copyright (c) ..." LICENCE "BSD-3-Clause" COMMENTS "...")
function(convkit_version_resource target)
  cmake_parse_arguments(rc "" "FILE_NAME;VERSION;PRODUCT;PRODUCT_VERSION;DESCRIPTION;COPYRIGHT;LICENCE;COMMENTS" "" ${ARGN})
  # FILEVERSION takes four numbers: 0.15 is 0,15,0,0.
  string(REPLACE "." ";" rc_numbers "${rc_VERSION}")
  list(APPEND rc_numbers 0 0 0 0)
  list(SUBLIST rc_numbers 0 4 rc_numbers)
  string(REPLACE ";" "," rc_numbers "${rc_numbers}")
  get_filename_component(rc_internal_name ${rc_FILE_NAME} NAME_WE)
  set(rc_file ${CMAKE_BINARY_DIR}/version-resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/win32-kit/version.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
endfunction()
