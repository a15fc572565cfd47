# NOTICES.txt of the Windows kit: the licence texts of the code of others
# that its DLLs hold, each taken from the source this build used: the COPYING
# files of the unpacked libogg and libvorbis source packages, and the Debian
# copyright file of each package that a runtime library linked into the DLLs
# comes from (asked of the compiler and of dpkg, so a changed toolchain
# cannot leave an old notice behind).

# The Debian package that holds `file`, and its copyright file.
function(convkit_debian_copyright file package_out copyright_out)
  file(REAL_PATH ${file} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT found EQUAL 0)
    message(FATAL_ERROR "No Debian package holds ${real}: its notice cannot be found")
  endif()
  string(REGEX REPLACE ":.*$" "" package "${owner}")
  string(REGEX REPLACE ":.*$" "" package_name "${package}")
  set(${package_out} ${package} PARENT_SCOPE)
  set(${copyright_out} /usr/share/doc/${package_name}/copyright PARENT_SCOPE)
endfunction()

function(convkit_write_notices out)
  set(text "Notices of the code of others in this kit
=========================================

convkit itself is released under the MIT licence (LICENSE.txt).
The DLLs of this kit also hold code of the projects below, whose licences
ask that their notices go with it. Each section is the licence text of the
source the kit was built from.

")
  set(sections "")
  set(number 1)
  string(REPEAT "=" 76 rule)
  foreach(library IN ITEMS ogg vorbis)
    if(library STREQUAL ogg)
      set(heading "libogg ${CONVKIT_OGG_VERSION} (Debian source package libogg ${CONVKIT_OGG_DEBIAN_VERSION}), in ogg.dll")
      set(copying ${ogg_source}/COPYING)
    else()
      set(heading "libvorbis ${CONVKIT_VORBIS_VERSION} (Debian source package libvorbis ${CONVKIT_VORBIS_DEBIAN_VERSION}), in vorbis.dll and vorbisenc.dll")
      set(copying ${vorbis_source}/COPYING)
    endif()
    file(READ ${copying} licence)
    string(APPEND text "  ${number}. ${heading}\n")
    string(APPEND sections "\n${rule}\n${number}. ${heading}\n\n${licence}")
    math(EXPR number "${number} + 1")
  endforeach()

  # The runtime that -static links into every DLL: the mingw-w64 CRT and
  # winpthreads (one Debian package), libgcc, and libstdc++ in convkit.dll.
  # Files of one package, or of packages with the same copyright file (the
  # GCC ones), share one section.
  set(seen_copyrights "")
  foreach(runtime IN ITEMS dllcrt2.o libmingwex.a libwinpthread.a libgcc.a libstdc++.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    convkit_debian_copyright(${path} package copyright)
    file(SHA256 ${copyright} digest)
    list(FIND seen_copyrights ${digest} seen)
    if(seen EQUAL -1)
      list(APPEND seen_copyrights ${digest})
      set(files_${digest} ${runtime})
      set(packages_${digest} ${package})
      set(copyright_${digest} ${copyright})
    else()
      list(APPEND files_${digest} ${runtime})
      list(APPEND packages_${digest} ${package})
    endif()
  endforeach()
  foreach(digest IN LISTS seen_copyrights)
    list(REMOVE_DUPLICATES packages_${digest})
    string(REPLACE ";" ", " files "${files_${digest}}")
    string(REPLACE ";" ", " packages "${packages_${digest}}")
    set(heading "${files} (Debian: ${packages}), linked into the DLLs")
    file(READ ${copyright_${digest}} licence)
    string(APPEND text "  ${number}. ${heading}\n")
    string(APPEND sections "\n${rule}\n${number}. ${heading}\n\n${licence}")
    math(EXPR number "${number} + 1")
  endforeach()
  string(APPEND text "
Of the runtime, the mingw-w64 CRT (dllcrt2.o, libmingwex.a) and winpthreads
(libwinpthread.a) are under the ZPL 2.1, the MIT (expat) licence and the
other terms that their section lists file by file; libgcc and libstdc++
are under the GPL version 3
with the GCC Runtime Library Exception 3.1, which lets programs that GCC
compiled carry them under terms of the program's own choosing (the
exception's text is part of their section). libstdc++ is in convkit.dll
only; the Ogg modules are C.
")
  file(WRITE ${out} "${text}${sections}")
endfunction()
