# Core sources of the image operation engine and the effect routines.
target_sources(qtx_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seamless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../effects/effect_conventions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../effects/convolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../effects/gaussian_blur.cpp
)
