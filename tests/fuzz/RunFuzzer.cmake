# Runs one fuzz target for a bounded time on a fresh copy of its seed corpus.
# Variables: FUZZER (executable), SEEDS (committed corpus), WORK (scratch folder), SECONDS.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
if(seeds)
  file(COPY ${seeds} DESTINATION "${WORK}/corpus")
endif()

execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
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
  message(FATAL_ERROR "${name} failed (exit ${rc}); inputs kept: ${found}\n${tail}")
endif()
message(STATUS "${name} passed\n${stats_text}")
