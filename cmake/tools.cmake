# add_tool(NAME SOURCES ... [WINDOWS] [LIBS ...])
# One executable per tool. A tool with WINDOWS links the window classes and
# hands win_start to jmp_init; one without links no window code at all.
#
# The runtimes are linked into the tools, which are static position-
# independent executables: a build that converts hundreds of definitions
# starts a tool hundreds of times, and a static tool starts faster than an
# empty dynamically linked program, where loading the shared runtimes took as
# long as all the rest of a short run. The parts of the runtimes that a tool
# does not use are left out of the link. Where the static C library is
# missing, or such a program does not run, only the C++ runtime is linked in.
# PCTOOLS_SHARED_RUNTIME links both shared, for distributions that keep one
# copy of them and update it in one place; the sanitizers need that too.
# PCTOOLS_RUNTIME_LINK says which it is: static, static-c++ or shared.
set(PCTOOLS_RUNTIME_LINK shared)
if(NOT PCTOOLS_SHARED_RUNTIME AND NOT PCTOOLS_SANITIZE
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXSourceRuns)
  include(CMakePushCheckState)
  # The check's own settings, whatever the project around this one set for
  # its checks; they are given back afterwards.
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_runs([[
    #include <cstdio>
    #include <string>
    int main(int argc, char** argv) {
        try {
            if (argc < 100) throw std::string(argv[0]);
        } catch (const std::string& s) {
            return std::puts(s.c_str()) >= 0 ? 0 : 1;
        }
        return 1;
    }]] PCTOOLS_STATIC_PIE_RUNS)
  cmake_pop_check_state()
  if(PCTOOLS_STATIC_PIE_RUNS)
    set(PCTOOLS_RUNTIME_LINK static)
  else()
    set(PCTOOLS_RUNTIME_LINK static-c++)
  endif()
endif()

function(add_tool name)
  cmake_parse_arguments(T "WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pctools_flags)
  if(T_WINDOWS)
    target_link_libraries(${name} PRIVATE windows ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE runtime ${T_LIBS})
  endif()
  if(PCTOOLS_RUNTIME_LINK STREQUAL "static")
    target_link_options(${name} PRIVATE -static-pie LINKER:--gc-sections)
  elseif(PCTOOLS_RUNTIME_LINK STREQUAL "static-c++")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  endif()
  set_property(GLOBAL APPEND PROPERTY PCTOOLS_TOOLS ${name})
endfunction()
