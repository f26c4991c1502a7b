# Configures a sanitized build of the store tests and of the fuzzing
# regressions, builds only them and runs them; any failing step fails the
# test. The regressions need the sanitizers: most faults the fuzzer finds
# are undefined behaviour that a plain build runs through silently.
# Called as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DGENERATOR=... -DCXX_COMPILER=... -P this file
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  message(STATUS "${what}: done")
endfunction()

run_step("Configuring the sanitized build"
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug
    -DABONIX_SANITIZE=ON -DABONIX_BUILD_UI=OFF -DABONIX_BUILD_BENCH=OFF)
run_step("Building the sanitized store tests"
  ${CMAKE_COMMAND} --build ${BINARY_DIR} --target abonix_store_tests abonix_fuzz_regressions --parallel ${cores})

# Sanitizer reports end the run with a failure instead of only printing.
set(ENV{ASAN_OPTIONS} "abort_on_error=0:detect_leaks=1:halt_on_error=1")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1")
foreach(tests tests/store/abonix_store_tests tests/fuzz/abonix_fuzz_regressions)
  execute_process(COMMAND ${BINARY_DIR}/${tests} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tests} failed under the sanitizers (${status}):\n${out}")
  endif()
  message(STATUS "${tests}: passed under the sanitizers")
endforeach()
