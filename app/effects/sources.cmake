# Core sources of the effect routines (the conventions they share are listed with the engine).
target_sources(qtx_effects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/effect_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_blend_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/noise.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/smoothing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion_blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plasma_effect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coordinate_transforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stroke_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/painterly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_stroke_texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_set_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/procedural_textures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cellular_textures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_tool.cpp
)
