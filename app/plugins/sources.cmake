# Core sources of the filter plug-in host: descriptions, module reading,
# the host and the filter runs.
target_sources(qtx_plugins PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filter_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_runs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin_memory.cpp
)
# The host loads native plug-in modules.
target_link_libraries(qtx_plugins PUBLIC ${CMAKE_DL_LIBS})
