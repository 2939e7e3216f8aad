# Runs the console program in interactive mode: a missing input file and a
# folder (asked again), an output that is the input (refused, asked again), three runs with
# input and output names from the prompts, then 'q'. Checks the prompts, the
# per-entry reports, the summaries and the output.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/trees.sdf DESTINATION ${WORK})
file(READ ${WORK}/trees.sdf trees_before)
# Second and third file: a bad entry (an unknown element, an iron with 10
# neighbours) and a ring are reported, and the run goes on.
# Last, an output that cannot be written: reported, and no summary follows.
set(full_answers "")
set(full_expected "")
if(EXISTS /dev/full)
  set(full_answers "${DATA}/trees.sdf\n/dev/full\n")
  set(full_expected "\nCan't write to output file!\n/dev/full\n\n\nEnter the name of the input file")
endif()
file(WRITE ${WORK}/answers.txt
     "${WORK}/missing.sdf\n.\n${WORK}/trees.sdf\n${WORK}/./trees.sdf\n"
     "${DATA}/trees.sdf\n${WORK}/out.sdf\n${DATA}/mixed.sdf\n${WORK}/mixed_out.sdf\n"
     "${DATA}/ferrocene.sdf\n${WORK}/ferrocene_out.sdf\n${full_answers}q\n")
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${WORK}/answers.txt
                OUTPUT_VARIABLE out RESULT_VARIABLE rc WORKING_DIRECTORY ${WORK})
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}")
endif()
string(ASCII 7 bell)
foreach(expected "${bell}\nCan't open input file!\n${WORK}/missing.sdf\n"
                 "${bell}\nInput file is a folder!\n.\n"
                 "Enter the name of the input file ('q' to quit)"
                 "Default is: Demo_CT.sdf   > "
                 "Enter the name of the output file (overwrites)"
                 "Entries in file:      8\nEntries calculated or rewritten:      8"
                 "Can't read SDF entry no:      2\nUnknown atomic element(s) in molecule"
                 "Can't calculate 2D coordinates of entry no:      3\nCan't simplify complex ring system"
                 "Entries in file:      4\nEntries calculated or rewritten:      2"
                 "${bell}\nOutput file is the input file!\n${WORK}/./trees.sdf\n"
                 "Can't read SDF entry no:      2\nNumber of neighbour atoms exceeds 7"
                 "Entries in file:      3\nEntries calculated or rewritten:      2"
                 "${full_expected}"
                 "Ormund terminated")
  string(FIND "${out}" "${expected}" pos)
  if(pos LESS 0)
    message(FATAL_ERROR "missing in the console output: ${expected}")
  endif()
endforeach()
file(READ ${WORK}/out.sdf sd)
string(REGEX MATCHALL "\\$\\$\\$\\$\n" ends "${sd}")
list(LENGTH ends n)
if(NOT n EQUAL 8)
  message(FATAL_ERROR "expected 8 entries written, got ${n}")
endif()

file(READ ${WORK}/mixed_out.sdf sd)
string(REGEX MATCHALL "\\$\\$\\$\\$\n" ends "${sd}")
list(LENGTH ends n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "expected 2 entries written from mixed.sdf, got ${n}")
endif()

file(READ ${WORK}/trees.sdf trees_after)
if(NOT trees_after STREQUAL trees_before)
  message(FATAL_ERROR "the input named as output was changed")
endif()
file(READ ${WORK}/ferrocene_out.sdf sd)
if(NOT sd MATCHES "ethanol.*acetone")
  message(FATAL_ERROR "the entries around the ferrocene are missing: ${sd}")
endif()

# End of standard input at a prompt ends the program with code 1, no hang.
file(WRITE ${WORK}/none.txt "")
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${WORK}/none.txt RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "closed input: exit code ${rc}, expected 1")
endif()
file(REMOVE_RECURSE ${WORK})
