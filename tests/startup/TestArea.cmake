# startup_tests: the fixture game (units, descriptor, packed container) and the
# trv2 executable, which some tests run as a subprocess.
target_link_libraries(${area_target} PRIVATE fixture_game)
add_dependencies(${area_target} trv2)
target_compile_definitions(${area_target} PRIVATE TRV2_EXECUTABLE="$<TARGET_FILE:trv2>")
# The playback game, for runs driven by generated playback files.
target_link_libraries(${area_target} PRIVATE playback_game)
# The extension runs copy the external call tests' library beside their game.
add_dependencies(${area_target} exttest)
target_compile_definitions(${area_target} PRIVATE TRV2_EXTTEST_LIBRARY="$<TARGET_FILE:exttest>")
# trv2-script, run as a subprocess beside a run of the game on the same program.
add_dependencies(${area_target} trv2-script)
target_compile_definitions(${area_target} PRIVATE TRV2_SCRIPT_EXECUTABLE="$<TARGET_FILE:trv2-script>")
# The programs run as subprocesses (trv2 on SDL's drivers, which keep blocks of
# their own to the end) are checked for leaks by the runner's memory manager,
# not by the sanitizer's leak check, which would count the drivers' blocks.
if(TRV2_SANITIZE)
  set(area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
