# Whole print jobs of the page-raster and soft-font drivers, every page decoded again by the
# independent decoder (tests/support/pcl_decode.py) and compared with our band rendering. They
# print at printer resolution and need the program's full speed: the normal build builds them, with
# or without the other unit tests, and the sanitizer build leaves them out (there they took a third
# of all test time); the drivers' byte streams stay tested in both builds.
qel_add_tests(test_raster_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_decode_test.cpp)
add_dependencies(test_raster_decode qelx_fonts qelx_printers)
qel_add_tests(test_softfont_print SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcl4_print_test.cpp)
add_dependencies(test_softfont_print qelx_fonts qelx_printers)
qel_add_tests(test_pcl5_print SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcl5_print_test.cpp)
add_dependencies(test_pcl5_print qelx_fonts qelx_printers)
