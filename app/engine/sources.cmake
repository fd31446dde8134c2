# Core sources of the image operation engine and the effect routines.
target_sources(qtx_core PRIVATE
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
  ${CMAKE_CURRENT_LIST_DIR}/../effects/effect_conventions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../effects/convolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../effects/gaussian_blur.cpp
)
