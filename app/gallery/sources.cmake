# Core sources of the filter gallery.
target_sources(qtx_gallery PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gallery_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_macro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_run_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_layers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_filter_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_chain_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_overlay_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composite_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_finishing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_closing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generator_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_routine_wrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_gradients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_preview.cpp
)

# The filter library submission and its mail (libcurl's SMTP client).
find_package(CURL REQUIRED)
target_sources(qtx_gallery PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/library_submission.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_mail.cpp
)
target_link_libraries(qtx_gallery PUBLIC CURL::libcurl)
