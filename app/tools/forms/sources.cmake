# Forms of the adjustment and transform tools.
target_sources(qtx_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color_balance_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lut_form.cpp
)
