# Runs the console program with file arguments, as the host runs a file:
# every report and the status text are printed, and the exit code is that
# of the run. Each case: the arguments, the expected exit code, and texts
# the printed output must hold.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/trees.sdf DESTINATION ${WORK})
file(READ ${WORK}/trees.sdf trees_before)
file(CREATE_LINK ${WORK}/trees.sdf ${WORK}/link.sdf SYMBOLIC)

# run_case(RC code ARGS arguments... [EXPECT texts...])
function(run_case)
  cmake_parse_arguments(C "" "RC" "ARGS;EXPECT" ${ARGN})
  execute_process(COMMAND ${PROGRAM} ${C_ARGS}
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc WORKING_DIRECTORY ${WORK})
  message(STATUS "${PROGRAM} ${C_ARGS}: ${rc}\n${text}")
  if(NOT rc EQUAL C_RC)
    message(FATAL_ERROR "${C_ARGS}: exit code ${rc}, expected ${C_RC}")
  endif()
  foreach(expected ${C_EXPECT})
    string(FIND "${text}" "${expected}" pos)
    if(pos LESS 0)
      message(FATAL_ERROR "${C_ARGS}: missing in the output: ${expected}")
    endif()
  endforeach()
endfunction()

run_case(RC 0 ARGS ${DATA}/trees.sdf out.sdf EXPECT "\nCalculation of 2D coordinates terminated\n")
# Each skipped entry is printed, not only the last one, and the run ends
# with 2: finished, but entries were reported.
run_case(RC 2 ARGS ${DATA}/damaged.sdf out.sdf EXPECT
         "Error in Ormund: Can't read SDF entry no:      2\nAtom block of molecule is incomplete or empty"
         "Error in Ormund: Can't read SDF entry no:      4\nBond block of molecule is incomplete or empty"
         "Error in Ormund: Can't read SDF entry no:      6\nAtom block of molecule is incomplete or empty")
run_case(RC 2 ARGS ${DATA}/ferrocene.sdf out.sdf EXPECT
         "Error in Ormund: Can't read SDF entry no:      2\nNumber of neighbour atoms exceeds 7")
file(READ ${WORK}/out.sdf sd)
if(NOT sd MATCHES "ethanol.*acetone")
  message(FATAL_ERROR "the entries around the ferrocene are missing: ${sd}")
endif()
# An entry written without its layout is shown, and counts as reported.
run_case(RC 2 ARGS ${DATA}/cubane.sdf out.sdf EXPECT
         "Can't calculate 2D coordinates of entry no:      1\nCan't simplify complex ring system\n"
         "Calculation of 2D coordinates terminated")
run_case(RC 13 ARGS missing.sdf out.sdf EXPECT "Error in Ormund: Can't open input file!\nmissing.sdf")
run_case(RC 14 ARGS trees.sdf ./link.sdf EXPECT "Error in Ormund: Output file is the input file!\n./link.sdf")
file(READ ${WORK}/trees.sdf trees_after)
if(NOT trees_after STREQUAL trees_before)
  message(FATAL_ERROR "the input named as output was changed")
endif()
# The range form builds the input's index when there is none yet.
run_case(RC 0 ARGS trees.sdf range.sdf 3 4 0)
if(NOT EXISTS ${WORK}/trees.sdf.ind)
  message(FATAL_ERROR "range form without index: no index built")
endif()
file(READ ${WORK}/range.sdf sd)
if(NOT sd MATCHES "> <name>\nacetic acid\n.*> <name>\nneopentane\n" OR sd MATCHES "propane")
  message(FATAL_ERROR "range form wrote the wrong entries: ${sd}")
endif()

# Calls that cannot be honoured are refused by their cause, and no output
# is made.
file(REMOVE ${WORK}/refused.sdf)
run_case(RC 19 ARGS trees.sdf refused.sdf x y z EXPECT "Error in Ormund: Bad argument first: 'x'")
run_case(RC 19 ARGS trees.sdf refused.sdf 3 2 0 EXPECT "Error in Ormund: Bad argument last: '2'")
run_case(RC 19 ARGS trees.sdf refused.sdf 1 2 7 EXPECT "Error in Ormund: Bad argument mode: '7'")
run_case(RC 19 ARGS trees.sdf refused.sdf 1 2 EXPECT "Error in Ormund: Missing argument: mode")
run_case(RC 13 ARGS . refused.sdf EXPECT "Error in Ormund: Input file is a folder!\n.")
file(WRITE ${WORK}/empty.sdf "")
run_case(RC 12 ARGS empty.sdf refused.sdf EXPECT "Error in Ormund: Unexpected eof at begin of molecule\nempty.sdf")
run_case(RC 16 ARGS trees.sdf refused.sdf 9 9 0 EXPECT "Error in Ormund: Input file has no entry no:      9\ntrees.sdf")
file(MAKE_DIRECTORY ${WORK}/blocked.sdf.ind)
file(COPY ${DATA}/trees.sdf DESTINATION ${WORK}/copy)
file(RENAME ${WORK}/copy/trees.sdf ${WORK}/blocked.sdf)
run_case(RC 15 ARGS blocked.sdf refused.sdf 2 3 0 EXPECT "Error in Ormund: Can't open index file!\nblocked.sdf.ind")
# The index is never the output, also from entry 1; an index name that
# leads to the input is refused before the input could be emptied.
run_case(RC 14 ARGS trees.sdf trees.sdf.ind EXPECT "Error in Ormund: Output file is the index file!\ntrees.sdf.ind")
file(COPY ${DATA}/trees.sdf DESTINATION ${WORK}/linked)
file(CREATE_LINK trees.sdf ${WORK}/linked/trees.sdf.ind SYMBOLIC)
run_case(RC 15 ARGS linked/trees.sdf refused.sdf 2 2 1
         EXPECT "Error in Ormund: Index file is the input file!\nlinked/trees.sdf.ind")
file(READ ${WORK}/linked/trees.sdf linked_after)
if(NOT linked_after STREQUAL trees_before)
  message(FATAL_ERROR "the input behind the index name was changed")
endif()
if(EXISTS ${WORK}/refused.sdf)
  message(FATAL_ERROR "a refused call made its output")
endif()

if(EXISTS /dev/full)
  run_case(RC 18 ARGS trees.sdf /dev/full EXPECT "Error in Ormund: Can't write to output file!\n/dev/full")
endif()
file(REMOVE_RECURSE ${WORK})
