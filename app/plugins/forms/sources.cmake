# The Filters menu and its filter runs.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filters_menu.cpp
)
