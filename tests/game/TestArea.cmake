# The game's tests link the game: its compiled units, descriptor and container.
target_link_libraries(${area_target} PRIVATE game)
