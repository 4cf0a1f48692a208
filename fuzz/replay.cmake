# Every fuzz target's seeds and earlier findings (fuzz/corpus, fuzz/regressions) replayed by
# ctest in the ordinary build: compiled with this build's compiler and sanitizers and a small
# driver instead of libFuzzer, so that a finding, once committed, is checked on every run.
set(xtal_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
set(xtal_replay_libs_fuzz_number_text xtal_calc)
set(xtal_replay_libs_fuzz_plan xtal_calc)
set(xtal_replay_libs_fuzz_crystal_list xtal_calc xtal_batch)
set(xtal_replay_libs_fuzz_finder_files xtal_find)
set(xtal_replay_libs_fuzz_radios_file xtal_find)
set(xtal_replay_libs_fuzz_help_book xtal_help)
foreach(target fuzz_number_text fuzz_plan fuzz_crystal_list fuzz_finder_files fuzz_radios_file
               fuzz_help_book)
  if(target STREQUAL "fuzz_help_book" AND NOT TARGET xtal_help)
    continue()  # the help book's reader needs Qt Core
  endif()
  add_executable(replay_${target} ${xtal_fuzz_dir}/replay.cpp ${xtal_fuzz_dir}/${target}.cpp)
  target_link_libraries(replay_${target} PRIVATE ${xtal_replay_libs_${target}})
  set(inputs ${xtal_fuzz_dir}/corpus/${target})
  if(IS_DIRECTORY ${xtal_fuzz_dir}/regressions/${target})
    list(APPEND inputs ${xtal_fuzz_dir}/regressions/${target})
  endif()
  add_test(NAME ${target}_replay COMMAND replay_${target} ${inputs})
  # A hash seed of its own would make Qt's containers iterate differently on each run.
  set_tests_properties(${target}_replay PROPERTIES LABELS fuzz TIMEOUT 300
                       ENVIRONMENT QT_HASH_SEED=0)
endforeach()
