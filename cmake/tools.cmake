# add_tool(NAME SOURCES ... [WINDOWS] [LIBS ...])
# One executable per tool. A tool with WINDOWS links the window classes and
# hands win_start to jmp_init; one without links no window code at all.
#
# The C++ runtime is linked into the tools, so that a tool starts as fast as
# an empty C program: loading the shared C++ runtime took as long as all the
# rest of a short run; the parts of it that a tool does not use are left out
# of the link. PCTOOLS_SHARED_CXX_RUNTIME links the shared one, for
# distributions that keep one copy of it; the sanitizers need it too.
function(add_tool name)
  cmake_parse_arguments(T "WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_WINDOWS)
    target_link_libraries(${name} PRIVATE windows ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE runtime ${T_LIBS})
  endif()
  if(NOT PCTOOLS_SHARED_CXX_RUNTIME AND NOT PCTOOLS_SANITIZE
     AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  endif()
  set_property(GLOBAL APPEND PROPERTY PCTOOLS_TOOLS ${name})
endfunction()
