# Pictures compiled into the render library: wallpapers, application icons
# and symbols, drawn at build time by a small generator and pulled into one
# assembly source with .incbin, so the compiler never parses the bytes.

set(_zl_asset_gen ${CMAKE_BINARY_DIR}/generated/render)
file(MAKE_DIRECTORY ${_zl_asset_gen})
# Letters on icons and some symbols are drawn with this open face.
set(_zl_asset_letter_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

add_executable(zl_asset_pictures ${CMAKE_CURRENT_SOURCE_DIR}/src/render/assets/generate_assets.cpp)
target_include_directories(zl_asset_pictures PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(zl_asset_pictures PRIVATE Freetype::Freetype PNG::PNG PkgConfig::TURBOJPEG)
add_custom_command(OUTPUT ${_zl_asset_gen}/assets.bin ${_zl_asset_gen}/assets_index.cpp
  COMMAND zl_asset_pictures ${_zl_asset_gen}/assets.bin ${_zl_asset_gen}/assets_index.cpp
    ${_zl_asset_letter_font}
  DEPENDS zl_asset_pictures ${_zl_asset_letter_font}
  COMMENT "Drawing embedded pictures")

file(WRITE ${_zl_asset_gen}/embedded_assets.S.tmp
  "  .section .rodata.zl_embedded_assets,\"a\"\n"
  "  .global zl_embedded_assets\n  .hidden zl_embedded_assets\n"
  "  .global zl_embedded_assets_end\n  .hidden zl_embedded_assets_end\n"
  "  .balign 16\nzl_embedded_assets:\n  .incbin \"${_zl_asset_gen}/assets.bin\"\nzl_embedded_assets_end:\n"
  "  .section .note.GNU-stack,\"\",@progbits\n")
configure_file(${_zl_asset_gen}/embedded_assets.S.tmp ${_zl_asset_gen}/embedded_assets.S COPYONLY)
set_source_files_properties(${_zl_asset_gen}/embedded_assets.S PROPERTIES
  OBJECT_DEPENDS ${_zl_asset_gen}/assets.bin)

target_sources(zl_render PRIVATE ${_zl_asset_gen}/embedded_assets.S ${_zl_asset_gen}/assets_index.cpp)
