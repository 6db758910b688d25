# The game's tests link the game: its compiled units, descriptor and container;
# the runs of the whole game share the start-up tests' helpers, which name the
# fixture game.
target_link_libraries(${area_target} PRIVATE game fixture_game)
