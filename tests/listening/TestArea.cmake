# listening_tests: the shipped game played on the offscreen window with its
# sound written by OpenAL Soft's wave writer, and the written file measured
# where the game plays its sounds. The area holds nothing else: the library
# reads its driver and output file once per process.
set(area_runner runner_sdl)
target_link_libraries(${area_target} PRIVATE game)
target_include_directories(${area_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/startup ${CMAKE_SOURCE_DIR}/tests/fixture_game)
target_compile_definitions(${area_target} PRIVATE TRV2_FIXTURE_GAME_DIR="${CMAKE_SOURCE_DIR}/tests/fixture_game")
set(area_environment "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=wave")
if(TRV2_SANITIZE)
  list(APPEND area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
# The test reads the device's state through OpenAL itself, so links it; the
# runner opens it when sound starts.
pkg_check_modules(TRV2_TEST_OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(${area_target} PRIVATE PkgConfig::TRV2_TEST_OPENAL)
