# Core sources of the tool palette and its organizer.
target_sources(qtx_palette PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/palette_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbox_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_palette_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/organizer.cpp
  ${CMAKE_BINARY_DIR}/generated/palette_builtin_list.cpp
)

# The shipped palette list is built into the program as well: it serves when
# the file beside the program is missing. The source is rewritten only when
# the list changed, so that an unchanged list rebuilds nothing.
set(QTX_PALETTE_LIST ${CMAKE_SOURCE_DIR}/resources/ToolPal.cfg)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QTX_PALETTE_LIST})
file(READ ${QTX_PALETTE_LIST} QTX_PALETTE_LIST_TEXT)
file(WRITE ${CMAKE_BINARY_DIR}/generated/palette_builtin_list.cpp.new
  "// Generated from resources/ToolPal.cfg; do not edit.\nnamespace qtx {\nextern const char* const kBuiltInPaletteListText;\nconst char* const kBuiltInPaletteListText = R\"qtxlist(${QTX_PALETTE_LIST_TEXT})qtxlist\";\n}  // namespace qtx\n")
configure_file(${CMAKE_BINARY_DIR}/generated/palette_builtin_list.cpp.new
  ${CMAKE_BINARY_DIR}/generated/palette_builtin_list.cpp COPYONLY)
