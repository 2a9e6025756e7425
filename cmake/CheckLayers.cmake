# Includes point down: platform <- engine <- data <- battle <- the screens,
# with the start-up unit (src/startup.cpp) above them all. This checks the
# lower layers: the platform, the engine and the game data. Run as a test:
#   cmake -DQIR_SOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
# Each rule: a folder of src/ and the folders its files may include from.
set(rules
  "platform|platform"
  "platform/ffmpeg|platform"
  "platform/sdl|platform engine"
  "engine|engine platform"
  "data|data engine platform")
# Known exceptions, file and header: a background layer shows while its story
# flag is set, and the flags are game data.
set(exceptions
  "src/engine/layer.cpp|data/flagmap.h")
set(faults "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  if(folder STREQUAL "platform")
    file(GLOB files ${QIR_SOURCE_DIR}/src/platform/*.h ${QIR_SOURCE_DIR}/src/platform/*.cpp)
  else()
    file(GLOB_RECURSE files ${QIR_SOURCE_DIR}/src/${folder}/*.h ${QIR_SOURCE_DIR}/src/${folder}/*.cpp)
  endif()
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^/\"]+)/.*$" "\\1" top "${line}")
      if(top STREQUAL line)
        continue()  # a header beside the file, no folder
      endif()
      list(FIND allowed ${top} at)
      if(at EQUAL -1)
        file(RELATIVE_PATH rel ${QIR_SOURCE_DIR} ${f})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
        list(FIND exceptions "${rel}|${header}" known)
        if(known EQUAL -1)
          string(APPEND faults "  ${rel}: ${line}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that point up a layer:\n${faults}")
endif()
