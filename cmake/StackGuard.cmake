# The stack protector's guard of the Windows build (src/platform/win32/
# stack_guard.c, seeded by RtlGenRandom) in every module and program the
# build links, so that libssp contributes only its checked memory
# functions and never its own guard set-up, which loads and unloads a
# cryptographic provider in each module's start-up. Called once, after
# every target is defined.
function(convkit_linked_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(linked "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      list(APPEND linked ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    convkit_linked_targets(${subdirectory} below)
    list(APPEND linked ${below})
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

function(convkit_stack_guard_everywhere)
  add_library(convkit_stack_guard OBJECT ${PROJECT_SOURCE_DIR}/src/platform/win32/stack_guard.c)
  # The guard's own code runs before the guard is set (see the source).
  target_compile_options(convkit_stack_guard PRIVATE -fno-stack-protector)
  convkit_linked_targets(${PROJECT_SOURCE_DIR} linked)
  foreach(target IN LISTS linked)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:convkit_stack_guard>)
  endforeach()
endfunction()
