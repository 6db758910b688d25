# game_tests: the game's units, built here with the layer's include folders
# until the game's own build provides them as a library.
file(GLOB game_unit_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/game/layer/*.cpp ${CMAKE_SOURCE_DIR}/game/scripts/*.cpp
  ${CMAKE_SOURCE_DIR}/game/objects/*.cpp ${CMAKE_SOURCE_DIR}/game/rooms/*.cpp)
add_library(game_units_under_test STATIC ${game_unit_sources})
target_include_directories(game_units_under_test PUBLIC
  ${CMAKE_SOURCE_DIR}/game/layer ${CMAKE_SOURCE_DIR}/game/layer/stand_in)
target_link_libraries(game_units_under_test PUBLIC runner)
target_link_libraries(${area_target} PRIVATE game_units_under_test)
