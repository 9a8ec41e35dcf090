# Test suites run by suiterun under CTest.
#
# suiterun_add_tests(SOURCES source... [COMPILER bcc|tcc] [MODEL l|h]
#                    [TIMEOUT seconds] [LABELS label...])
# Adds one CTest test per source, named after the source as given, each
# running
#   suiterun --keep-going [--timeout=SECONDS] <wrapper> <model> - <file>
# in a directory of its own under the build tree,
# <binary dir>/suiterun/<file>-<hash>, where the source is linked when the
# project is configured (as the generator functions link their
# definitions). So the object and program files never land in the source
# tree, which may be read-only, and two build trees may test at once. The
# wrapper compiles a linked source where it really is: relative include and
# library directories such as ..\h, its own headers and the libraries beside
# it mean what they mean from the source's own directory.
# The source is compiled through the compiler wrapper COMPILER (default bcc)
# of the package's PCTOOLS_COMPILER_DIR, which runs the system's compiler
# with the test's CC, CPPFLAGS, CFLAGS, LDFLAGS and LDLIBS; the program is
# run, and its object and program files are deleted again. The test passes
# when the program ends with status 0 and fails on a compile error, a
# missing program, a non-zero status or a signal. Nothing ever waits for a
# key or asks a question, from a terminal or not. MODEL defaults to l.
#
# TIMEOUT limits the compile and the program each: suiterun ends what runs
# longer with its whole process group and fails the test. CTest's own time
# limit for the test is then set above both; without TIMEOUT only CTest's
# limit applies, which kills suiterun without leaving it time to clean up.
# LABELS become the tests' labels. SUITERUN_TESTS holds the names of the
# tests added, for set_tests_properties (ENVIRONMENT CFLAGS=..., say).
#
# suiterun is, in this order: the target of that name built in the same
# project, the imported pctools::suiterun, SUITERUN_EXECUTABLE when set,
# the program on PATH.
# S_<NAME> of suiterun_add_tests: DEFAULT when not given, else DEFAULT or
# OTHER.
macro(_suiterun_choice name default other)
  if(NOT DEFINED S_${name})
    set(S_${name} ${default})
  endif()
  if(NOT S_${name} MATCHES "^(${default}|${other})$")
    message(FATAL_ERROR "suiterun_add_tests: ${name} is ${default} or ${other}, not '${S_${name}}'")
  endif()
endmacro()

function(suiterun_add_tests)
  cmake_parse_arguments(S "" "COMPILER;MODEL;TIMEOUT" "SOURCES;LABELS" ${ARGN})
  if(S_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "suiterun_add_tests: unknown arguments ${S_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT S_SOURCES)
    message(FATAL_ERROR "suiterun_add_tests: no SOURCES given")
  endif()
  _suiterun_choice(COMPILER bcc tcc)
  _suiterun_choice(MODEL l h)
  set(limit "")
  if(DEFINED S_TIMEOUT)
    if(NOT S_TIMEOUT MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "suiterun_add_tests: TIMEOUT is a whole number of seconds, not '${S_TIMEOUT}'")
    endif()
    set(limit "--timeout=${S_TIMEOUT}")
    # Room for both limits and their grace, so that suiterun, not CTest,
    # ends a test that hangs.
    math(EXPR ctest_limit "2 * ${S_TIMEOUT} + 10")
  endif()
  if(NOT PCTOOLS_COMPILER_DIR OR NOT EXISTS "${PCTOOLS_COMPILER_DIR}/${S_COMPILER}")
    message(FATAL_ERROR "suiterun_add_tests: no compiler wrapper ${S_COMPILER} in PCTOOLS_COMPILER_DIR ('${PCTOOLS_COMPILER_DIR}')")
  endif()

  if(TARGET suiterun)
    get_target_property(imported suiterun IMPORTED)
  endif()
  if(TARGET suiterun AND NOT imported)
    set(exe $<TARGET_FILE:suiterun>)
  elseif(TARGET pctools::suiterun)
    set(exe $<TARGET_FILE:pctools::suiterun>)
  elseif(SUITERUN_EXECUTABLE)
    set(exe ${SUITERUN_EXECUTABLE})
  else()
    find_program(SUITERUN_EXECUTABLE suiterun REQUIRED)
    set(exe ${SUITERUN_EXECUTABLE})
  endif()

  set(added "")
  foreach(source IN LISTS S_SOURCES)
    get_filename_component(abs "${source}" ABSOLUTE)
    if(NOT EXISTS "${abs}")
      message(FATAL_ERROR "suiterun_add_tests: no source ${source}")
    endif()
    get_filename_component(file "${abs}" NAME)
    string(TOUPPER "${file}" upper)
    string(FIND "${upper}" ".C" cut)
    if(cut LESS 0)
      message(FATAL_ERROR "suiterun_add_tests: ${source} has no .c extension")
    endif()
    # A directory of its own for each source, named after it and the place
    # it is in, so that x.c and X.cpp, or two sources of one name in two
    # directories, each have theirs.
    string(MD5 tag "${abs}")
    string(SUBSTRING "${tag}" 0 8 tag)
    set(stage "${CMAKE_CURRENT_BINARY_DIR}/suiterun/${file}-${tag}")
    file(MAKE_DIRECTORY "${stage}")
    file(CREATE_LINK "${abs}" "${stage}/${file}" SYMBOLIC)

    add_test(NAME "${source}"
      COMMAND ${exe} --keep-going ${limit} "${PCTOOLS_COMPILER_DIR}/${S_COMPILER}" ${S_MODEL} - "${file}"
      WORKING_DIRECTORY "${stage}")
    if(DEFINED S_TIMEOUT)
      set_tests_properties("${source}" PROPERTIES TIMEOUT ${ctest_limit})
    endif()
    if(S_LABELS)
      set_tests_properties("${source}" PROPERTIES LABELS "${S_LABELS}")
    endif()
    list(APPEND added "${source}")
  endforeach()
  set(SUITERUN_TESTS ${added} PARENT_SCOPE)
endfunction()
