# The zip tests build their archives with libzip itself, linked here; the
# runner opens it only at the first zip_unzip.
pkg_check_modules(TRV2_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${area_target} PRIVATE PkgConfig::TRV2_TEST_LIBZIP)
# The JSON tests read the encoder's objects with json-c itself; the runner
# opens it only at the first JSON text.
find_package(json-c CONFIG REQUIRED)
target_link_libraries(${area_target} PRIVATE json-c::json-c)
