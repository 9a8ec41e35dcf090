# add_tool(NAME SOURCES ... [WINDOWS] [LIBS ...])
# One executable per tool. A tool with WINDOWS links the window classes and
# hands win_start to jmp_init; one without links no window code at all.
function(add_tool name)
  cmake_parse_arguments(T "WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_WINDOWS)
    target_link_libraries(${name} PRIVATE windows ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE runtime ${T_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PCTOOLS_TOOLS ${name})
endfunction()
