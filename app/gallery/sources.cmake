# Core sources of the filter gallery.
target_sources(qtx_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gallery_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_macro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_runner.cpp
)
