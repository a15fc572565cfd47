# The kit for Windows integrators (target dist-win32, `make dist-win32`):
# one folder, dist/convkit-VERSION-win32, and a zip of it, holding the DLL,
# its header, its .def, an import library for MinGW and one for MSVC, the
# Ogg modules and a text on calling convention, string ownership and the
# modules' search order. The import libraries are made in every build, so
# that the Wine harness links one.
find_program(CONVKIT_MINGW_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(CONVKIT_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(CONVKIT_LLVM_NM NAMES llvm-nm llvm-nm-14 REQUIRED)

set(kit_work ${PROJECT_BINARY_DIR}/kit-build)
set(kit_tools ${PROJECT_SOURCE_DIR}/cmake/win32-kit)
set(CONVKIT_MINGW_IMPORT_LIBRARY ${kit_work}/libconvkit.dll.a)
set(msvc_import_library ${kit_work}/convkit.lib)
# The .def that convkit.dll is linked with, wherever its target makes it.
set(build_def "$<FILTER:$<TARGET_PROPERTY:convkit,SOURCES>,INCLUDE,\\.def$>")

add_custom_command(OUTPUT ${kit_work}/convkit.def ${kit_work}/mingw-host.def
  COMMAND ${CMAKE_COMMAND} -DBUILD_DEF=${build_def} -DOUT_DIR=${kit_work} -P ${kit_tools}/defs.cmake
  DEPENDS ${build_def} ${kit_tools}/defs.cmake VERBATIM)
add_custom_command(OUTPUT ${CONVKIT_MINGW_IMPORT_LIBRARY}
  COMMAND ${CONVKIT_MINGW_DLLTOOL} -d ${kit_work}/mingw-host.def -l ${CONVKIT_MINGW_IMPORT_LIBRARY}
  DEPENDS ${kit_work}/mingw-host.def VERBATIM)
add_custom_command(OUTPUT ${msvc_import_library}
  COMMAND ${CONVKIT_LLVM_DLLTOOL} -m i386 -d ${kit_work}/convkit.def -l ${msvc_import_library}
  DEPENDS ${kit_work}/convkit.def VERBATIM)
add_custom_target(import_libraries ALL DEPENDS ${CONVKIT_MINGW_IMPORT_LIBRARY} ${msvc_import_library})

# The versions of the Ogg modules, from their source folders' names.
get_filename_component(ogg_package ${ogg_source} DIRECTORY)
get_filename_component(vorbis_package ${vorbis_source} DIRECTORY)
get_filename_component(ogg_package ${ogg_package} NAME)
get_filename_component(vorbis_package ${vorbis_package} NAME)
string(REPLACE "_" " " ogg_package ${ogg_package})
string(REPLACE "_" " " vorbis_package ${vorbis_package})
set(CONVKIT_XIPH_VERSIONS "built from Debian's ${ogg_package} and ${vorbis_package}")
configure_file(${kit_tools}/README.txt.in ${kit_work}/README.txt @ONLY)

set(kit_name convkit-${PROJECT_VERSION}-win32)
set(kit_dir ${PROJECT_BINARY_DIR}/dist/${kit_name})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/dist)
add_custom_target(dist-win32
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kit_dir} ${kit_dir}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kit_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:convkit> ${PROJECT_SOURCE_DIR}/include/convkit/convkit.h
          ${kit_work}/convkit.def ${CONVKIT_MINGW_IMPORT_LIBRARY} ${msvc_import_library}
          ${kit_work}/README.txt ${CONVKIT_OGG_MODULES} ${kit_dir}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${kit_name}.zip --format=zip ${kit_name}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/dist
  DEPENDS convkit ogg_modules import_libraries
  COMMENT "The Windows kit: ${kit_dir} and ${kit_name}.zip" VERBATIM)
