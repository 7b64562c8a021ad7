# The graphics part of the user-interface layer: canvas, fonts, colours, PNG files.
# Included from ui/CMakeLists.txt; paths are relative to this folder.
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

add_library(eterspis_ui_gfx STATIC
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png.cpp)
target_include_directories(eterspis_ui_gfx PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(eterspis_ui_gfx PUBLIC eterspis_platform PRIVATE Freetype::Freetype PNG::PNG)
