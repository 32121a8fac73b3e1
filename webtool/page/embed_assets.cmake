# Writes an assembler file that includes every page asset with .incbin, and the C++ table that
# names them. Called from webtool/CMakeLists.txt at configure time.
#   pallomir_embed_assets(OUT_VAR  path kind long-cache file  ...), kind html, js or css
function(pallomir_embed_assets out_sources)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.S")
  set(table "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.cpp")
  set(asm_text "/* Generated: the page assets, included byte for byte. */\n\t.section .rodata\n")
  set(decls "")
  set(entries "")
  set(files "")
  set(index 0)
  list(LENGTH ARGN count)
  while(count GREATER 0)
    list(POP_FRONT ARGN path type long_cache file)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "Page asset ${file} is missing; run scripts/install-deps.sh (npm ci) first.")
    endif()
    list(APPEND files "${file}")
    if(type STREQUAL "html")
      set(type "text/html; charset=utf-8")
    elseif(type STREQUAL "js")
      set(type "text/javascript; charset=utf-8")
    else()
      set(type "text/css; charset=utf-8")
    endif()
    set(sym "pallomir_asset_${index}")
    string(APPEND asm_text "\t.balign 16\n\t.global ${sym}\n${sym}:\n\t.incbin \"${file}\"\n\t.global ${sym}_end\n${sym}_end:\n\t.byte 0\n")
    string(APPEND decls "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
    string(APPEND entries "    {\"${path}\", \"${type}\", ${long_cache}, {${sym}, static_cast<size_t>(${sym}_end - ${sym})}},\n")
    math(EXPR index "${index} + 1")
    list(LENGTH ARGN count)
  endwhile()
  string(APPEND asm_text "\t.section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT "${asm}" CONTENT "${asm_text}" @ONLY)
  file(CONFIGURE OUTPUT "${table}" CONTENT "// Generated: the table of embedded page assets.
#include \"webtool/page/embedded_assets.h\"

#include <array>

${decls}
namespace trelmor::web {

namespace {
const std::array<EmbeddedAsset, ${index}> kAssets{{
${entries}}};
}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }

const EmbeddedAsset* find_embedded_asset(std::string_view path) {
  for (const EmbeddedAsset& asset : kAssets)
    if (asset.path == path) return &asset;
  return nullptr;
}

}  // namespace trelmor::web
" @ONLY)
  # Rebuild the assembler object whenever an asset changes.
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${files}")
  set(${out_sources} "${asm}" "${table}" PARENT_SCOPE)
endfunction()
