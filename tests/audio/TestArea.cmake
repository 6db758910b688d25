# audio_tests: the sound fixtures (Ogg Vorbis tones made with libvorbisenc and
# a WAVE tone) are written at build time by a small generator.
include(${CMAKE_CURRENT_LIST_DIR}/fixtures/SoundFixtures.cmake)
add_dependencies(${area_target} sound_fixtures)
target_compile_definitions(${area_target} PRIVATE TRV2_SOUND_FIXTURES="${TRV2_SOUND_FIXTURE_DIR}")
target_link_libraries(${area_target} PRIVATE fixture_game)
add_executable(fixture-game-runner ${CMAKE_CURRENT_LIST_DIR}/fixtures/FixtureGameMain.cpp)
target_link_libraries(fixture-game-runner PRIVATE fixture_game)
add_dependencies(${area_target} fixture-game-runner)
target_compile_definitions(${area_target} PRIVATE TRV2_FIXTURE_GAME_RUNNER="$<TARGET_FILE:fixture-game-runner>")
# The fixture game playing MP3 music on the legacy sound path.
add_executable(music-game-runner ${CMAKE_CURRENT_LIST_DIR}/fixtures/MusicGameMain.cpp)
target_link_libraries(music-game-runner PRIVATE fixture_game)
add_dependencies(${area_target} music-game-runner)
target_compile_definitions(${area_target} PRIVATE TRV2_MUSIC_GAME_RUNNER="$<TARGET_FILE:music-game-runner>")
# The tests open loopback devices and read OpenAL's state themselves, and name
# ALUT's errors, so they link both; the runner opens them when sound starts.
pkg_check_modules(TRV2_TEST_OPENAL REQUIRED IMPORTED_TARGET openal freealut)
target_link_libraries(${area_target} PRIVATE PkgConfig::TRV2_TEST_OPENAL)
# A library that is none of the sound libraries, put in the place of one.
target_compile_definitions(${area_target} PRIVATE TRV2_OTHER_LIBRARY="$<TARGET_FILE:ZLIB::ZLIB>")
# libvorbis in the process before the decoder is opened, as SDL's sound
# backends bring it into the game: its functions carry the decoder's names, so
# every Ogg test here shows that decoding does not depend on what the program
# links, or in what order.
target_link_options(${area_target} PRIVATE "LINKER:--push-state,--no-as-needed,-lvorbis,--pop-state")
