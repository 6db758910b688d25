# media_tests: the media tool runs as its own program (its Vorbis encoder and
# the runner's Tremor decoder cannot share one); its output is read back with
# the runner's decoder and PNG reader.
target_link_libraries(${area_target} PRIVATE media)
add_dependencies(${area_target} trv2-media)
target_compile_definitions(${area_target} PRIVATE TRV2_MEDIA_PROGRAM="$<TARGET_FILE:trv2-media>")
target_compile_definitions(${area_target} PRIVATE TRV2_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
