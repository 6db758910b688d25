# sdl_tests: the SDL window system and the OpenGL device, run on SDL's
# offscreen video driver (Mesa llvmpipe) so no display is needed.
set(area_runner runner_sdl)

# An empty room of 1080 x 720 at speed 60, run through the runner's main routine.
trv2_pack_container(sdl_empty_room_container
  MANIFEST ${area_dir}/empty_room/manifest.json
  OUTPUT sdl_empty_room.win)
add_dependencies(${area_target} sdl_empty_room_container)
target_compile_definitions(${area_target} PRIVATE
  TRV2_EMPTY_ROOM_CONTAINER="${CMAKE_CURRENT_BINARY_DIR}/sdl_empty_room.win")

# The system's OpenGL driver keeps blocks past its unloading, which the leak
# checker cannot attribute; the runner's own blocks are counted by its memory
# manager, so the sanitizer build checks everything but leaks here.
if(TRV2_SANITIZE)
  set(area_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
# Golden pictures drawn on llvmpipe.
target_compile_definitions(${area_target} PRIVATE TRV2_SDL_GOLDEN_DIR="${area_dir}/golden")

# The game-file chooser at start on a real X display (Xvfb), answered by keys
# the X server sends (xdotool): a runner with no game of its own.
add_executable(sdl-empty-game-runner ${area_dir}/chooser/EmptyGameMain.cpp)
target_link_libraries(sdl-empty-game-runner PRIVATE runner_sdl)
add_dependencies(${area_target} sdl-empty-game-runner)
add_test(NAME sdl.GameFileChooserAtStartOnARealDisplay
         COMMAND bash ${area_dir}/chooser/game-file-chooser.sh $<TARGET_FILE:sdl-empty-game-runner>
                 ${CMAKE_CURRENT_BINARY_DIR}/sdl_empty_room.win)
if(TRV2_SANITIZE)
  set_tests_properties(sdl.GameFileChooserAtStartOnARealDisplay PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
