# Build-time conversion of definition files by the converters.
#
# pctools_generate(TOOL NAME DEFINITION INPUT_EXT OUTPUT_EXT... [NO_LINE_DIRECTIVES])
# The one rule behind recgen_target, pagegen_target and topicgen_target. TOOL
# reads the definition where it is, <base><INPUT_EXT> in the source tree (the
# extension in any letter case), and writes the outputs <base><OUTPUT_EXT>...
# into a directory of its own, <binary dir>/<TOOL>_<NAME>, through
# --output-dir: nothing is staged in the build tree and nothing lands in the
# source tree. The outputs are rebuilt when the definition or the tool itself
# changes, and the caller gets <TOOL>_<NAME>_OUTPUTS (in the order of the
# extensions) and <TOOL>_<NAME>_DIR, with TOOL in upper case
# (RECGEN_Cust_OUTPUTS).
#
# The tool runs with --batch, so that a build never waits for a key and each
# error reads "FILE:LINE: error: MESSAGE", and with --source-name naming the
# definition by its full path as the project names it, which an IDE or an
# editor then opens at the line. The converters (recgen, pagegen) also get
# --line-directives, so that the C compiler reports an error in a code
# section at the definition's own line; NO_LINE_DIRECTIVES, or the variable
# PCTOOLS_LINE_DIRECTIVES set to OFF, leaves the directives out.
# PCTOOLS_LINE_PREFIX_MAP, a list of OLD=NEW, goes to the converters as
# --line-prefix-map=OLD=NEW each, after one that names the outputs by their
# path from the top of the build tree: the directives then name the
# definition with NEW for OLD, so that two checkouts of one project (mapping
# their source directories to one name) generate the same files.
#
# The tool is, in this order: the target of that name built in the same
# project; the imported target pctools::<TOOL> of the installed package
# (find_package(pctools)); the executable in <TOOL>_EXECUTABLE
# (RECGEN_EXECUTABLE) when set; the program of that name on PATH.
#
# pagegen_target also takes PREVIEW: the same rule then writes the page's
# preview, <base>.html (pagegen --preview=html), beside the outputs, in
# PAGEGEN_<NAME>_PREVIEW: one standalone file a reviewer opens from a CI
# job's artifacts. It is there only after a run in which pagegen succeeded.

# Run as a script by that rule (cmake -P): the preview goes into a temporary
# that is renamed over the file only when pagegen succeeded, so that a
# failed run leaves no half-written preview that a later build would take
# as up to date.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PCTOOLS_PREVIEW_OUTPUT)
  execute_process(
    COMMAND "${PCTOOLS_PREVIEW_TOOL}" --batch --no-warnings --preview=html
            "--source-name=${PCTOOLS_PREVIEW_SOURCE}" "${PCTOOLS_PREVIEW_BASE}"
    OUTPUT_FILE "${PCTOOLS_PREVIEW_OUTPUT}.part"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${PCTOOLS_PREVIEW_OUTPUT}.part" "${PCTOOLS_PREVIEW_OUTPUT}")
    message(FATAL_ERROR "pagegen --preview=html ${PCTOOLS_PREVIEW_BASE}: ${status}")
  endif()
  file(RENAME "${PCTOOLS_PREVIEW_OUTPUT}.part" "${PCTOOLS_PREVIEW_OUTPUT}")
  return()
endif()

option(PCTOOLS_LINE_DIRECTIVES "recgen and pagegen write #line directives that map the generated C to the definition" ON)
set(PCTOOLS_LINE_PREFIX_MAP "" CACHE STRING "OLD=NEW;... for the names in the converters' #line directives")

function(pctools_generate tool name definition inext)
  set(exts ${ARGN})
  set(directives ${PCTOOLS_LINE_DIRECTIVES})
  if("NO_LINE_DIRECTIVES" IN_LIST exts)
    list(REMOVE_ITEM exts NO_LINE_DIRECTIVES)
    set(directives OFF)
  endif()
  set(preview OFF)
  if("PREVIEW" IN_LIST exts)
    list(REMOVE_ITEM exts PREVIEW)
    if(NOT tool STREQUAL "pagegen")
      message(FATAL_ERROR "pctools_generate(${tool} ${name}): PREVIEW is for pagegen")
    endif()
    set(preview ON)
  endif()
  if(NOT exts)
    message(FATAL_ERROR "pctools_generate(${tool} ${name}): no output extension given")
  endif()
  string(TOUPPER "${tool}" var)
  if(TARGET ${tool})
    get_target_property(imported ${tool} IMPORTED)
  endif()
  if(TARGET ${tool} AND NOT imported)
    set(exe $<TARGET_FILE:${tool}>)
    set(exe_dep ${tool})
  elseif(TARGET pctools::${tool})
    # The installed program is a file dependency, so a newly installed tool
    # regenerates everything it made.
    set(exe $<TARGET_FILE:pctools::${tool}>)
    set(exe_dep $<TARGET_FILE:pctools::${tool}>)
  elseif(${var}_EXECUTABLE)
    set(exe ${${var}_EXECUTABLE})
    set(exe_dep ${${var}_EXECUTABLE})
  else()
    find_program(${var}_EXECUTABLE ${tool} REQUIRED)
    set(exe ${${var}_EXECUTABLE})
    set(exe_dep ${${var}_EXECUTABLE})
  endif()

  get_filename_component(abs "${definition}" ABSOLUTE)
  # Only the last extension goes: cust.v2.d is the basename cust.v2.
  get_filename_component(base "${definition}" NAME_WLE)
  get_filename_component(defext "${definition}" LAST_EXT)
  string(TOLOWER "${defext}" defext)
  if(NOT defext STREQUAL inext)
    message(FATAL_ERROR "pctools_generate(${tool} ${name}): ${definition} does not end in ${inext}")
  endif()
  # The tool takes the definition's name without its extension.
  string(LENGTH "${abs}" abslen)
  string(LENGTH "${inext}" extlen)
  math(EXPR baselen "${abslen} - ${extlen}")
  string(SUBSTRING "${abs}" 0 ${baselen} absbase)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${tool}_${name}")
  file(MAKE_DIRECTORY "${dir}")
  set(flags --batch "--source-name=${abs}" "--output-dir=${dir}")
  if(directives AND (tool STREQUAL "recgen" OR tool STREQUAL "pagegen"))
    # The outputs' own names in the directives are relative to the top of the
    # build tree, where Ninja runs the compiler: two build trees of one
    # checkout generate the same bytes. The caller's maps come after, and
    # the last that matches wins.
    list(APPEND flags --line-directives "--line-prefix-map=${CMAKE_BINARY_DIR}/=")
    foreach(map IN LISTS PCTOOLS_LINE_PREFIX_MAP)
      list(APPEND flags "--line-prefix-map=${map}")
    endforeach()
  endif()
  set(outs "")
  foreach(ext IN LISTS exts)
    list(APPEND outs "${dir}/${base}${ext}")
  endforeach()
  set(preview_out "")
  set(preview_old "")
  set(preview_cmd "")
  if(preview)
    # The preview of the last run goes first: a definition that fails now
    # must not leave the picture of one that did not.
    set(preview_out "${dir}/${base}.html")
    set(preview_old COMMAND "${CMAKE_COMMAND}" -E rm -f "${preview_out}")
    set(preview_cmd COMMAND "${CMAKE_COMMAND}" "-DPCTOOLS_PREVIEW_TOOL=${exe}" "-DPCTOOLS_PREVIEW_BASE=${absbase}"
        "-DPCTOOLS_PREVIEW_SOURCE=${abs}" "-DPCTOOLS_PREVIEW_OUTPUT=${preview_out}"
        -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  endif()
  add_custom_command(
    OUTPUT ${outs} ${preview_out}
    ${preview_old}
    COMMAND ${exe} ${flags} "${absbase}"
    ${preview_cmd}
    WORKING_DIRECTORY "${dir}"
    DEPENDS "${abs}" ${exe_dep}
    COMMENT "${tool}: converting ${base}${inext}"
    VERBATIM)
  set_source_files_properties(${outs} PROPERTIES GENERATED TRUE)
  set(${var}_${name}_OUTPUTS ${outs} PARENT_SCOPE)
  set(${var}_${name}_DIR "${dir}" PARENT_SCOPE)
  if(preview)
    set(${var}_${name}_PREVIEW "${preview_out}" PARENT_SCOPE)
  endif()
endfunction()

# recgen_target(NAME DEFINITION [NO_LINE_DIRECTIVES])
# A record definition NAME.d: RECGEN_<NAME>_OUTPUTS holds the header,
# allocation, external and initialization files (.dh .da .dx .di),
# RECGEN_<NAME>_DIR their directory.
macro(recgen_target name definition)
  pctools_generate(recgen ${name} ${definition} .d .dh .da .dx .di ${ARGN})
endmacro()

# pagegen_target(NAME DEFINITION [NO_LINE_DIRECTIVES] [PREVIEW])
# A page definition NAME.p: PAGEGEN_<NAME>_OUTPUTS holds the header,
# allocation, external and initialization files (.ph .pa .px .pi),
# PAGEGEN_<NAME>_DIR their directory; with PREVIEW, PAGEGEN_<NAME>_PREVIEW
# the page's preview (.html) beside them, made by the same rule.
macro(pagegen_target name definition)
  pctools_generate(pagegen ${name} ${definition} .p .ph .pa .px .pi ${ARGN})
endmacro()

# topicgen_target(NAME SOURCE)
# A help source NAME.hsc: TOPICGEN_<NAME>_OUTPUTS holds the help file (.hlp),
# TOPICGEN_<NAME>_DIR its directory.
macro(topicgen_target name source)
  pctools_generate(topicgen ${name} ${source} .hsc .hlp)
endmacro()
