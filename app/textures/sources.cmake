# Core sources of the texture generator.
target_sources(qtx_textures PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stage_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_slider_caption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preset_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipe_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_code.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_file_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_palette_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipe_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_recipes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_recipes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_captions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/special_recipes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light_direction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_parameters_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipart_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_pack_page.cpp
)
