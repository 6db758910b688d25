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
