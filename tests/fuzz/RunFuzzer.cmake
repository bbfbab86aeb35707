# Runs one fuzz target on a fresh copy of its seed corpus: a fixed number of inputs from a fixed seed,
# so that a run passes or fails on the code alone. A failing input is copied to KEEP, which no run
# deletes, and the command that replays it is printed.
# Variables: FUZZER (executable), SEEDS (committed corpus), WORK (scratch folder), KEEP (kept failures),
#            RUNS (inputs to run), SEED (libFuzzer's random seed), SYMBOLIZER (llvm-symbolizer, may be empty).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
if(seeds)
  file(COPY ${seeds} DESTINATION "${WORK}/corpus")
endif()

# Sanitizer reports name functions and lines when the symbolizer is found.
if(SYMBOLIZER AND NOT DEFINED ENV{ASAN_SYMBOLIZER_PATH})
  set(ENV{ASAN_SYMBOLIZER_PATH} "${SYMBOLIZER}")
endif()

# -timeout is far above any input's time, so that a busy machine never turns a slow input into a failure.
# Values a target compares, pointers among them, feed libFuzzer's mutations: with the address space
# laid out alike in every run, one seed gives one sequence of inputs.
find_program(SETARCH setarch)
set(same_layout)
if(SETARCH)
  set(same_layout "${SETARCH}" -R)
endif()

execute_process(
  COMMAND ${same_layout} "${FUZZER}" -seed=${SEED} -runs=${RUNS} -rss_limit_mb=2048 -timeout=120 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ "${WORK}/corpus"
  RESULT_VARIABLE rc
  OUTPUT_FILE "${WORK}/log.txt"
  ERROR_FILE "${WORK}/log.txt")

file(STRINGS "${WORK}/log.txt" stats REGEX "^stat::")
get_filename_component(name "${FUZZER}" NAME)
string(REPLACE ";" "\n" stats_text "${stats}")
file(WRITE "${WORK}/stats.txt" "${name}\n${stats_text}\n")

if(NOT rc EQUAL 0)
  file(STRINGS "${WORK}/log.txt" lines)
  list(LENGTH lines n)
  if(n GREATER 80)
    math(EXPR first "${n} - 80")
    list(SUBLIST lines ${first} 80 lines)
  endif()
  string(REPLACE ";" "\n" tail "${lines}")
  file(GLOB found "${WORK}/artifacts/*")
  set(kept_text "")
  foreach(input ${found})
    get_filename_component(input_name "${input}" NAME)
    file(MAKE_DIRECTORY "${KEEP}")
    file(COPY "${input}" DESTINATION "${KEEP}")
    # The bytes too, so that an input found on a machine that is gone can be made again from the log.
    file(READ "${input}" hex LIMIT 4096 HEX)
    string(APPEND kept_text "  kept: ${KEEP}/${input_name}\n  replay: ${FUZZER} ${KEEP}/${input_name}\n"
                            "  bytes (hex, first 4096): ${hex}\n")
  endforeach()
  if(NOT found)
    set(kept_text "  no input was written (the fuzzer itself failed)\n")
  endif()
  message(FATAL_ERROR "${name} failed (exit ${rc}) with -seed=${SEED} -runs=${RUNS}\n${kept_text}${tail}")
endif()
message(STATUS "${name} passed\n${stats_text}")
