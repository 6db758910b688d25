# frontend_tests: the embedded game run through the runner's main routine on
# the SDL window and OpenGL device (SDL's offscreen driver, Mesa llvmpipe, set
# by the tests themselves), as the trv2 executable runs it; the runs share the
# start-up tests' helpers.
set(area_runner runner_sdl)
target_link_libraries(${area_target} PRIVATE game)
target_include_directories(${area_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixture_game)
target_compile_definitions(${area_target} PRIVATE TRV2_FIXTURE_GAME_DIR="${CMAKE_SOURCE_DIR}/tests/fixture_game"
                           TRV2_GOLDEN_DIR="${area_dir}/golden")
# The system's OpenGL driver keeps blocks past its unloading (see the sdl area).
if(TRV2_SANITIZE)
  set(area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
