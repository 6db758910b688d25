# world_tests: the sprite-loading tests write their JPEG files themselves.
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)
target_link_libraries(${area_target} PRIVATE JPEG::JPEG GIF::GIF)
