# graphics_tests: the decoder tests write their JPEG and GIF images themselves.
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)
target_link_libraries(${area_target} PRIVATE JPEG::JPEG GIF::GIF)
