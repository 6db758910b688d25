# The game's tests link the game: its compiled units, descriptor and container;
# the runs of the whole game share the start-up tests' helpers, which name the
# fixture game.
target_link_libraries(${area_target} PRIVATE game fixture_game)
# Golden images of the game's screens.
target_compile_definitions(${area_target} PRIVATE TRV2_FRONT_END_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/game/golden")
# The game's cases play whole levels: their single-process run is split in
# four, so that under the sanitizers it takes minutes, not half an hour.
set(area_all_in_one_shards 4)
# The store's board in the running game loads the stand-in store library.
add_dependencies(${area_target} dedov_api)
target_compile_definitions(${area_target} PRIVATE DEDOV_LOCAL_LIBRARY="$<TARGET_FILE:dedov_api>")
