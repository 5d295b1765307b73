# Writes OUTPUT, a C++ source defining FindEditorAsset over the files ASSETS
# (a ;-list of paths), each as a byte array: index.html is served at "/",
# every other file at "/NAME".
#   cmake -DOUTPUT=EditorAssets.cpp "-DASSETS=a;b" -P EmbedAssets.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(asset IN LISTS ASSETS)
  get_filename_component(name ${asset} NAME)
  get_filename_component(extension ${asset} LAST_EXT)
  if(extension STREQUAL ".html")
    set(type "text/html; charset=utf-8")
  elseif(extension STREQUAL ".css")
    set(type "text/css; charset=utf-8")
  elseif(extension STREQUAL ".js")
    set(type "text/javascript; charset=utf-8")
  else()
    message(FATAL_ERROR "no content type for ${asset}")
  endif()
  if(name STREQUAL "index.html")
    set(path "/")
  else()
    set(path "/${name}")
  endif()
  file(READ ${asset} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char kAsset${index}[] = {\n${bytes}\n};\n")
  string(APPEND entries "    {\"${path}\", \"${type}\", kAsset${index}, sizeof kAsset${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Written by EmbedAssets.cmake; do not edit.
#include \"moxpreview/editor/EditorAssets.h\"

#include <cstring>

namespace moxpreview {
namespace {
${arrays}
const EditorAsset kAssets[] = {
${entries}};
} // namespace

const EditorAsset* FindEditorAsset(const char* path)
{
    for (const EditorAsset& asset : kAssets)
        if (std::strcmp(asset.path, path) == 0) return &asset;
    return nullptr;
}

} // namespace moxpreview
")
# Rewritten only when changed, so that nothing recompiles for nothing.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
