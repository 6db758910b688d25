# frontend_tests: the game's screens and the embedded game run for real on the
# SDL window and OpenGL device (SDL's offscreen driver, Mesa llvmpipe), as the
# trv2 executable runs them, compared with golden images; the runs share the
# start-up and game tests' helpers.
set(area_runner runner_sdl)
target_link_libraries(${area_target} PRIVATE game)
# The window's pixels under an X server of the test's own are read from the server.
find_package(X11 REQUIRED)
target_link_libraries(${area_target} PRIVATE X11::X11)
target_include_directories(${area_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/startup ${CMAKE_SOURCE_DIR}/tests/fixture_game)
target_compile_definitions(${area_target} PRIVATE TRV2_FRONT_END_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/game/golden"
                           TRV2_GOLDEN_DIR="${area_dir}/golden"
                           TRV2_FIXTURE_GAME_DIR="${CMAKE_SOURCE_DIR}/tests/fixture_game")
# The system's OpenGL driver keeps blocks past its unloading (see the sdl area).
if(TRV2_SANITIZE)
  set(area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
# The offscreen video driver keeps a window's surface at the size it was first
# made, so the test that reads the window's own pixels at two window sizes needs
# a process of its own: it runs alone, not in the shuffled single-process run.
set(area_all_in_one_filter "-WindowPicture.*")
# Every level place is drawn twice (with and without interpolation) in both
# qualities: the single-process run is split so that its longest part stays short.
set(area_all_in_one_shards 4)
# The store's board on the OpenGL device loads the stand-in store library.
add_dependencies(${area_target} dedov_api)
target_compile_definitions(${area_target} PRIVATE DEDOV_LOCAL_LIBRARY="$<TARGET_FILE:dedov_api>")
