# screens_tests: the game's screens drawn by the real OpenGL device on SDL's
# offscreen video driver (Mesa llvmpipe) and compared with golden images.
set(area_runner runner_sdl)
target_link_libraries(${area_target} PRIVATE game)
target_compile_definitions(${area_target} PRIVATE TRV2_SCREENS_TEST_DIR="${area_dir}")
if(TRV2_SANITIZE)
  set(area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
# The shared SDL test support names the sdl area's empty-room container.
add_dependencies(${area_target} sdl_empty_room_container)
target_compile_definitions(${area_target} PRIVATE
  TRV2_EMPTY_ROOM_CONTAINER="${CMAKE_CURRENT_BINARY_DIR}/sdl_empty_room.win")
