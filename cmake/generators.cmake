# recgen_target(NAME DEFINITION)
# Generates the four C sources of a record definition at build time. The
# definition is copied into its own directory under the current binary
# directory and converted there, so the outputs never land in the source
# tree. The outputs are rebuilt when the definition or recgen itself changes,
# and are listed in RECGEN_<NAME>_OUTPUTS (header, allocation, external,
# initialization file) and RECGEN_<NAME>_DIR for the caller.
#
# Inside this project the freshly built recgen is used; a project that only
# includes this file uses the recgen found on PATH (or RECGEN_EXECUTABLE).
function(recgen_target name definition)
  if(TARGET recgen)
    set(tool $<TARGET_FILE:recgen>)
    set(tool_dep recgen)
  else()
    find_program(RECGEN_EXECUTABLE recgen REQUIRED)
    set(tool ${RECGEN_EXECUTABLE})
    set(tool_dep ${RECGEN_EXECUTABLE})
  endif()
  get_filename_component(abs "${definition}" ABSOLUTE)
  get_filename_component(base "${definition}" NAME_WE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/recgen_${name}")
  file(MAKE_DIRECTORY "${dir}")
  set(outs "${dir}/${base}.dh" "${dir}/${base}.da" "${dir}/${base}.dx" "${dir}/${base}.di")
  add_custom_command(
    OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -E copy "${abs}" "${dir}/${base}.d"
    COMMAND ${tool} "${base}"
    WORKING_DIRECTORY "${dir}"
    DEPENDS "${abs}" ${tool_dep}
    COMMENT "Converting record definition ${base}.d"
    VERBATIM)
  set_source_files_properties(${outs} PROPERTIES GENERATED TRUE)
  set(RECGEN_${name}_OUTPUTS ${outs} PARENT_SCOPE)
  set(RECGEN_${name}_DIR "${dir}" PARENT_SCOPE)
endfunction()
