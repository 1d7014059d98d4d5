# Reads every #include under SOURCE_ROOT/core and fails when a folder of core uses a folder of
# its own level or of a higher one, or anything of ui. Run as
#   cmake -DSOURCE_ROOT=<src folder> -P CheckLayering.cmake
#
# The levels (a folder may use the folders of lower levels only):
#   1 base - 2 files - 3 db, gateway - 4 contacts, history - 5 send - 6 tools - 7 app
# A new folder under core must be given its level here before anything of it builds a circle.
cmake_minimum_required(VERSION 3.21)

set(_levels base:1 files:2 db:3 gateway:3 contacts:4 history:4 send:5 tools:6 app:7)
foreach(pair ${_levels})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 level)
  set(LEVEL_${name} ${level})
endforeach()

get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)
if(NOT SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}/core")
  message(FATAL_ERROR "SOURCE_ROOT must name a folder holding core/ (got '${SOURCE_ROOT}')")
endif()

file(GLOB_RECURSE _files RELATIVE "${SOURCE_ROOT}"
     "${SOURCE_ROOT}/core/*.h" "${SOURCE_ROOT}/core/*.cpp" "${SOURCE_ROOT}/core/*.h.in")
set(_faults "")
foreach(rel ${_files})
  string(REGEX MATCH "^core/([^/]+)/" _m "${rel}")
  set(folder "${CMAKE_MATCH_1}")
  if(NOT folder)
    list(APPEND _faults "${rel}: lies directly in core/, outside every level folder")
    continue()
  endif()
  if(NOT DEFINED LEVEL_${folder})
    list(APPEND _faults "${rel}: folder core/${folder} has no level")
    continue()
  endif()
  set(own ${LEVEL_${folder}})
  file(STRINGS "${SOURCE_ROOT}/${rel}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${_includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" inc "${line}")
    if(inc MATCHES "^ui/")
      list(APPEND _faults "${rel}: includes ${inc} (core never uses the windows)")
    elseif(inc MATCHES "^core/([^/]+)/")
      set(used "${CMAKE_MATCH_1}")
      if(used STREQUAL folder)
        continue()
      endif()
      if(NOT DEFINED LEVEL_${used})
        list(APPEND _faults "${rel}: includes ${inc} from core/${used}, which has no level")
      elseif(NOT LEVEL_${used} LESS own)
        list(APPEND _faults
             "${rel}: includes ${inc} (core/${folder} is level ${own}, core/${used} level ${LEVEL_${used}})")
      endif()
    elseif(inc MATCHES "/")
      list(APPEND _faults "${rel}: includes ${inc}, which does not name its layer (core/... or ui/...)")
    elseif(NOT EXISTS "${SOURCE_ROOT}/core/${folder}/${inc}" AND NOT inc MATCHES "\\.moc$")
      # A bare name is only allowed for a file generated next to the sources (moc output).
      list(APPEND _faults "${rel}: includes \"${inc}\" without its layer")
    endif()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "Layering broken:\n  ${_text}")
endif()
list(LENGTH _files _count)
message(STATUS "Layering holds over ${_count} files of ${SOURCE_ROOT}/core")
