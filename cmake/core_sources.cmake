# The core's sources (show state, scenes, frame surface, blending, images,
# canvas logic; nothing of any platform) and its pictures, for the native
# and the browser builds alike. DM_ROOT is the source tree's root.
file(GLOB DM_CORE_SOURCES CONFIGURE_DEPENDS
  ${DM_ROOT}/app/*.cpp ${DM_ROOT}/scenes/*.cpp ${DM_ROOT}/render/*.cpp ${DM_ROOT}/assets/*.cpp)

# The pictures are compiled into the program: every BMP in assets/pictures
# becomes a byte array in a generated source, DM_EMBEDDED.
file(GLOB DM_PICTURE_FILES CONFIGURE_DEPENDS ${DM_ROOT}/assets/pictures/*.bmp)
set(DM_EMBEDDED ${CMAKE_BINARY_DIR}/generated/embedded_pictures.cpp)
add_custom_command(
  OUTPUT ${DM_EMBEDDED}
  COMMAND ${CMAKE_COMMAND} -DOUT=${DM_EMBEDDED} -DDIR=${DM_ROOT}/assets/pictures -P ${DM_ROOT}/cmake/embed_pictures.cmake
  DEPENDS ${DM_PICTURE_FILES} ${DM_ROOT}/cmake/embed_pictures.cmake
  COMMENT "Embedding pictures")
