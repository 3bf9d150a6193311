# The browser build's glyph atlas: every glyph the show can draw, rasterised
# by the desktop's font engine into build/generated/glyph_atlas.cpp. Made
# when the browser build asks for it (`make web`), not with every build.
add_executable(glyph_atlas ${CMAKE_SOURCE_DIR}/tools/glyph_atlas/main.cpp)
target_link_libraries(glyph_atlas PRIVATE dm_fonts)

set(DM_GLYPH_ATLAS ${CMAKE_BINARY_DIR}/generated/glyph_atlas.cpp)
add_custom_command(
  OUTPUT ${DM_GLYPH_ATLAS}
  COMMAND glyph_atlas ${DM_GLYPH_ATLAS}
  DEPENDS glyph_atlas
  COMMENT "Rasterising the glyph atlas")
add_custom_target(glyph_atlas_source DEPENDS ${DM_GLYPH_ATLAS})
