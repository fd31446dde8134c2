# Forms of the texture generator.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/variations_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light_direction_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameters_form.cpp
)
