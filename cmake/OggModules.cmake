# The Ogg and Vorbis modules of the Windows leg: "ogg.dll", "vorbis.dll" and
# "vorbisenc.dll", built from Debian's source packages of the libraries that
# the POSIX build loads. Only the libraries are compiled (no configure run,
# no docs or examples). Each module links the C runtime's helpers statically,
# so that it needs only system DLLs, and imports the others under the names
# above, and carries a version resource naming its library, version and
# licence. They land in ${CONVKIT_OGG_MODULES_DIR}; convkit never links them.
set(CONVKIT_SOURCE_CACHE "$ENV{HOME}/.cache/convkit/debian-sources" CACHE PATH
    "Where the Debian source packages of libogg and libvorbis are unpacked")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-xiph-sources ${CONVKIT_SOURCE_CACHE}
                OUTPUT_VARIABLE xiph_folders RESULT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The libogg and libvorbis source packages could not be unpacked")
endif()
string(REPLACE "\n" ";" xiph_folders "${xiph_folders}")
list(GET xiph_folders 0 ogg_source)
list(GET xiph_folders 1 vorbis_source)

# A source package's upstream and Debian versions, from the folder names
# that fetch-xiph-sources makes: CACHE/libogg_1.3.5-3/libogg-1.3.5.
function(convkit_xiph_versions source upstream_out debian_out)
  get_filename_component(package ${source} DIRECTORY)
  get_filename_component(package ${package} NAME)
  string(REGEX REPLACE "^[^_]+_" "" debian ${package})
  string(REGEX REPLACE "^.*-([0-9.]+)$" "\\1" upstream ${source})
  set(${upstream_out} ${upstream} PARENT_SCOPE)
  set(${debian_out} ${debian} PARENT_SCOPE)
endfunction()
convkit_xiph_versions(${ogg_source} CONVKIT_OGG_VERSION CONVKIT_OGG_DEBIAN_VERSION)
convkit_xiph_versions(${vorbis_source} CONVKIT_VORBIS_VERSION CONVKIT_VORBIS_DEBIAN_VERSION)
# The holders, as the libraries' own COPYING files name them.
file(STRINGS ${ogg_source}/COPYING ogg_copyright REGEX "^Copyright" LIMIT_COUNT 1)
file(STRINGS ${vorbis_source}/COPYING vorbis_copyright REGEX "^Copyright" LIMIT_COUNT 1)

set(CONVKIT_OGG_MODULES_DIR ${PROJECT_BINARY_DIR}/ogg-modules)
set(module_work ${CMAKE_BINARY_DIR}/ogg-module-build)

# A module's export list: the names of the upstream Windows .def, less
# those matching `drop` (libvorbis's lists the encoder too, which lives in
# vorbisenc.dll here, as on Debian).
function(convkit_module_def out upstream_def module drop)
  file(STRINGS ${upstream_def} lines)
  set(text "LIBRARY ${module}.dll\nEXPORTS\n")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" AND NOT name STREQUAL "EXPORTS"
       AND NOT name STREQUAL "LIBRARY" AND NOT (drop AND name MATCHES "${drop}"))
      string(APPEND text "  ${name}\n")
    endif()
  endforeach()
  file(WRITE ${out} "${text}")
endfunction()

function(convkit_ogg_module target module def library version debian_version copyright description)
  add_library(${target} SHARED ${ARGN} ${def})
  convkit_version_resource(${target} FILE_NAME ${module}.dll VERSION ${version} PRODUCT ${library}
    PRODUCT_VERSION "${version} (Debian ${debian_version})" DESCRIPTION "${description}"
    COPYRIGHT "${copyright}" LICENCE BSD-3-Clause
    COMMENTS "Built for convkit from Debian's source package, notices in NOTICES.txt of the kit")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${module} IMPORT_PREFIX "lib"
                        RUNTIME_OUTPUT_DIRECTORY ${CONVKIT_OGG_MODULES_DIR}
                        ARCHIVE_OUTPUT_DIRECTORY ${module_work}
                        C_VISIBILITY_PRESET default)
  # Upstream's code, compiled as it is: its warnings are not ours. Its
  # debug information names the sources inside the unpacked package.
  target_compile_options(${target} PRIVATE -w -ffile-prefix-map=${CONVKIT_SOURCE_CACHE}=.)
  target_include_directories(${target} PRIVATE ${module_work}/include ${ogg_source}/include
                             ${vorbis_source}/include ${vorbis_source}/lib)
  target_link_options(${target} PRIVATE -static -static-libgcc)
  # Without GCC's crtbegin.o and crtend.o, whose only work in a DLL is to
  # register its unwind tables with libgcc's unwinder, asking at each load
  # and unload whether libgcc_s_dw2-1.dll is loaded (under Wine a search of
  # the whole DLL path, some 0.6 ms each time, four times a mux for each
  # module). Nothing unwinds through these C libraries: they throw nothing
  # and call nothing back.
  target_link_options(${target} PRIVATE -nostartfiles ${CONVKIT_MINGW_DLL_STARTUP})
endfunction()

# The C runtime's start-up object of a DLL, which -nostartfiles leaves out
# with the rest.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=dllcrt2.o OUTPUT_VARIABLE CONVKIT_MINGW_DLL_STARTUP
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# The one header that libogg's configure writes.
set(INCLUDE_INTTYPES_H 1)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 1)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
configure_file(${ogg_source}/include/ogg/config_types.h.in ${module_work}/include/ogg/config_types.h @ONLY)

convkit_module_def(${module_work}/ogg.def ${ogg_source}/win32/ogg.def ogg "")
convkit_module_def(${module_work}/vorbis.def ${vorbis_source}/win32/vorbis.def vorbis "^vorbis_encode_")
convkit_module_def(${module_work}/vorbisenc.def ${vorbis_source}/win32/vorbisenc.def vorbisenc "")

set(ogg_versions libogg ${CONVKIT_OGG_VERSION} ${CONVKIT_OGG_DEBIAN_VERSION} "${ogg_copyright}")
set(vorbis_versions libvorbis ${CONVKIT_VORBIS_VERSION} ${CONVKIT_VORBIS_DEBIAN_VERSION} "${vorbis_copyright}")
convkit_ogg_module(ogg_module ogg ${module_work}/ogg.def ${ogg_versions} "libogg: the Ogg bitstream library"
                   ${ogg_source}/src/bitwise.c ${ogg_source}/src/framing.c)

set(vorbis_files mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0
    res0 mapping0 registry codebook sharedbook lookup bitrate)
list(TRANSFORM vorbis_files PREPEND ${vorbis_source}/lib/)
list(TRANSFORM vorbis_files APPEND .c)
convkit_ogg_module(vorbis_module vorbis ${module_work}/vorbis.def ${vorbis_versions}
                   "libvorbis: the Vorbis audio decoder and encoder core" ${vorbis_files})
target_link_libraries(vorbis_module PRIVATE ogg_module)

convkit_ogg_module(vorbisenc_module vorbisenc ${module_work}/vorbisenc.def ${vorbis_versions}
                   "libvorbisenc: the Vorbis encoder's set-up" ${vorbis_source}/lib/vorbisenc.c)
target_link_libraries(vorbisenc_module PRIVATE vorbis_module ogg_module)

add_custom_target(ogg_modules DEPENDS ogg_module vorbis_module vorbisenc_module)
set(CONVKIT_OGG_MODULES ${CONVKIT_OGG_MODULES_DIR}/ogg.dll ${CONVKIT_OGG_MODULES_DIR}/vorbis.dll
    ${CONVKIT_OGG_MODULES_DIR}/vorbisenc.dll)
