# Fonts compiled into the render library. Each file is pulled into one
# assembly source with .incbin, so the compiler never parses the bytes and a
# clean build pays only for copying them. The metric tables of text layout are
# generated from the same files at build time.

set(_zl_debian_fonts /usr/share/fonts/truetype)
if(DEFINED ENV{ZL_FONT_DIR})
  set(_zl_font_cache_default $ENV{ZL_FONT_DIR})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_zl_font_cache_default $ENV{XDG_CACHE_HOME}/zephyrlattice/fonts)
else()
  set(_zl_font_cache_default $ENV{HOME}/.cache/zephyrlattice/fonts)
endif()
set(ZL_FONT_DIR ${_zl_font_cache_default} CACHE PATH "Fonts that scripts/setup fetches from the npm registry")

set(_zl_font_gen ${CMAKE_BINARY_DIR}/generated/render)
file(MAKE_DIRECTORY ${_zl_font_gen})

# The CJK families come whole; each pack face keeps only what it is for: the
# simplified Chinese face the ideographs, CJK punctuation, kana and full-width
# forms; the Hangul face the syllables and compatibility jamo; the
# traditional Chinese, Japanese and Korean faces only the ideographs and
# punctuation whose regional shape differs from the simplified Chinese one.
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
add_executable(zl_font_subset ${CMAKE_CURRENT_SOURCE_DIR}/src/render/embedded_fonts/subset_font.cpp)
target_link_libraries(zl_font_subset PRIVATE Freetype::Freetype PkgConfig::HARFBUZZ_SUBSET)
set(_zl_cjk_common 3000-303F,3040-30FF,31F0-31FF,4E00-9FFF,FF00-FFEF)
set(_zl_cjk_regional 3000-303F,4E00-9FFF,FF00-FFEF)
set(_zl_hangul 3131-318E,AC00-D7A3)
set(_zl_font_subsets
  noto_sans_sc NotoSansSC-Regular.otf ${_zl_cjk_common} ""
  noto_sans_sc_bold NotoSansSC-Bold.otf ${_zl_cjk_common} ""
  noto_sans_kr_hangul NotoSansKR-Regular.otf ${_zl_hangul} ""
  noto_sans_kr_hangul_bold NotoSansKR-Bold.otf ${_zl_hangul} ""
  noto_sans_tc NotoSansTC-Regular.otf ${_zl_cjk_regional} NotoSansSC-Regular.otf
  noto_sans_tc_bold NotoSansTC-Bold.otf ${_zl_cjk_regional} NotoSansSC-Bold.otf
  noto_sans_jp NotoSansJP-Regular.otf ${_zl_cjk_regional} NotoSansSC-Regular.otf
  noto_sans_jp_bold NotoSansJP-Bold.otf ${_zl_cjk_regional} NotoSansSC-Bold.otf
  noto_sans_kr NotoSansKR-Regular.otf ${_zl_cjk_regional} NotoSansSC-Regular.otf
  noto_sans_kr_bold NotoSansKR-Bold.otf ${_zl_cjk_regional} NotoSansSC-Bold.otf
)
set(_zl_font_missing "")
list(LENGTH _zl_font_subsets _zl_subset_len)
math(EXPR _zl_subset_last "${_zl_subset_len} - 1")
foreach(_i RANGE 0 ${_zl_subset_last} 4)
  math(EXPR _i1 "${_i} + 1")
  math(EXPR _i2 "${_i} + 2")
  math(EXPR _i3 "${_i} + 3")
  list(GET _zl_font_subsets ${_i} _out)
  list(GET _zl_font_subsets ${_i1} _in)
  list(GET _zl_font_subsets ${_i2} _ranges)
  list(GET _zl_font_subsets ${_i3} _base)
  set(_inputs ${ZL_FONT_DIR}/${_in})
  set(_args ${ZL_FONT_DIR}/${_in} ${_ranges})
  if(_base)
    list(APPEND _inputs ${ZL_FONT_DIR}/${_base})
    list(APPEND _args ${ZL_FONT_DIR}/${_base})
  endif()
  foreach(_f ${_inputs})
    if(NOT EXISTS ${_f})
      list(APPEND _zl_font_missing ${_f})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${_zl_font_gen}/${_out}.ttf
    COMMAND zl_font_subset ${_zl_font_gen}/${_out}.ttf ${_args}
    DEPENDS zl_font_subset ${_inputs}
    COMMENT "Subsetting ${_out}")
endforeach()

# name;file pairs. The names are what embedded_font() answers to.
set(_zl_fonts
  dejavu_sans ${_zl_debian_fonts}/dejavu/DejaVuSans.ttf
  dejavu_sans_bold ${_zl_debian_fonts}/dejavu/DejaVuSans-Bold.ttf
  dejavu_sans_oblique ${_zl_debian_fonts}/dejavu/DejaVuSans-Oblique.ttf
  dejavu_sans_bold_oblique ${_zl_debian_fonts}/dejavu/DejaVuSans-BoldOblique.ttf
  dejavu_sans_mono ${_zl_debian_fonts}/dejavu/DejaVuSansMono.ttf
  inter ${ZL_FONT_DIR}/Inter-Regular.ttf
  inter_bold ${ZL_FONT_DIR}/Inter-SemiBold.ttf
  inter_italic ${ZL_FONT_DIR}/Inter-Italic.ttf
  inter_bold_italic ${ZL_FONT_DIR}/Inter-SemiBoldItalic.ttf
  open_sans ${ZL_FONT_DIR}/OpenSans-Regular.ttf
  open_sans_bold ${ZL_FONT_DIR}/OpenSans-SemiBold.ttf
  open_sans_italic ${ZL_FONT_DIR}/OpenSans-Italic.ttf
  open_sans_bold_italic ${ZL_FONT_DIR}/OpenSans-SemiBoldItalic.ttf
  ubuntu_sans ${ZL_FONT_DIR}/UbuntuSans-Regular.ttf
  ubuntu_sans_bold ${ZL_FONT_DIR}/UbuntuSans-Bold.ttf
  ubuntu_sans_italic ${ZL_FONT_DIR}/UbuntuSans-Italic.ttf
  ubuntu_sans_bold_italic ${ZL_FONT_DIR}/UbuntuSans-BoldItalic.ttf
  roboto ${_zl_debian_fonts}/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
  roboto_bold ${_zl_debian_fonts}/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf
  roboto_italic ${_zl_debian_fonts}/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf
  roboto_bold_italic ${_zl_debian_fonts}/roboto/unhinted/RobotoTTF/Roboto-MediumItalic.ttf
  noto_sans_hebrew ${_zl_debian_fonts}/noto/NotoSansHebrew-Regular.ttf
  noto_sans_hebrew_bold ${_zl_debian_fonts}/noto/NotoSansHebrew-Bold.ttf
  noto_sans_arabic ${_zl_debian_fonts}/noto/NotoSansArabic-Regular.ttf
  noto_sans_arabic_bold ${_zl_debian_fonts}/noto/NotoSansArabic-Bold.ttf
  noto_sans_thai ${_zl_debian_fonts}/noto/NotoSansThai-Regular.ttf
  noto_sans_thai_bold ${_zl_debian_fonts}/noto/NotoSansThai-Bold.ttf
  noto_sans_devanagari ${_zl_debian_fonts}/noto/NotoSansDevanagari-Regular.ttf
  noto_sans_devanagari_bold ${_zl_debian_fonts}/noto/NotoSansDevanagari-Bold.ttf
  noto_sans_bengali ${_zl_debian_fonts}/noto/NotoSansBengali-Regular.ttf
  noto_sans_bengali_bold ${_zl_debian_fonts}/noto/NotoSansBengali-Bold.ttf
  noto_sans_georgian ${_zl_debian_fonts}/noto/NotoSansGeorgian-Regular.ttf
  noto_sans_georgian_bold ${_zl_debian_fonts}/noto/NotoSansGeorgian-Bold.ttf
  noto_sans_armenian ${_zl_debian_fonts}/noto/NotoSansArmenian-Regular.ttf
  noto_sans_armenian_bold ${_zl_debian_fonts}/noto/NotoSansArmenian-Bold.ttf
  noto_sans_sc ${_zl_font_gen}/noto_sans_sc.ttf
  noto_sans_sc_bold ${_zl_font_gen}/noto_sans_sc_bold.ttf
  noto_sans_kr_hangul ${_zl_font_gen}/noto_sans_kr_hangul.ttf
  noto_sans_kr_hangul_bold ${_zl_font_gen}/noto_sans_kr_hangul_bold.ttf
  noto_sans_tc ${_zl_font_gen}/noto_sans_tc.ttf
  noto_sans_tc_bold ${_zl_font_gen}/noto_sans_tc_bold.ttf
  noto_sans_jp ${_zl_font_gen}/noto_sans_jp.ttf
  noto_sans_jp_bold ${_zl_font_gen}/noto_sans_jp_bold.ttf
  noto_sans_kr ${_zl_font_gen}/noto_sans_kr.ttf
  noto_sans_kr_bold ${_zl_font_gen}/noto_sans_kr_bold.ttf
  noto_emoji ${ZL_FONT_DIR}/NotoEmoji-Regular.ttf
  noto_sans_tamil ${_zl_debian_fonts}/noto/NotoSansTamil-Regular.ttf
  noto_sans_gurmukhi ${_zl_debian_fonts}/noto/NotoSansGurmukhi-Regular.ttf
  noto_sans_lao ${_zl_debian_fonts}/noto/NotoSansLao-Regular.ttf
  noto_sans_khmer ${_zl_debian_fonts}/noto/NotoSansKhmer-Regular.ttf
  noto_sans_gujarati ${_zl_debian_fonts}/noto/NotoSansGujarati-Regular.ttf
  noto_sans_ethiopic ${_zl_debian_fonts}/noto/NotoSansEthiopic-Regular.ttf
  noto_sans_myanmar ${_zl_debian_fonts}/noto/NotoSansMyanmar-Regular.ttf
  noto_sans_sinhala ${_zl_debian_fonts}/noto/NotoSansSinhala-Regular.ttf
  noto_color_emoji ${ZL_FONT_DIR}/NotoColorEmoji-Regular.ttf
)

enable_language(ASM)
set(_zl_font_asm "")
set(_zl_font_index "")
set(_zl_font_files "")
set(_zl_font_n 0)
list(LENGTH _zl_fonts _zl_font_len)
math(EXPR _zl_font_last "${_zl_font_len} - 1")
foreach(_i RANGE 0 ${_zl_font_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET _zl_fonts ${_i} _name)
  list(GET _zl_fonts ${_j} _file)
  string(FIND "${_file}" "${_zl_font_gen}/" _generated)
  if(NOT EXISTS ${_file} AND NOT _generated EQUAL 0)
    list(APPEND _zl_font_missing ${_file})
  endif()
  list(APPEND _zl_font_files ${_file})
  set(_sym zl_embedded_font_${_zl_font_n})
  string(APPEND _zl_font_asm
    "  .global ${_sym}\n  .hidden ${_sym}\n  .global ${_sym}_end\n  .hidden ${_sym}_end\n"
    "  .balign 16\n${_sym}:\n  .incbin \"${_file}\"\n${_sym}_end:\n")
  string(APPEND _zl_font_decl "extern const unsigned char ${_sym}[], ${_sym}_end[];\n")
  string(APPEND _zl_font_index "    {\"${_name}\", ${_sym}, ${_sym}_end},\n")
  math(EXPR _zl_font_n "${_zl_font_n} + 1")
endforeach()
if(_zl_font_missing)
  list(JOIN _zl_font_missing "\n  " _zl_font_missing_text)
  message(FATAL_ERROR "Fonts to embed are missing (run scripts/setup, which installs the "
    "Debian font packages and fetches the rest into ZL_FONT_DIR=${ZL_FONT_DIR}):\n  ${_zl_font_missing_text}")
endif()
# Written through a copy that changes the file only when its text changes, so
# a re-configure does not reassemble.
function(_zl_write_if_changed path text)
  file(WRITE ${path}.tmp "${text}")
  configure_file(${path}.tmp ${path} COPYONLY)
endfunction()
_zl_write_if_changed(${_zl_font_gen}/embedded_fonts.S
  "  .section .rodata.zl_embedded_fonts,\"a\"\n${_zl_font_asm}  .section .note.GNU-stack,\"\",@progbits\n")
_zl_write_if_changed(${_zl_font_gen}/embedded_fonts_index.cpp
  "// Generated by embedded_fonts.cmake; do not edit.\n#include \"render/embedded_fonts.hpp\"\n\nextern \"C\" {\n${_zl_font_decl}}\n\nnamespace zl::render::detail {\n\nconst EmbeddedFontEntry k_embedded_fonts[${_zl_font_n}] = {\n${_zl_font_index}};\nconst size_t k_embedded_font_count = ${_zl_font_n};\n\n}  // namespace zl::render::detail\n")
set_source_files_properties(${_zl_font_gen}/embedded_fonts.S PROPERTIES OBJECT_DEPENDS "${_zl_font_files}")

# Metric tables: the UI faces in the generator's order (typeface × 4 +
# 2 × italic + bold, then the monospace face).
add_executable(zl_font_tables ${CMAKE_CURRENT_SOURCE_DIR}/src/render/embedded_fonts/generate_tables.cpp)
target_link_libraries(zl_font_tables PRIVATE Freetype::Freetype ICU::i18n ICU::uc ICU::data)
set(_zl_table_fonts "")
foreach(_name dejavu_sans dejavu_sans_bold dejavu_sans_oblique dejavu_sans_bold_oblique
    inter inter_bold inter_italic inter_bold_italic
    open_sans open_sans_bold open_sans_italic open_sans_bold_italic
    ubuntu_sans ubuntu_sans_bold ubuntu_sans_italic ubuntu_sans_bold_italic
    roboto roboto_bold roboto_italic roboto_bold_italic dejavu_sans_mono)
  list(FIND _zl_fonts ${_name} _k)
  math(EXPR _k "${_k} + 1")
  list(GET _zl_fonts ${_k} _file)
  list(APPEND _zl_table_fonts ${_file})
endforeach()
add_custom_command(OUTPUT ${_zl_font_gen}/text_metrics_tables.cpp
  COMMAND zl_font_tables ${_zl_font_gen}/text_metrics_tables.cpp ${_zl_table_fonts}
  DEPENDS zl_font_tables ${_zl_table_fonts}
  COMMENT "Generating text metric tables")

target_sources(zl_render PRIVATE ${_zl_font_gen}/embedded_fonts.S
  ${_zl_font_gen}/embedded_fonts_index.cpp ${_zl_font_gen}/text_metrics_tables.cpp)
