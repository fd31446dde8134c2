# Forms of the adjustment and transform tools.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/levels_form.cpp
)
