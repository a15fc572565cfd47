# Libraries that family code loads at run time (platform::ModuleLoader)
# rather than links. A family declares each module it asks for with
# convkit_runtime_module(MODULE SONAME): MODULE is the name it passes to the
# loader (the module's Windows file name), SONAME what the POSIX loader opens
# for it. The POSIX loader opens nothing else.
function(convkit_runtime_module module soname)
  # A versioned soname without a folder: dlopen then finds it by the
  # system's library path rules only, and finds the version the build meant.
  if(NOT soname MATCHES "^lib[^/]+\\.so\\.[0-9]+$")
    message(FATAL_ERROR "runtime module ${module}: \"${soname}\" is not a versioned soname")
  endif()
  set_property(TARGET convkit_core APPEND PROPERTY CONVKIT_RUNTIME_MODULES "{\"${module}\", \"${soname}\"},")
endfunction()

# The SONAME recorded in the shared library at `library` (empty when it
# records none), as the dynamic loader will look for it.
function(convkit_library_soname var library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" line "${headers}")
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# One of FFmpeg's libraries (avcodec, avutil, avformat), found by pkg-config
# among `link_libraries`, as the run-time module of FFmpeg's name for it
# ("avcodec-59.dll") that stands for its versioned SONAME, so that a
# library of another major version is never loaded.
function(convkit_ffmpeg_module library link_libraries)
  set(path ${link_libraries})
  list(FILTER path INCLUDE REGEX "/lib${library}\\.so$")
  convkit_library_soname(soname "${path}")
  if(NOT soname MATCHES "^lib${library}\\.so\\.([0-9]+)$")
    message(FATAL_ERROR "lib${library}: no versioned soname in \"${path}\"")
  endif()
  convkit_runtime_module(${library}-${CMAKE_MATCH_1}.dll ${soname})
endfunction()
