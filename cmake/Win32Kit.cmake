# The kit for Windows integrators (target dist-win32, `make dist-win32`, part
# of every build so that its test runs): one folder,
# dist/convkit-VERSION-win32, and a zip of it.
#
#   README.txt LICENSE.txt NOTICES.txt
#   include/convkit/convkit.h, convkit_api.h
#   bin/        convkit.dll, convkitapi-1.dll, ogg.dll, vorbis.dll, vorbisenc.dll, stripped
#   bin/.debug/ their debug information, each named by its DLL's debuglink
#   lib/        convkit.def (decorated names and ordinals), convkitapi.def
#   lib/mingw/  the import libraries for MinGW, as libconvkit.dll.a and
#               libconvkit.a, libconvkitapi.dll.a and libconvkitapi.a
#   lib/msvc/   convkit.lib and convkitapi.lib, the import libraries for MSVC
#
# The import libraries have folders of their own: in one folder, `-static
# -lconvkit` (which looks for libconvkit.a and convkit.lib only) would take
# the MSVC one, whose names no g++ call refers to. The import libraries are
# made in every build, so that the Wine harness links one.
find_program(CONVKIT_MINGW_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(CONVKIT_MINGW_OBJCOPY NAMES i686-w64-mingw32-objcopy REQUIRED)
find_program(CONVKIT_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(CONVKIT_LLVM_NM NAMES llvm-nm llvm-nm-14 REQUIRED)
find_program(CONVKIT_PYTHON3 NAMES python3 REQUIRED)

set(kit_work ${PROJECT_BINARY_DIR}/kit-build)
set(kit_tools ${PROJECT_SOURCE_DIR}/cmake/win32-kit)
set(CONVKIT_MINGW_IMPORT_LIBRARY ${kit_work}/libconvkit.dll.a)
set(msvc_import_library ${kit_work}/convkit.lib)
# The .def that convkit.dll is linked with, wherever its target makes it.
set(build_def "$<FILTER:$<TARGET_PROPERTY:convkit,SOURCES>,INCLUDE,\\.def$>")

add_custom_command(OUTPUT ${kit_work}/convkit.def ${kit_work}/mingw-host.def
  COMMAND ${CMAKE_COMMAND} -DBUILD_DEF=${build_def} -DOUT_DIR=${kit_work} -P ${kit_tools}/defs.cmake
  DEPENDS ${build_def} ${kit_tools}/defs.cmake VERBATIM)
# dlltool names the library's members and its head and tail symbols after
# the output's name as given ("_head_libconvkit_dll_a"): a bare name, run
# in the folder, keeps the build folder out of them. The temporary prefix
# is otherwise taken from the process id.
add_custom_command(OUTPUT ${CONVKIT_MINGW_IMPORT_LIBRARY}
  COMMAND ${CONVKIT_MINGW_DLLTOOL} -d mingw-host.def -l libconvkit.dll.a --temp-prefix libconvkit
  WORKING_DIRECTORY ${kit_work}
  DEPENDS ${kit_work}/mingw-host.def VERBATIM)
add_custom_command(OUTPUT ${msvc_import_library}
  COMMAND ${CONVKIT_LLVM_DLLTOOL} -m i386 -d convkit.def -l convkit.lib
  WORKING_DIRECTORY ${kit_work}
  DEPENDS ${kit_work}/convkit.def VERBATIM)

# The C interface's DLL (src/api) is linked with the .def it writes here
# from its header; the kit ships it and its import libraries are made from it.
set(CONVKIT_API_DEF ${kit_work}/convkitapi.def)
set(CONVKIT_API_MINGW_IMPORT_LIBRARY ${kit_work}/libconvkitapi.dll.a)
set(api_msvc_import_library ${kit_work}/convkitapi.lib)
add_custom_command(OUTPUT ${CONVKIT_API_MINGW_IMPORT_LIBRARY}
  COMMAND ${CONVKIT_MINGW_DLLTOOL} -d convkitapi.def -l libconvkitapi.dll.a --temp-prefix libconvkitapi
  WORKING_DIRECTORY ${kit_work}
  DEPENDS ${kit_work}/convkitapi.def VERBATIM)
add_custom_command(OUTPUT ${api_msvc_import_library}
  COMMAND ${CONVKIT_LLVM_DLLTOOL} -m i386 -d convkitapi.def -l convkitapi.lib
  WORKING_DIRECTORY ${kit_work}
  DEPENDS ${kit_work}/convkitapi.def VERBATIM)
add_custom_target(import_libraries ALL DEPENDS ${CONVKIT_MINGW_IMPORT_LIBRARY} ${msvc_import_library}
                  ${CONVKIT_API_MINGW_IMPORT_LIBRARY} ${api_msvc_import_library})

set(CONVKIT_XIPH_VERSIONS "libogg ${CONVKIT_OGG_VERSION} and libvorbis ${CONVKIT_VORBIS_VERSION}, built from Debian's
                     source packages (${CONVKIT_OGG_DEBIAN_VERSION} and ${CONVKIT_VORBIS_DEBIAN_VERSION})")
configure_file(${kit_tools}/README.txt.in ${kit_work}/README.txt @ONLY)
include(${kit_tools}/notices.cmake)
convkit_write_notices(${kit_work}/NOTICES.txt)

# Every entry of the zip carries one time: SOURCE_DATE_EPOCH when a
# packager sets it (`make dist-win32` sets it from the commit), else the
# time of the commit the tree was configured from, else 2000-01-01 (a tree
# outside git). Two builds of one tree give the same zip.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(CONVKIT_KIT_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE CONVKIT_KIT_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT CONVKIT_KIT_EPOCH MATCHES "^[0-9]+$")
    set(CONVKIT_KIT_EPOCH 946684800)
  endif()
endif()

set(kit_name convkit-${PROJECT_VERSION}-win32)
set(kit_dir ${PROJECT_BINARY_DIR}/dist/${kit_name})
set(kit_zip ${kit_dir}.zip)
set(kit_dlls $<TARGET_FILE:convkit> $<TARGET_FILE:convkitapi> ${CONVKIT_OGG_MODULES})
# Each DLL: its debug sections into bin/.debug/NAME.debug, then a stripped
# copy in bin/ that names that file in its .gnu_debuglink (GDB looks for it
# in the DLL's folder and in .debug/ there).
set(strip_commands "")
foreach(dll IN LISTS kit_dlls)
  if(dll MATCHES "TARGET_FILE:convkitapi")
    set(name convkitapi-1.dll)
  elseif(dll MATCHES "TARGET_FILE")
    set(name convkit.dll)
  else()
    get_filename_component(name ${dll} NAME)
  endif()
  # objcopy writes the time it runs into a PE header it rewrites, or
  # SOURCE_DATE_EPOCH: the kit's time.
  list(APPEND strip_commands
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CONVKIT_KIT_EPOCH}
            ${CONVKIT_MINGW_OBJCOPY} --only-keep-debug ${dll} ${kit_dir}/bin/.debug/${name}.debug
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CONVKIT_KIT_EPOCH}
            ${CONVKIT_MINGW_OBJCOPY} --strip-all --add-gnu-debuglink=${kit_dir}/bin/.debug/${name}.debug
            ${dll} ${kit_dir}/bin/${name})
endforeach()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/dist)
add_custom_command(OUTPUT ${kit_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kit_dir} ${kit_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kit_dir}/include/convkit ${kit_dir}/bin/.debug
          ${kit_dir}/lib/mingw ${kit_dir}/lib/msvc
  COMMAND ${CMAKE_COMMAND} -E copy ${kit_work}/README.txt ${kit_work}/NOTICES.txt ${kit_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${kit_dir}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/include/convkit/convkit.h
          ${PROJECT_SOURCE_DIR}/include/convkit/convkit_api.h ${kit_dir}/include/convkit
  ${strip_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${kit_work}/convkit.def ${kit_dir}/lib
  COMMAND ${CMAKE_COMMAND} -E copy ${CONVKIT_MINGW_IMPORT_LIBRARY} ${kit_dir}/lib/mingw/libconvkit.dll.a
  COMMAND ${CMAKE_COMMAND} -E copy ${CONVKIT_MINGW_IMPORT_LIBRARY} ${kit_dir}/lib/mingw/libconvkit.a
  COMMAND ${CMAKE_COMMAND} -E copy ${msvc_import_library} ${kit_dir}/lib/msvc
  COMMAND ${CMAKE_COMMAND} -E copy ${kit_work}/convkitapi.def ${kit_dir}/lib
  COMMAND ${CMAKE_COMMAND} -E copy ${CONVKIT_API_MINGW_IMPORT_LIBRARY} ${kit_dir}/lib/mingw/libconvkitapi.dll.a
  COMMAND ${CMAKE_COMMAND} -E copy ${CONVKIT_API_MINGW_IMPORT_LIBRARY} ${kit_dir}/lib/mingw/libconvkitapi.a
  COMMAND ${CMAKE_COMMAND} -E copy ${api_msvc_import_library} ${kit_dir}/lib/msvc
  COMMAND ${CONVKIT_PYTHON3} ${kit_tools}/zip-kit ${kit_name} ${kit_zip} ${CONVKIT_KIT_EPOCH}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/dist
  DEPENDS convkit convkitapi ogg_modules import_libraries ${kit_dlls} ${kit_work}/README.txt ${kit_work}/NOTICES.txt
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/include/convkit/convkit.h
          ${PROJECT_SOURCE_DIR}/include/convkit/convkit_api.h
          ${kit_work}/convkit.def ${CONVKIT_MINGW_IMPORT_LIBRARY} ${msvc_import_library}
          ${kit_work}/convkitapi.def ${CONVKIT_API_MINGW_IMPORT_LIBRARY} ${api_msvc_import_library} ${kit_tools}/zip-kit
  COMMENT "The Windows kit: ${kit_dir} and ${kit_name}.zip" VERBATIM)
add_custom_target(dist-win32 ALL DEPENDS ${kit_zip})
set(CONVKIT_KIT_ZIP ${kit_zip})
set(CONVKIT_KIT_NAME ${kit_name})
