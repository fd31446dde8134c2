# Core sources of the texture generator.
target_sources(qtx_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gradient_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_parameters_state.cpp
)
