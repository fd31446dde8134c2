# Forms of the adjustment and transform tools.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/liquify_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/equalize_brightness_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_caption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_balance_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lut_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curves_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiling_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deform_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flare_fx_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_painting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projective_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sphere_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render3d_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resynthesizer_form.cpp
)
