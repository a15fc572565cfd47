# A family folder declares itself with convkit_family(NAME SOURCES...): its
# sources join convkit_core, and its rows of src/frame/exports.list become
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
