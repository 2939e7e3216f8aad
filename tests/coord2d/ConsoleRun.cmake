# Runs the console program in interactive mode: one input and output file
# from the prompts, then 'q'. Checks the prompts, the summary and the output.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/answers.txt "${DATA}/trees.sdf\n${WORK}/out.sdf\nq\n")
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${WORK}/answers.txt
                OUTPUT_VARIABLE out RESULT_VARIABLE rc WORKING_DIRECTORY ${WORK})
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}")
endif()
foreach(expected "Enter the name of the input file ('q' to quit)"
                 "Default is: Demo_CT.sdf   > "
                 "Enter the name of the output file (overwrites)"
                 "Entries in file:      8\nEntries calculated or rewritten:      8"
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

# End of standard input at a prompt ends the program with code 1, no hang.
file(WRITE ${WORK}/none.txt "")
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${WORK}/none.txt RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "closed input: exit code ${rc}, expected 1")
endif()
file(REMOVE_RECURSE ${WORK})
