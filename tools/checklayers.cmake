# Fails when a layer of src/ includes a layer above it (or beside it), or
# when the layers without widgets include Qt's widget or GUI modules or
# QScintilla, themselves or through the headers they include. Run as a test:
#   cmake -DSOURCE_DIR=<repo>/src -P checklayers.cmake
#
# The layers, lowest first; document and search stand side by side and
# must not include each other. The language server (lsp) stands on core,
# text and toolchain alone: never the editor, the document or search, so
# that it holds no widget; app, which starts it, may include it.
cmake_minimum_required(VERSION 3.21)
set(rank_core 0)
set(rank_text 1)
set(rank_editor 2)
set(rank_document 3)
set(rank_search 3)
set(rank_toolchain 4)
set(rank_lsp 5)
set(rank_app 6)
set(layers core text editor document search toolchain lsp app)
# A layer with a list of its own may include those layers only.
set(allowed_lsp core text toolchain lsp)
set(no_widgets core text lsp)
set(widget_include "[<\"](Qsci/|QtWidgets|QtGui|QWidget|QApplication|QDialog)")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src folder> -P checklayers.cmake")
endif()

set(errors "")
set(checked 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(used "${CMAKE_MATCH_1}")
        if(DEFINED allowed_${layer})
          if(DEFINED rank_${used} AND NOT used IN_LIST allowed_${layer})
            string(APPEND errors "  ${rel}: ${layer} includes ${used}: ${line}\n")
          endif()
        elseif(DEFINED rank_${used} AND NOT used STREQUAL layer
               AND NOT rank_${used} LESS rank_${layer})
          string(APPEND errors "  ${rel}: ${layer} includes ${used}: ${line}\n")
        endif()
      endif()
      if(layer IN_LIST no_widgets AND line MATCHES "${widget_include}")
        string(APPEND errors "  ${rel}: ${layer} is QtCore only: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# What the language server includes from toolchain must hold no widget
# either, however deep: every header reached from lsp/ is read too.
file(GLOB_RECURSE pending "${SOURCE_DIR}/lsp/*.h" "${SOURCE_DIR}/lsp/*.cpp")
set(seen "")
while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${widget_include}")
      string(APPEND errors "  ${rel} (reached from lsp): ${line}\n")
    endif()
    if(line MATCHES "#[ \t]*include[ \t]*\"(([a-z]+)/[^\"]+)\"")
      set(used "${CMAKE_MATCH_2}")
      if(DEFINED rank_${used} AND NOT used IN_LIST allowed_lsp)
        string(APPEND errors "  ${rel} (reached from lsp) includes ${used}: ${line}\n")
      elseif(EXISTS "${SOURCE_DIR}/${CMAKE_MATCH_1}")
        list(APPEND pending "${SOURCE_DIR}/${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
endwhile()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(errors)
  message(FATAL_ERROR "Includes against the layers (core <- text <- editor <- document, search <- toolchain <- app; core, text, toolchain <- lsp <- app):\n${errors}")
endif()
message(STATUS "layers: ${checked} files include only downward")
