# A family folder declares itself with convkit_family(NAME SOURCES...): its
# sources join convkit_core, and its rows of src/library/exports.list become
# exports of the shared library. A family that is not declared exports nothing.
function(convkit_family name)
  target_sources(convkit_core PRIVATE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY CONVKIT_FAMILIES ${name})
endfunction()

# Windows-only sources of a family (its adapters over the real services).
function(convkit_family_win32 name)
  if(WIN32)
    target_sources(convkit_core PRIVATE ${ARGN})
  endif()
endfunction()

# Sources that every build except Windows uses (portable services that stand
# in for a Windows one as the default; they still compile for their tests).
function(convkit_family_posix name)
  if(NOT WIN32)
    target_sources(convkit_core PRIVATE ${ARGN})
  endif()
endfunction()

# Sources of a family that this build compiles (and tests) without exporting
# its functions, for a family whose platform service the build lacks; a
# build that has the service declares it with convkit_family as well.
function(convkit_family_sources name)
  target_sources(convkit_core PRIVATE ${ARGN})
endfunction()

# convkit_built_exports(PREFIX): the rows of src/library/exports.list whose
# family this build declares (call it once every family is declared). Sets
# PREFIX_ORDINALS in the caller's scope and, for each of those ordinals N,
# PREFIX_WINDOWS_NAME_N (decorated) and PREFIX_POSIX_NAME_N.
function(convkit_built_exports prefix)
  set(list_file ${PROJECT_SOURCE_DIR}/src/library/exports.list)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  get_property(families GLOBAL PROPERTY CONVKIT_FAMILIES)
  file(STRINGS ${list_file} rows REGEX "^[0-9]")
  set(ordinals "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(GET fields 0 ordinal)
    list(GET fields 1 family)
    if(family IN_LIST families)
      list(GET fields 2 windows_name)
      list(GET fields 3 posix_name)
      list(APPEND ordinals ${ordinal})
      set(${prefix}_WINDOWS_NAME_${ordinal} "${windows_name}" PARENT_SCOPE)
      set(${prefix}_POSIX_NAME_${ordinal} "${posix_name}" PARENT_SCOPE)
    endif()
  endforeach()
  set(${prefix}_ORDINALS ${ordinals} PARENT_SCOPE)
endfunction()
