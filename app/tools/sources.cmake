# Core sources of the adjustment and transform tools.
target_sources(qtx_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color_balance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_balance_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradient_map_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_warping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grad_edit_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lut_adjust.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_dialog_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_3ds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render3d_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flare_fx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projective_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sphere_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_form_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/equalize_brightness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replace_colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curves_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curves_dialog_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiling_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_seamless_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deform_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resynthesizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resynthesizer_model.cpp
)
