# resources_tests: nothing here pulls the world in early, so the save-area code
# that core still reaches through files (and files through world) is linked
# once more at the end.
target_link_libraries(${area_target} PRIVATE trv2_files trv2_world)
