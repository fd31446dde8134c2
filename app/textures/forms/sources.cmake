# Forms of the texture generator.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/variations_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light_direction_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameters_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipart_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_pack_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_palette_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_organizer_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_filter_form.cpp
)
