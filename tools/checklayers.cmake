# Fails when a layer of src/ includes a layer above it (or beside it), or
# when the layers without widgets include Qt's widget or GUI modules or
# QScintilla. Run as a test:  cmake -DSOURCE_DIR=<repo>/src -P checklayers.cmake
#
# The layers, lowest first; document and search stand side by side and
# must not include each other.
cmake_minimum_required(VERSION 3.21)
set(rank_core 0)
set(rank_text 1)
set(rank_editor 2)
set(rank_document 3)
set(rank_search 3)
set(rank_toolchain 4)
set(rank_app 5)
set(layers core text editor document search toolchain app)
set(no_widgets core text)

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
        if(DEFINED rank_${used} AND NOT used STREQUAL layer
           AND NOT rank_${used} LESS rank_${layer})
          string(APPEND errors "  ${rel}: ${layer} includes ${used}: ${line}\n")
        endif()
      endif()
      if(layer IN_LIST no_widgets AND line MATCHES "[<\"](Qsci/|QtWidgets|QtGui|QWidget|QApplication|QDialog)")
        string(APPEND errors "  ${rel}: ${layer} is QtCore only: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(errors)
  message(FATAL_ERROR "Includes against the layers (core <- text <- editor <- document, search <- toolchain <- app):\n${errors}")
endif()
message(STATUS "layers: ${checked} files include only downward")
