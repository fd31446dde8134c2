# Core sources of the adjustment and transform tools.
target_sources(qtx_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gradient_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grad_edit_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_3ds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_session.cpp
)
