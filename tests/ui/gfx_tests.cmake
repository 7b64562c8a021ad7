# Tests of the graphics part of the layer (canvas, fonts, PNG). Included from
# tests/ui/CMakeLists.txt.
find_package(PNG REQUIRED)
eterspis_test(ui_gfx_tests
  ${CMAKE_CURRENT_LIST_DIR}/canvas_primitives_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_text_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_png_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_metrics_tests.cpp
  LIBS eterspis_ui_gfx PNG::PNG)
