# pelm_subsystem(name sources...): an object library for one folder of src/.
# A folder without sources yet contributes nothing.
function(pelm_subsystem name)
  if(NOT ARGN)
    return()
  endif()
  add_library(pelm_${name} OBJECT ${ARGN})
  target_include_directories(pelm_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(pelm_${name} PRIVATE ${PELM_WARNINGS})
endfunction()
