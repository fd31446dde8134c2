# Core sources of the image operation engine and the pieces every image routine shares.
target_sources(qtx_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seamless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_prompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_patterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mosaics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_stop_gradients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_conventions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gaussian_blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradient_editor_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradient_fill_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradient_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradient_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_parameters_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrambled_picture.cpp
)
