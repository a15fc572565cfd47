# The two export lists of the Windows kit, from the .def that the DLL is
# linked with (lines `"?decorated"=itanium @ordinal` and `name @ordinal`):
#   convkit.def     the decorated names and ordinals, for integrators and
#                   for an MSVC import library;
#   mingw-host.def  each Itanium name that a MinGW C++ host's calls refer
#                   to, imported under the decorated name it stands for.
# cmake -DBUILD_DEF=... -DOUT_DIR=... -P defs.cmake
file(STRINGS "${BUILD_DEF}" lines)
set(kit_def "LIBRARY convkit.dll\nEXPORTS\n")
set(host_def "LIBRARY \"convkit.dll\"\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*\"([^\"]+)\"=([A-Za-z0-9_]+)[ \t]+@([0-9]+)")
    string(APPEND kit_def "  \"${CMAKE_MATCH_1}\" @${CMAKE_MATCH_3}\n")
    string(APPEND host_def "  ${CMAKE_MATCH_2} @${CMAKE_MATCH_3} == \"${CMAKE_MATCH_1}\"\n")
  elseif(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)")
    string(APPEND kit_def "  ${CMAKE_MATCH_1} @${CMAKE_MATCH_2}\n")
    string(APPEND host_def "  ${CMAKE_MATCH_1} @${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(WRITE "${OUT_DIR}/convkit.def" "${kit_def}")
file(WRITE "${OUT_DIR}/mingw-host.def" "${host_def}")
