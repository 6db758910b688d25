# Runs DRIVER on INPUTS (a ;-list) and fails unless it ends with status 0 and
# prints nothing at all, on either stream.
separate_arguments(inputs NATIVE_COMMAND "${INPUTS}")
execute_process(COMMAND ${DRIVER} ${inputs} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DRIVER} ended with ${status}\n${out}${err}")
endif()
string(LENGTH "${out}${err}" printed)
if(printed GREATER 0)
  string(SUBSTRING "${out}${err}" 0 2000 shown)
  message(FATAL_ERROR "${DRIVER} printed ${printed} characters on inputs it should take in silence:\n${shown}")
endif()
